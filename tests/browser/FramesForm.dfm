object FramesForm: TFramesForm
  Left = 0
  Top = 0
  ClientHeight = 260
  ClientWidth = 320
  Caption = 'Frames'
  inline TopFrame: TButtonFrame
    Left = 20
    Top = 20
    TabOrder = 0
  end
  inline BottomFrame: TButtonFrame
    Left = 20
    Top = 140
    TabOrder = 1
  end
end
