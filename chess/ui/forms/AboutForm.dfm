object AboutForm: TAboutForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'AboutForm'
  ClientWidth = 640
  ClientHeight = 500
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
    Height = 488
    Margins.Left = 6
    Margins.Top = 6
    Margins.Right = 6
    Margins.Bottom = 6
    Align = alClient
    DrawMode = CenterFill
  end
  object ProgramIcon: CImage
    Left = 30
    Top = 24
    Width = 89
    Height = 89
    DrawMode = CenterFit
  end
  object Heading: TLabel
    Left = 135
    Top = 34
    Width = 460
    Height = 70
    AutoSize = False
    Caption = 'About Chess'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -53
    Font.Name = 'Segoe UI Semibold'
    Transparent = True
    Layout = tlCenter
  end
  object Developer: TLabel
    Left = 30
    Top = 130
    Width = 580
    Height = 26
    AutoSize = False
    Caption = 'Made by Tavrin Software.'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI'
    Transparent = True
  end
  object SourcesHeading: TLabel
    Left = 30
    Top = 172
    Width = 580
    Height = 30
    AutoSize = False
    Caption = 'Sources'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -22
    Font.Name = 'Segoe UI Bold'
    Transparent = True
  end
  object SoundSource: TLabel
    Left = 30
    Top = 206
    Width = 580
    Height = 24
    AutoSize = False
    Caption = 'Sound effects: made by the game'#39's own generator, synthesised from tones.'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -15
    Font.Name = 'Segoe UI'
    Transparent = True
  end
  object BackgroundSource: TLabel
    Left = 30
    Top = 232
    Width = 580
    Height = 24
    AutoSize = False
    Caption = 'Background picture: made by the same generator.'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -15
    Font.Name = 'Segoe UI'
    Transparent = True
  end
  object PieceSource: TLabel
    Left = 30
    Top = 258
    Width = 580
    Height = 24
    AutoSize = False
    Caption = 'Piece shapes: the chess symbols of the Noto Sans Symbols2 font (SIL OFL).'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -15
    Font.Name = 'Segoe UI'
    Transparent = True
  end
  object VersionHeading: TLabel
    Left = 30
    Top = 300
    Width = 580
    Height = 30
    AutoSize = False
    Caption = 'Version'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -22
    Font.Name = 'Segoe UI Bold'
    Transparent = True
  end
  object GameVersion: TLabel
    Left = 30
    Top = 334
    Width = 580
    Height = 24
    AutoSize = False
    Caption = 'Game version: 1.0.0'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -15
    Font.Name = 'Segoe UI'
    Transparent = True
  end
  object ToolkitVersion: TLabel
    Left = 30
    Top = 360
    Width = 580
    Height = 24
    AutoSize = False
    Caption = 'Game toolkit version: 1.2.0'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -15
    Font.Name = 'Segoe UI'
    Transparent = True
  end
  object CloseButton: CButton
    Left = 480
    Top = 430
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
