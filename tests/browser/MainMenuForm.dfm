object MainMenuForm: TMainMenuForm
  Left = 0
  Top = 0
  ClientHeight = 240
  ClientWidth = 420
  Caption = 'Menu form'
  Menu = MainMenu1
  object MainMenu1: TZolMainMenu
    object FileItem: TZolMenuItem
      Caption = '&File'
      object OpenItem: TZolMenuItem
        Caption = '&Open'
        OnClick = OpenItemClick
      end
      object CheckMeItem: TZolMenuItem
        Caption = 'Check me'
        CheckItem = True
        OnCheck = CheckMeItemCheck
      end
      object SepItem: TZolMenuItem
        Caption = '-'
      end
    end
  end
end
