object SyncModalForm: TSyncModalForm
  Left = 0
  Top = 0
  ClientHeight = 100
  ClientWidth = 240
  Caption = 'Sync modal'
  object OkButton: TZolButton
    Left = 16
    Top = 16
    Width = 100
    Height = 25
    Caption = 'Close with OK'
    ModalResult = 1
    TabOrder = 0
  end
end
