object SyncMobileForm: TSyncMobileForm
  ClientHeight = 200
  ClientWidth = 300
  Caption = 'Sync mobile'
  FullScreen = False
  object AskTimer: TZolTimer
    Interval = 200
    ChainMode = True
    OnTimer = AskTimerTimer
  end
end
