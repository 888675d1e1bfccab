object SyncForm: TSyncForm
  Left = 0
  Top = 0
  ClientHeight = 160
  ClientWidth = 360
  Caption = 'Sync desktop'
  object AskButton: TZolButton
    Left = 16
    Top = 16
    Width = 120
    Height = 25
    Caption = 'Ask and wait'
    TabOrder = 0
    OnClick = AskButtonClick
  end
  object ModalButton: TZolButton
    Left = 16
    Top = 56
    Width = 120
    Height = 25
    Caption = 'Modal and wait'
    TabOrder = 1
    OnClick = ModalButtonClick
  end
  object ResultLabel: TZolLabel
    Left = 16
    Top = 100
    Width = 200
    Height = 17
    Caption = 'none'
  end
end
