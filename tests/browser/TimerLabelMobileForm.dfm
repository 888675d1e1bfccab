object TimerLabelMobileForm: TTimerLabelMobileForm
  ClientHeight = 200
  ClientWidth = 300
  Caption = 'Timer mobile'
  FullScreen = False
  object MobileTimer: TZolTimer
    Interval = 200
    ChainMode = True
    OnTimer = MobileTimerTimer
  end
end
