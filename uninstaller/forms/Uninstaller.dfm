object Uninstaller: TUninstaller
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = '%S Uninstaller'
  ClientHeight = 461
  ClientWidth = 734
  Font.Height = -15
  Font.Name = 'Segoe UI'
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  object Cover_Image: CImage
    Left = 8
    Top = 25
    Width = 225
    Height = 433
    DrawMode = CenterFill
  end
  object TitleBarPanel1: FXTitleBarPanel
    Left = 0
    Top = 0
    Width = 734
    Height = 22
  end
  object Panels_Container: FXPanel
    Left = 248
    Top = 40
    Width = 478
    Height = 350
    BevelOuter = bvNone
    object Page_Welcome: CPanel
      Tag = 1
      AlignWithMargins = True
      Left = 0
      Top = 0
      Width = 478
      Height = 350
      Margins.Left = 0
      Margins.Top = 0
      Margins.Right = 0
      Margins.Bottom = 0
      Align = alClient
      BevelOuter = bvNone
      ParentColor = True
      object Welcome_Picture: CImage
        Left = 16
        Top = 13
        Width = 80
        Height = 75
        DrawMode = CenterFit
      end
      object Program_Title: FXTextBox
        Left = 115
        Top = 14
        Width = 350
        Height = 74
        Text = 'Welcome to %S uninstaller'
        AutoSize = False
        WordWrap = True
        Font.Height = -27
        Font.Name = 'Segoe UI Semibold'
      end
      object Welcome_Text: FXTextBox
        Left = 16
        Top = 114
        Width = 446
        Height = 90
        Text = 'This application will help you uninstall this program from your computer and automatically remove any leftover files. To continue press Uninstall.'
        AutoSize = False
        WordWrap = True
        LayoutVertical = Beginning
      end
      object Option_RemoveProgramData: FXCheckBox
        Left = 16
        Top = 222
        Width = 401
        Height = 30
        Checked = True
        IconFont.Name = 'Segoe Fluent Icons'
        ImageScale = 1.5
        Text = 'Remove leftover program data'
      end
    end
    object Page_Processes: CPanel
      Tag = 2
      AlignWithMargins = True
      Left = 0
      Top = 0
      Width = 478
      Height = 350
      Margins.Left = 0
      Margins.Top = 0
      Margins.Right = 0
      Margins.Bottom = 0
      Align = alClient
      BevelOuter = bvNone
      ParentColor = True
      Visible = False
      object Processes_Heading: FXPanel
        AlignWithMargins = True
        Left = 10
        Top = 20
        Width = 458
        Height = 50
        Margins.Left = 10
        Margins.Top = 20
        Margins.Right = 10
        Margins.Bottom = 5
        Align = alTop
        BevelOuter = bvNone
        object Processes_Icon: FXIconView
          Left = 0
          Top = 0
          Width = 45
          Height = 34
          Align = alLeft
          Image.Enabled = True
          Image.SelectSegoe = #62041
        end
        object Processes_Title: FXTextBox
          Left = 45
          Top = 0
          Width = 413
          Height = 50
          Align = alClient
          Text = 'The following processes need to be closed'
          AutoSize = False
          Font.Height = -18
          Font.Name = 'Segoe UI Semibold'
        end
      end
      object Processes_Text: FXTextBox
        Left = 16
        Top = 85
        Width = 446
        Height = 80
        Text = 'The following processed are interrupting the installation from continuinc. Please save any work you may have, and close the.'
        AutoSize = False
        WordWrap = True
        LayoutVertical = Beginning
      end
      object Process_Name: FXTextBox
        Left = 44
        Top = 177
        Width = 373
        Height = 23
        Text = 'application.exe'
        AutoSize = False
        Font.Name = 'Segoe UI Bold'
      end
      object Navigation_Terminate: FXButton
        Left = 118
        Top = 287
        Width = 211
        Height = 35
        Text = 'Terminate All'
        Image.Enabled = True
        Image.SelectSegoe = #59961
        OnClick = Navigation_TerminateClick
      end
    end
    object Page_Uninstall: CPanel
      Tag = 3
      AlignWithMargins = True
      Left = 0
      Top = 0
      Width = 478
      Height = 350
      Margins.Left = 0
      Margins.Top = 0
      Margins.Right = 0
      Margins.Bottom = 0
      Align = alClient
      BevelOuter = bvNone
      ParentColor = True
      Visible = False
      object Uninstall_Icon: FXIconView
        Left = 195
        Top = 18
        Width = 72
        Height = 60
        Image.Enabled = True
        Image.SelectSegoe = #57607
      end
      object Uninstall_Caption: FXPanel
        Left = 0
        Top = 83
        Width = 478
        Height = 50
        BevelOuter = bvNone
        Caption = 'Uninstalling....'
        ShowCaption = True
        Font.Height = -20
        Font.Name = 'Segoe UI Semibold'
      end
      object Step_Prepare: FXTextBox
        Left = 16
        Top = 177
        Width = 120
        Height = 23
        Text = '| Prepare'
        AutoSize = False
      end
      object Step_Files: FXTextBox
        Left = 153
        Top = 173
        Width = 140
        Height = 27
        Text = '| Delete Files'
        AutoSize = False
      end
      object Step_Records: FXTextBox
        Left = 305
        Top = 173
        Width = 150
        Height = 27
        Text = '| Remove Records'
        AutoSize = False
      end
      object Uninstall_Progress: FXProgress
        Left = 17
        Top = 206
        Width = 423
        Height = 20
        Animations = True
      end
    end
    object Page_Success: CPanel
      Tag = 4
      AlignWithMargins = True
      Left = 0
      Top = 0
      Width = 478
      Height = 350
      Margins.Left = 0
      Margins.Top = 0
      Margins.Right = 0
      Margins.Bottom = 0
      Align = alClient
      BevelOuter = bvNone
      ParentColor = True
      Visible = False
      object Success_Heading: FXPanel
        AlignWithMargins = True
        Left = 10
        Top = 20
        Width = 458
        Height = 50
        Margins.Left = 10
        Margins.Top = 20
        Margins.Right = 10
        Margins.Bottom = 5
        Align = alTop
        BevelOuter = bvNone
        object Success_Icon: FXIconView
          Left = 0
          Top = 0
          Width = 45
          Height = 34
          Align = alLeft
          Image.Enabled = True
          Image.SelectSegoe = #59962#59198
        end
        object Success_Title: FXTextBox
          Left = 45
          Top = 0
          Width = 413
          Height = 50
          Align = alClient
          Text = 'The application was successfully uninstalled'
          AutoSize = False
          Font.Height = -18
          Font.Name = 'Segoe UI Semibold'
        end
      end
      object Success_Text: FXTextBox
        Left = 16
        Top = 81
        Width = 446
        Height = 60
        Text = 'The application has been removed from your computer successfully! You may now close this window'
        AutoSize = False
        WordWrap = True
        LayoutVertical = Beginning
      end
      object Success_Picture: CImage
        Left = 16
        Top = 160
        Width = 45
        Height = 45
        DrawMode = CenterFit
      end
      object Success_Note: FXTextBox
        Left = 72
        Top = 160
        Width = 390
        Height = 45
        Text = 'The program has been uninstalled!'
        AutoSize = False
        Font.Name = 'Segoe UI Semibold'
      end
    end
    object Page_Fail: CPanel
      Tag = 5
      AlignWithMargins = True
      Left = 0
      Top = 0
      Width = 478
      Height = 350
      Margins.Left = 0
      Margins.Top = 0
      Margins.Right = 0
      Margins.Bottom = 0
      Align = alClient
      BevelOuter = bvNone
      ParentColor = True
      Visible = False
      object Fail_Heading: FXPanel
        AlignWithMargins = True
        Left = 10
        Top = 20
        Width = 458
        Height = 50
        Margins.Left = 10
        Margins.Top = 20
        Margins.Right = 10
        Margins.Bottom = 5
        Align = alTop
        BevelOuter = bvNone
        object Fail_Icon: FXIconView
          Left = 0
          Top = 0
          Width = 45
          Height = 34
          Align = alLeft
          Image.Enabled = True
          Image.SelectSegoe = #59961
        end
        object Fail_Title: FXTextBox
          Left = 45
          Top = 0
          Width = 413
          Height = 50
          Align = alClient
          Text = 'The uninstallation has failed'
          AutoSize = False
          Font.Height = -18
          Font.Name = 'Segoe UI Semibold'
        end
      end
      object Fail_Text: FXTextBox
        Left = 16
        Top = 84
        Width = 446
        Height = 100
        Text = 'Try checking if any of the files are open and close them if they are. Than retry the uninstallation. If that still doesn'#39't work, please restart your computer and try again.'
        AutoSize = False
        WordWrap = True
        LayoutVertical = Beginning
      end
      object Fail_Details: FXTextBox
        Left = 16
        Top = 190
        Width = 446
        Height = 150
        Text = ''
        AutoSize = False
        WordWrap = True
        LayoutVertical = Beginning
      end
    end
  end
  object Navigation_Next: FXButton
    Tag = 2
    Left = 586
    Top = 410
    Width = 140
    Height = 35
    Anchors = [akRight, akBottom]
    Text = 'Uninstall'
    Image.Enabled = True
    Image.SelectSegoe = #57601
    OnClick = NavClicker
  end
  object UninstallTick: TTimer
    Enabled = False
    Interval = 750
    OnTimer = UninstallTickTimer
  end
  object PanelAnimate: FXIntAnim
    Duration = 0.5
    Kind = ReverseExpo
    StartFromCurrent = True
    PropertyName = 'Margins.Left'
    OnStart = PanelAnimateStart
    OnFinish = PanelAnimateFinish
  end
end
