object PanelsForm: TPanelsForm
  Left = 0
  Top = 0
  ClientHeight = 460
  ClientWidth = 520
  Caption = 'Panels'
  object CapPanel: TZolPanel
    Left = 16
    Top = 16
    Width = 220
    Height = 120
    Caption = 'Captioned body'
    TitleVisible = True
    Title = 'Panel title'
    Collapsible = True
    OnCollapse = CapPanelCollapse
    OnClick = CapPanelClick
  end
  object Group: TZolGroupBox
    Left = 256
    Top = 16
    Width = 220
    Height = 120
    Caption = 'Group &title'
    object Inside: TZolButton
      Left = 16
      Top = 24
      Width = 100
      Height = 25
      Caption = 'Inside'
    end
  end
  object Pages: TZolPageControl
    Left = 16
    Top = 160
    Width = 460
    Height = 220
    OnChange = PagesChange
    object TabOne: TZolTabSheet
      Caption = 'First sheet'
      object OneButton: TZolButton
        Left = 16
        Top = 16
        Width = 100
        Height = 25
        Caption = 'On one'
      end
    end
    object TabGuard: TZolTabSheet
      Caption = 'Guarded sheet'
      OnBeforeActivate = GuardBeforeActivate
    end
    object TabClose: TZolTabSheet
      Caption = 'Closable sheet'
      Closable = True
    end
  end
  object CountButton: TZolButton
    Left = 16
    Top = 400
    Width = 100
    Height = 25
    Caption = 'Count'
    OnClick = CountButtonClick
  end
end
