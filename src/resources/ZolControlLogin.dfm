object ZolControlLogin: TZolControlLogin
  Left = 0
  Top = 0
  ClientHeight = 155
  ClientWidth = 449
  Caption = 'Login'
  BorderStyle = bsDialog
  BorderIcons = []
  ActiveControl = ZolEdit1
  NavigateKeys.Enabled = True
  OnCreate = ZolFormCreate
  object ZolGroupBox1: TZolGroupBox
    Left = 0
    Top = 0
    Width = 449
    Height = 97
    Align = alTop
    Caption = ''
    object ZolLabel1: TZolLabel
      Left = 24
      Top = 24
      Width = 80
      Height = 17
      Caption = 'Id'
    end
    object ZolLabel2: TZolLabel
      Left = 24
      Top = 56
      Width = 80
      Height = 17
      Caption = 'Password'
    end
    object ZolEdit1: TZolEdit
      Left = 120
      Top = 20
      Width = 297
      Height = 22
      TabOrder = 0
    end
    object ZolEdit2: TZolEdit
      Left = 120
      Top = 52
      Width = 297
      Height = 22
      PasswordChar = '*'
      TabOrder = 1
    end
  end
  object ZolButton1: TZolButton
    Left = 240
    Top = 112
    Width = 89
    Height = 28
    Caption = 'Login'
    Default = True
    TabOrder = 1
    OnClick = ZolButton1Click
  end
  object ZolButton2: TZolButton
    Left = 340
    Top = 112
    Width = 89
    Height = 28
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
    OnClick = ZolButton2Click
  end
  object ZolScreenMask1: TZolScreenMask
    TargetControl = ZolControlLogin
    AttachedControl = ZolButton1
    Enabled = True
  end
end
