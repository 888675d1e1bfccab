object ServerControlPanelForm: TServerControlPanelForm
  Left = 0
  Top = 0
  ClientHeight = 310
  ClientWidth = 480
  Caption = 'Server Monitor'
  Constraints.MinHeight = 210
  Constraints.MinWidth = 400
  BorderIcons = [biSystemMenu, biMaximize]
  Menu = ZolMainMenu
  Layout = 'fit'
  AlignmentControl = zolAlignmentClient
  OnCreate = ZolFormCreate
  OnClose = ZolFormClose
  object ZolPageControl: TZolPageControl
    Left = 0
    Top = 0
    Width = 480
    Height = 310
    Align = alClient
    object ZolTabSheetA: TZolTabSheet
      Caption = 'Status'
      object ZolGroupBox1: TZolGroupBox
        Left = 4
        Top = 4
        Width = 466
        Height = 236
        Caption = 'Server Statistics'
        object ZolStringGrid1: TZolStringGrid
          Left = 8
          Top = 20
          Width = 448
          Height = 184
          ColCount = 4
          DefaultColWidth = 100
          DefaultRowHeight = 18
          FixedCols = 0
          RowCount = 8
          FixedRows = 0
          Options = [goVertLine, goHorzLine, goRangeSelect]
          OnDrawCell = ZolStringGrid1DrawCell
        end
      end
    end
    object ZolTabSheetB: TZolTabSheet
      Caption = 'Resources'
      object ZolGroupBox2: TZolGroupBox
        Left = 4
        Top = 4
        Width = 466
        Height = 236
        Caption = 'System Resources'
        object ZolStringGrid2: TZolStringGrid
          Left = 8
          Top = 20
          Width = 448
          Height = 206
          ColCount = 4
          DefaultColWidth = 100
          DefaultRowHeight = 18
          FixedCols = 0
          RowCount = 9
          FixedRows = 0
          Options = [goVertLine, goHorzLine, goRangeSelect]
          OnDrawCell = ZolStringGrid2DrawCell
        end
      end
    end
    object ZolTabSheetC: TZolTabSheet
      Caption = 'ISAPI '
      TabVisible = False
      object ZolGroupBox3: TZolGroupBox
        Left = 4
        Top = 4
        Width = 466
        Height = 236
        Caption = 'ISAPI Server'
        object ZolStringGrid3: TZolStringGrid
          Left = 8
          Top = 20
          Width = 448
          Height = 118
          ColCount = 4
          DefaultColWidth = 100
          DefaultRowHeight = 18
          FixedCols = 0
          RowCount = 5
          FixedRows = 0
          Options = [goVertLine, goHorzLine, goRangeSelect]
          OnDrawCell = ZolStringGrid3DrawCell
        end
      end
    end
    object ZolTabSheetD: TZolTabSheet
      Caption = 'Thread Pool'
      object ZolGroupBox4: TZolGroupBox
        Left = 4
        Top = 4
        Width = 466
        Height = 236
        Caption = 'ISAPI Server'
        object ZolStringGrid4: TZolStringGrid
          Left = 8
          Top = 20
          Width = 448
          Height = 96
          ColCount = 4
          DefaultColWidth = 100
          DefaultRowHeight = 18
          FixedCols = 0
          RowCount = 4
          FixedRows = 0
          Options = [goVertLine, goHorzLine, goRangeSelect]
          OnDrawCell = ZolStringGrid4DrawCell
        end
      end
    end
  end
  object ZolMainMenu: TZolMainMenu
    object File1: TZolMenuItem
      Caption = 'File'
      object Shutdown1: TZolMenuItem
        Caption = 'Close'
        OnClick = Shutdown1Click
      end
    end
  end
  object StatTimer: TZolTimer
    Enabled = False
    Interval = 5000
    ChainMode = True
    Sequenced = False
    OnTimer = StatTimerTimer
  end
  object ClientTimer: TZolTimer
    ClientEvent.Strings = (
      'function(sender)'
      '{'
      '  var diff=Ext.Date.getElapsed(startTime)/86400000.0;'
      '  var s=ServerControlPanelForm.ZolStringGrid1.store;'
      '  _srd_(s, ''7'', ''1'', diff|0, '''');'
      '  var hh=(diff*24)%24,'
      '      mm=(diff*24)%1 * 60,'
      '      ss=(diff*1440)%1 * 60;'
      '  var f=Ext.String.leftPad;'
      '  _srd_(s, ''7'', ''2'', f(hh|0,2,''0'')+'':''+f(mm|0,2,''0'')+'':''+f(ss|0,2,''0''), '''');'
      '}')
  end
end
