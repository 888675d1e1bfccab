object MonitorLoginForm: TMonitorLoginForm
  Left = 0
  Top = 0
  ClientHeight = 120
  ClientWidth = 320
  Caption = 'Monitor login off'
end
