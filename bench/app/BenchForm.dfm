object BenchForm: TBenchForm
  Left = 0
  Top = 0
  ClientHeight = 120
  ClientWidth = 320
  Caption = 'Bench'
  object ClickLabel: TZolLabel
    Left = 16
    Top = 16
    Width = 200
    Height = 17
    Caption = 'clicked 0'
  end
  object ClickButton: TZolButton
    Left = 16
    Top = 48
    Width = 90
    Height = 25
    Caption = 'Click'
    TabOrder = 0
    OnClick = ClickButtonClick
  end
end
