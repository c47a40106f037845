object GameOptionsForm: TGameOptionsForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Game options'
  ClientWidth = 640
  ClientHeight = 620
  Color = clMaroon
  Font.Color = clWhite
  Font.Height = -15
  Font.Name = 'Segoe UI'
  Position = poOwnerFormCenter
  object Background: CImage
    AlignWithMargins = True
    Left = 6
    Top = 6
    Width = 628
    Height = 608
    Margins.Left = 6
    Margins.Top = 6
    Margins.Right = 6
    Margins.Bottom = 6
    Align = alClient
    DrawMode = CenterFill
  end
  object Icon: TLabel
    Left = 30
    Top = 24
    Width = 90
    Height = 90
    AutoSize = False
    Caption = #59388
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -80
    Font.Name = 'Segoe Fluent Icons'
    Transparent = True
  end
  object Heading: TLabel
    Left = 130
    Top = 34
    Width = 480
    Height = 70
    AutoSize = False
    Caption = 'Game options'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -53
    Font.Name = 'Segoe UI Semibold'
    Transparent = True
    Layout = tlCenter
  end
  object Option_DrawRules: CCheckBox
    Left = 40
    Top = 115
    Width = 560
    Height = 57
    Cursor = crHandPoint
    Text = 'Draw rules (repetition, 50 moves, insufficient material)'
    Checked = False
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
  end
  object Option_MoveList: CCheckBox
    Left = 40
    Top = 172
    Width = 560
    Height = 57
    Cursor = crHandPoint
    Text = 'Show the move list'
    Checked = False
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
  end
  object OrientationButton: CButton
    Left = 40
    Top = 240
    Width = 400
    Height = 46
    Cursor = crHandPoint
    Text = 'White at the bottom'
    ButtonIcon = cicNone
    RoundTransparent = False
    RoundAmount = 0
    UseAccentColor = None
    Preset.Kind = cbprCustom
    Colors.Enter = 206
    Colors.Leave = clMaroon
    Colors.Down = clWhite
    Colors.BLine = clWhite
    TextColors.Enter = clWhite
    TextColors.Leave = clWhite
    TextColors.Down = clBlack
    TextColors.BLine = clBlack
    Pen.Color = clWhite
    Pen.Width = 2
    Animations.PressAnimation = False
    Animations.FASpeed = 10
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI Semibold'
    OnClick = OrientationButtonClick
  end
  object Option_Coordinates: CCheckBox
    Left = 40
    Top = 295
    Width = 560
    Height = 57
    Cursor = crHandPoint
    Text = 'Show coordinates'
    Checked = True
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
    OnChange = OptionChange
  end
  object Option_LastMove: CCheckBox
    Left = 40
    Top = 352
    Width = 560
    Height = 57
    Cursor = crHandPoint
    Text = 'Mark the last move'
    Checked = True
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
    OnChange = OptionChange
  end
  object Option_Check: CCheckBox
    Left = 40
    Top = 409
    Width = 560
    Height = 57
    Cursor = crHandPoint
    Text = 'Mark a king in check'
    Checked = True
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
    OnChange = OptionChange
  end
  object ExportButton: CButton
    Left = 30
    Top = 480
    Width = 200
    Height = 46
    Cursor = crHandPoint
    Text = 'Export game'#8230
    ModalResult = 20
    ButtonIcon = cicSegoeFluent
    RoundTransparent = False
    RoundAmount = 0
    UseAccentColor = None
    Preset.Kind = cbprCustom
    Colors.Enter = 206
    Colors.Leave = clMaroon
    Colors.Down = clWhite
    Colors.BLine = clWhite
    TextColors.Enter = clWhite
    TextColors.Leave = clWhite
    TextColors.Down = clBlack
    TextColors.BLine = clBlack
    Pen.Color = clWhite
    Pen.Width = 2
    Animations.PressAnimation = False
    Animations.FASpeed = 10
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI Semibold'
    BSegoeIcon = #57605
  end
  object ImportButton: CButton
    Left = 240
    Top = 480
    Width = 200
    Height = 46
    Cursor = crHandPoint
    Text = 'Import game'#8230
    ModalResult = 21
    ButtonIcon = cicSegoeFluent
    RoundTransparent = False
    RoundAmount = 0
    UseAccentColor = None
    Preset.Kind = cbprCustom
    Colors.Enter = 206
    Colors.Leave = clMaroon
    Colors.Down = clWhite
    Colors.BLine = clWhite
    TextColors.Enter = clWhite
    TextColors.Leave = clWhite
    TextColors.Down = clBlack
    TextColors.BLine = clBlack
    Pen.Color = clWhite
    Pen.Width = 2
    Animations.PressAnimation = False
    Animations.FASpeed = 10
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI Semibold'
    BSegoeIcon = #57751
  end
  object ResignButton: CButton
    Left = 30
    Top = 550
    Width = 130
    Height = 46
    Cursor = crHandPoint
    Text = 'Resign'
    ModalResult = 22
    ButtonIcon = cicSegoeFluent
    RoundTransparent = False
    RoundAmount = 0
    UseAccentColor = None
    Preset.Kind = cbprCustom
    Colors.Enter = 206
    Colors.Leave = clMaroon
    Colors.Down = clWhite
    Colors.BLine = clWhite
    TextColors.Enter = clWhite
    TextColors.Leave = clWhite
    TextColors.Down = clBlack
    TextColors.BLine = clBlack
    Pen.Color = clWhite
    Pen.Width = 2
    Animations.PressAnimation = False
    Animations.FASpeed = 10
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI Semibold'
    BSegoeIcon = #59329
  end
  object DrawButton: CButton
    Left = 170
    Top = 550
    Width = 170
    Height = 46
    Cursor = crHandPoint
    Text = 'Offer draw'
    ModalResult = 23
    ButtonIcon = cicNone
    RoundTransparent = False
    RoundAmount = 0
    UseAccentColor = None
    Preset.Kind = cbprCustom
    Colors.Enter = 206
    Colors.Leave = clMaroon
    Colors.Down = clWhite
    Colors.BLine = clWhite
    TextColors.Enter = clWhite
    TextColors.Leave = clWhite
    TextColors.Down = clBlack
    TextColors.BLine = clBlack
    Pen.Color = clWhite
    Pen.Width = 2
    Animations.PressAnimation = False
    Animations.FASpeed = 10
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI Semibold'
  end
  object CloseButton: CButton
    Left = 480
    Top = 550
    Width = 130
    Height = 46
    Cursor = crHandPoint
    Text = 'Close'
    ModalResult = 1
    ButtonIcon = cicNo
    RoundTransparent = False
    RoundAmount = 0
    UseAccentColor = None
    Preset.Kind = cbprCustom
    Colors.Enter = 206
    Colors.Leave = clMaroon
    Colors.Down = clWhite
    Colors.BLine = clWhite
    TextColors.Enter = clWhite
    TextColors.Leave = clWhite
    TextColors.Down = clBlack
    TextColors.BLine = clBlack
    Pen.Color = clWhite
    Pen.Width = 2
    Animations.PressAnimation = False
    Animations.FASpeed = 10
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI Semibold'
  end
end
