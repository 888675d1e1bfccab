object ZolMainModule: TZolMainModule
  OldCreateOrder = False
  MonitoredKeys.Keys = <>
  Height = 150
  Width = 215
end
