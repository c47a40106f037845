object GameForm: TGameForm
  Left = 0
  Top = 0
  Caption = 'Chess'
  ClientWidth = 1019
  ClientHeight = 738
  Constraints.MinHeight = 300
  Constraints.MinWidth = 300
  Color = clBlack
  DoubleBuffered = True
  AlphaBlend = True
  AlphaBlendValue = 235
  CustomTitleBar.Enabled = True
  CustomTitleBar.Height = 1
  CustomTitleBar.ShowCaption = False
  CustomTitleBar.SystemButtons = False
  CustomTitleBar.SystemHeight = False
  GlassFrame.Enabled = True
  GlassFrame.Top = 1
  Font.Color = clWhite
  Font.Height = -18
  Font.Name = 'Segoe Fluent Icons'
  KeyPreview = True
  Position = poDesigned
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnKeyUp = FormKeyUp
  OnResize = FormResize
  object Background: CImage
    Left = 0
    Top = 0
    Width = 1019
    Height = 738
    Anchors = [akLeft, akTop, akRight, akBottom]
    DrawMode = CenterFill
    DrawCache = True
    OnMouseMove = BackgroundMouseMove
  end
  object DrawBox: TPaintBox
    AlignWithMargins = True
    Left = 0
    Top = 50
    Width = 1019
    Height = 636
    Margins.Left = 0
    Margins.Top = 50
    Margins.Right = 0
    Margins.Bottom = 0
    Align = alClient
    OnClick = DrawBoxClick
    OnMouseDown = DrawBoxMouseDown
    OnMouseMove = DrawBoxMouseMove
    OnMouseUp = DrawBoxMouseUp
    OnPaint = DrawBoxPaint
  end
  object ButtonBox: TPaintBox
    AlignWithMargins = True
    Left = 0
    Top = 686
    Width = 979
    Height = 52
    Margins.Left = 0
    Margins.Top = 0
    Margins.Right = 40
    Margins.Bottom = 0
    Align = alBottom
    OnMouseDown = ButtonBoxMouseDown
    OnMouseLeave = ButtonBoxMouseLeave
    OnMouseMove = ButtonBoxMouseMove
    OnMouseUp = ButtonBoxMouseUp
    OnPaint = ButtonBoxPaint
  end
  object MenuBar: CPanel
    Left = 0
    Top = 0
    Width = 1019
    Height = 31
    Anchors = [akLeft, akTop, akRight]
    BevelOuter = bvNone
    Caption = ''
    ShowCaption = False
    ParentBackground = True
    UseAccentColor = None
    object TopMenuDraw: TPaintBox
      Left = 0
      Top = 0
      Width = 1019
      Height = 31
      Align = alClient
      OnPaint = TopMenuDrawPaint
    end
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 1019
      Height = 31
      Align = alClient
      Stretch = True
      Picture.Data = {
      0954506E67496D61676589504E470D0A1A0A0000000D494844520000000A0000
      000A08060000008D32CFBD000000134944415478DA636060603841241E55484F
      85001FAC4E213943B6170000000049454E44AE426082}
    end
    object CPanel3: CPanel
      Left = 0
      Top = 0
      Width = 1019
      Height = 31
      Align = alClient
      BevelOuter = bvNone
      Caption = ''
      ShowCaption = False
      ParentBackground = True
      UseAccentColor = None
      ParentFont = False
      Font.Color = clWhite
      Font.Height = -13
      Font.Name = 'Segoe Fluent Icons'
      OnMouseDown = MoveOnDown
      object Label1: TLabel
        AlignWithMargins = True
        Left = 10
        Top = 0
        Width = 60
        Height = 31
        Margins.Left = 10
        Margins.Top = 0
        Margins.Right = 0
        Margins.Bottom = 0
        Align = alLeft
        Caption = 'Chess'
        ParentFont = False
        Font.Color = clWhite
        Font.Height = -15
        Font.Name = 'Segoe UI'
        Layout = tlCenter
        Transparent = True
        OnMouseDown = MoveOnDown
      end
      object CPanel1: CPanel
        Tag = 1
        Left = 962
        Top = 0
        Width = 57
        Height = 31
        Align = alRight
        BevelOuter = bvNone
        Caption = #57610
        ParentBackground = True
        UseAccentColor = None
        Cursor = crHandPoint
        OnClick = CPanel1Click
        OnMouseDown = CPanel1MouseDown
        OnMouseEnter = CPanel1MouseEnter
        OnMouseLeave = CPanel1MouseLeave
        OnMouseUp = CPanel1MouseUp
      end
      object CPanel4: CPanel
        Left = 905
        Top = 0
        Width = 57
        Height = 31
        Align = alRight
        BevelOuter = bvNone
        Caption = #59149
        ParentBackground = True
        UseAccentColor = None
        Cursor = crHandPoint
        OnClick = CPanel4Click
        OnMouseDown = CPanel1MouseDown
        OnMouseEnter = CPanel1MouseEnter
        OnMouseLeave = CPanel1MouseLeave
        OnMouseUp = CPanel1MouseUp
      end
      object CPanel5: CPanel
        Left = 848
        Top = 0
        Width = 57
        Height = 31
        Align = alRight
        BevelOuter = bvNone
        Caption = #57817
        ParentBackground = True
        ParentFont = False
        UseAccentColor = None
        Cursor = crHandPoint
        Font.Color = clWhite
        Font.Height = -11
        Font.Name = 'Segoe Fluent Icons'
        OnClick = CPanel5Click
        OnMouseDown = CPanel1MouseDown
        OnMouseEnter = CPanel1MouseEnter
        OnMouseLeave = CPanel1MouseLeave
        OnMouseUp = CPanel1MouseUp
      end
    end
  end
  object TitleBarPanel1: TTitleBarPanel
    Left = 0
    Top = 0
    Width = 1019
    Height = 0
  end
  object FixUI: TTimer
    Interval = 1
    OnTimer = FixUITimer
  end
  object MenuAnim: TIntAnim
    Kind = Linear
    StartValue = 0
    EndValue = 100
    LatencyAdjustments = True
    OnStep = MenuAnimStep
    OnFinish = MenuAnimFinish
  end
  object AnimateNotification: TIntAnim
    Kind = ReverseExpo
    StartValue = 255
    EndValue = 0
    LatencyAdjustments = True
    OnStep = AnimateNotificationStep
  end
end
