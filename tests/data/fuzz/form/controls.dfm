object Form1: TForm
  Left = 10
  Caption = 'Fuzz #233'
  object Label1: TLabel
    Caption = 'A'#13'B'
    Font.Style = [fsBold]
  end
  object Button1: TButton
    Left = 4
    Top = 30
    Caption = 'OK'
    ModalResult = 1
  end
  object Panel1: TPanel
    Align = alClient
  end
end
