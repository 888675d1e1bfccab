object TimerLabelForm: TTimerLabelForm
  Left = 0
  Top = 0
  ClientHeight = 260
  ClientWidth = 480
  Caption = 'Timer and label'
  object CountLabel: TZolLabel
    Left = 16
    Top = 16
    Width = 100
    Height = 17
    Caption = '0'
  end
  object HtmlLabel: TZolLabel
    Left = 16
    Top = 40
    Width = 180
    Height = 17
    Caption = '<b>Bold</b> and plain'
    TextConversion = txtHTML
  end
  object RightLabel: TZolLabel
    Left = 16
    Top = 64
    Width = 200
    Height = 17
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Right'
  end
  object CheckLabel: TZolLabel
    Left = 16
    Top = 88
    Width = 200
    Height = 17
    Caption = 'unchecked'
  end
  object UnseqLabel: TZolLabel
    Left = 16
    Top = 112
    Width = 200
    Height = 17
    Caption = 'unsequenced 0'
  end
  object AreaLabel: TZolLabel
    Left = 240
    Top = 16
    Width = 220
    Height = 120
    AutoSize = False
    Caption = 'Covered area'
    ParentColor = False
    Color = 15780518
    Transparent = False
  end
  object CheckButton: TZolButton
    Left = 16
    Top = 150
    Width = 90
    Height = 25
    Caption = 'Check'
    TabOrder = 0
    OnClick = CheckButtonClick
  end
  object StartButton: TZolButton
    Left = 120
    Top = 150
    Width = 90
    Height = 25
    Caption = 'Start'
    TabOrder = 1
    OnClick = StartButtonClick
  end
  object MaskButton: TZolButton
    Left = 240
    Top = 150
    Width = 90
    Height = 25
    Caption = 'Mask'
    TabOrder = 2
    OnClick = MaskButtonClick
  end
  object ChainTimer: TZolTimer
    Interval = 200
    ChainMode = True
    OnTimer = ChainTimerTimer
  end
  object ScriptTimer: TZolTimer
    Interval = 200
    ClientEvent.Strings = (
      'function(sender)'
      '{'
      '  var b = document.body;'
      '  b.setAttribute("data-script-ticks", String(Number(b.getAttribute("data-script-ticks") || 0) + 1));'
      '}')
  end
  object UnseqTimer: TZolTimer
    Enabled = False
    Interval = 200
    Sequenced = False
    OnTimer = UnseqTimerTimer
  end
  object MaskOfButton: TZolScreenMask
    TargetControl = AreaLabel
    AttachedControl = MaskButton
    Enabled = True
    DisplayMessage = 'Please wait'
  end
end
