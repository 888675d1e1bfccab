object TextInputsForm: TTextInputsForm
  Left = 0
  Top = 0
  ClientHeight = 472
  ClientWidth = 460
  Caption = 'Text inputs'
  object UpperEdit: TZolEdit
    Left = 16
    Top = 16
    Width = 300
    Height = 22
    CharCase = ecUpperCase
    FieldLabel = 'Upper'
    OnChange = UpperEditChange
  end
  object NumberEdit: TZolNumberEdit
    Left = 16
    Top = 48
    Width = 220
    Height = 22
    MaxValue = 10.000000000000000000
    FieldLabel = 'Number'
  end
  object MaskEdit: TZolEdit
    Left = 16
    Top = 80
    Width = 220
    Height = 22
    InputMask.Mask = '99-99-9999'
    FieldLabel = 'Masked'
  end
  object FormattedEdit: TZolFormattedNumberEdit
    Left = 16
    Top = 112
    Width = 220
    Height = 22
    Value = 1234567.500000000000000000
    FieldLabel = 'Formatted'
  end
  object Memo: TZolMemo
    Left = 16
    Top = 144
    Width = 300
    Height = 89
    Lines.Strings = (
      'first line')
    FieldLabel = 'Memo'
  end
  object AddButton: TZolButton
    Left = 330
    Top = 144
    Width = 100
    Height = 25
    Caption = 'Add line'
    OnClick = AddButtonClick
  end
  object SendButton: TZolButton
    Left = 330
    Top = 48
    Width = 100
    Height = 25
    Caption = 'Send'
    OnClick = SendButtonClick
  end
  object PlainEdit: TZolEdit
    Left = 16
    Top = 246
    Width = 300
    Height = 22
    FieldLabel = 'Plain'
  end
  object AddHtmlButton: TZolButton
    Left = 330
    Top = 246
    Width = 100
    Height = 25
    Caption = 'Add HTML line'
    OnClick = AddHtmlButtonClick
  end
  object HTMLMemo: TZolHTMLMemo
    Left = 16
    Top = 280
    Width = 420
    Height = 170
    ShowToolbar = False
    FieldLabel = 'HTML'
  end
end
