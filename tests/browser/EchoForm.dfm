object EchoForm: TEchoForm
  Left = 0
  Top = 0
  ClientHeight = 200
  ClientWidth = 360
  Caption = 'Echo desktop'
  KeyPreview = True
  OnClick = FormClick
  OnClose = FormClose
  OnKeyPress = FormKeyPress
  OnResize = FormResize
  object AskButton: TZolButton
    Left = 16
    Top = 16
    Width = 120
    Height = 25
    Caption = 'Ask'
    TabOrder = 0
    OnClick = AskButtonClick
  end
  object PromptButton: TZolButton
    Left = 16
    Top = 56
    Width = 120
    Height = 25
    Caption = 'Prompt'
    TabOrder = 1
    OnClick = PromptButtonClick
  end
end
