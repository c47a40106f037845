object ErrorForm: TErrorForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'ErrorForm'
  ClientWidth = 534
  ClientHeight = 319
  Color = clMaroon
  Font.Color = clWhite
  Font.Height = -15
  Font.Name = 'Segoe UI'
  Position = poOwnerFormCenter
  object Background: CImage
    AlignWithMargins = True
    Left = 6
    Top = 6
    Width = 522
    Height = 307
    Margins.Left = 6
    Margins.Top = 6
    Margins.Right = 6
    Margins.Bottom = 6
    Align = alClient
    DrawMode = CenterFill
  end
  object Glyph: TLabel
    Left = 30
    Top = 30
    Width = 120
    Height = 120
    AutoSize = False
    Caption = #59412
    ParentFont = False
    Font.Color = clYellow
    Font.Height = -107
    Font.Name = 'Segoe Fluent Icons'
    Transparent = True
  end
  object Title: TLabel
    Left = 170
    Top = 30
    Width = 340
    Height = 60
    AutoSize = False
    Caption = 'Error'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -40
    Font.Name = 'Segoe UI Semibold'
    Transparent = True
    Layout = tlCenter
  end
  object Message: TLabel
    Left = 170
    Top = 100
    Width = 329
    Height = 180
    AutoSize = False
    Caption = ''
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -17
    Font.Name = 'Segoe UI'
    Transparent = True
    WordWrap = True
  end
  object OkButton: CButton
    Left = 394
    Top = 259
    Width = 120
    Height = 40
    Cursor = crHandPoint
    Text = 'OK'
    ModalResult = 1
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
end
