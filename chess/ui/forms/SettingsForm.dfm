object SettingsForm: TSettingsForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'SettingsForm'
  ClientWidth = 640
  ClientHeight = 525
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
    Height = 513
    Margins.Left = 6
    Margins.Top = 6
    Margins.Right = 6
    Margins.Bottom = 6
    Align = alClient
    DrawMode = CenterFill
  end
  object Gear: TLabel
    Left = 30
    Top = 24
    Width = 90
    Height = 90
    AutoSize = False
    Caption = #59155
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -80
    Font.Name = 'Segoe Fluent Icons'
    Transparent = True
  end
  object Heading: TLabel
    Left = 130
    Top = 34
    Width = 400
    Height = 70
    AutoSize = False
    Caption = 'Settings'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -53
    Font.Name = 'Segoe UI Semibold'
    Transparent = True
    Layout = tlCenter
  end
  object Option_Sound: CCheckBox
    Left = 40
    Top = 130
    Width = 393
    Height = 57
    Cursor = crHandPoint
    Text = 'Enable sound'
    Checked = True
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
    OnChange = Option_SoundChange
  end
  object Option_Anim: CCheckBox
    Left = 40
    Top = 195
    Width = 393
    Height = 57
    Cursor = crHandPoint
    Text = 'Enable animations'
    Checked = True
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
    OnChange = Option_AnimChange
  end
  object Option_hint: CCheckBox
    Left = 40
    Top = 260
    Width = 393
    Height = 57
    Cursor = crHandPoint
    Text = 'Enable hints'
    Checked = True
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
    OnChange = Option_hintChange
  end
  object option_autosave: CCheckBox
    Left = 40
    Top = 325
    Width = 393
    Height = 57
    Cursor = crHandPoint
    Text = 'Autosave game when closed'
    Checked = True
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -20
    Font.Name = 'Segoe UI'
    OnChange = option_autosaveChange
  end
  object CButton2: CButton
    Left = 30
    Top = 455
    Width = 200
    Height = 46
    Cursor = crHandPoint
    Text = 'Load textures'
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
    OnClick = CButton2Click
  end
  object CButton3: CButton
    Left = 240
    Top = 455
    Width = 46
    Height = 46
    Cursor = crHandPoint
    Text = ''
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
    BSegoeIcon = #57673
    ShowCaption = False
    OnClick = CButton3Click
  end
  object CButton1: CButton
    Left = 480
    Top = 455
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
  object FileOpenDialog1: TFileOpenDialog
    Options = [fdoPickFolders]
    Title = 'Textures folder'
  end
end
