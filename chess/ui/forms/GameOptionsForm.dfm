object GameOptionsForm: TGameOptionsForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Game options'
  ClientWidth = 640
  ClientHeight = 460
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
    Height = 448
    Margins.Left = 6
    Margins.Top = 6
    Margins.Right = 6
    Margins.Bottom = 6
    Align = alClient
    DrawMode = CenterFill
  end
  object Heading: TLabel
    Left = 40
    Top = 34
    Width = 500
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
  object OrientationButton: CButton
    Left = 40
    Top = 125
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
    Top = 190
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
    Top = 255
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
    Top = 320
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
  object CloseButton: CButton
    Left = 480
    Top = 395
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
