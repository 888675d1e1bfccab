object ButtonFrame: TButtonFrame
  Left = 0
  Top = 0
  Width = 260
  Height = 90
  TabOrder = 0
  object FrameButton: TZolButton
    Left = 16
    Top = 24
    Width = 200
    Height = 30
    Caption = 'Not clicked'
    TabOrder = 0
    OnClick = FrameButtonClick
  end
end
