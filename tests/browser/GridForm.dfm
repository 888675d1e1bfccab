object GridForm: TGridForm
  Left = 0
  Top = 0
  ClientHeight = 420
  ClientWidth = 560
  Caption = 'Grid form'
  OnClose = FormClose
  object Strings: TZolStringGrid
    Left = 8
    Top = 8
    Width = 400
    Height = 170
    ColCount = 4
    RowCount = 4
    Options = [goVertLine, goHorzLine, goEditing]
    OnClick = StringsClick
    OnDrawCell = StringsDrawCell
    ColWidths = (
      40
      90
      90
      90)
  end
  object Rows: TZolStringGrid
    Left = 8
    Top = 190
    Width = 400
    Height = 150
    ColCount = 3
    RowCount = 4
    FixedCols = 0
    Options = [goVertLine, goHorzLine, goRowSelect]
    OnClick = RowsClick
  end
  object CopyButton: TZolButton
    Left = 420
    Top = 8
    Width = 120
    Height = 25
    Caption = 'Copy'
    TabOrder = 2
    OnClick = CopyButtonClick
  end
  object RollButton: TZolButton
    Left = 420
    Top = 40
    Width = 120
    Height = 25
    Caption = 'Roll rows'
    TabOrder = 3
    OnClick = RollButtonClick
  end
end
