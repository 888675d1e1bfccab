object SyncTimerForm: TSyncTimerForm
  Left = 0
  Top = 0
  ClientHeight = 120
  ClientWidth = 300
  Caption = 'Sync timer'
  object AskTimer: TZolTimer
    Interval = 200
    ChainMode = True
    OnTimer = AskTimerTimer
  end
end
