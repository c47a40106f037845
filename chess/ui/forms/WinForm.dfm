object WinForm: TWinForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'WinForm'
  ClientWidth = 600
  ClientHeight = 300
  Color = clMaroon
  Font.Color = clWhite
  Font.Height = -15
  Font.Name = 'Segoe UI'
  Position = poOwnerFormCenter
  object Background: CImage
    AlignWithMargins = True
    Left = 6
    Top = 6
    Width = 588
    Height = 288
    Margins.Left = 6
    Margins.Top = 6
    Margins.Right = 6
    Margins.Bottom = 6
    Align = alClient
    DrawMode = CenterFill
  end
  object Crown: CImage
    Left = 40
    Top = 60
    Width = 107
    Height = 107
    DrawMode = CenterFit
  end
  object WinTitle: TLabel
    Left = 170
    Top = 60
    Width = 400
    Height = 107
    AutoSize = False
    Caption = 'It'#39's a tie!'
    ParentFont = False
    Font.Color = clWhite
    Font.Height = -53
    Font.Name = 'Segoe UI Semibold'
    Transparent = True
    Layout = tlCenter
  end
  object PlayAgainButton: CButton
    Left = 260
    Top = 230
    Width = 170
    Height = 46
    Cursor = crHandPoint
    Text = 'Play again'
    ModalResult = 1
    ButtonIcon = cicRetry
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
    Left = 440
    Top = 230
    Width = 130
    Height = 46
    Cursor = crHandPoint
    Text = 'Close'
    ModalResult = 8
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
