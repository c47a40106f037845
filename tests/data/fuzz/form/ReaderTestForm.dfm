object ReaderTestForm: TReaderTestForm
  Caption = 'Reader '#39'test'#39' form'
  Position = -12
  Color = clBtnFace
  Font.Size = 11
  Font.Style = [fsBold, fsItalic]
  OnChange = FormChange
  object Gauge1: TTestGauge
    Position = $7F
    Ratio = 0.750000000000000000
    Smooth = False
    Big = 1099511627776
    Kind = Needle
    State = cicGrayed
    Styles = []
    Caption = 
      'first line'#13#10 +
      'second line '#$263A
    Margins.Left = 0
    Data = {
      0A0B0C0D
      FF00}
    Lines.Strings = (
      'alpha'
      'beta')
    Columns = <
      item
        Caption = 'Name'
        Width = 120
      end
      item
        Caption = 'Size'
      end>
    Buddy = Label1
    OnChange = GaugeChange
    OnStep = GaugeStep
  end
  object Panel1: TTestPanel
    Position = 1
    object Label1: TTestControl
      Caption = 'inside'
      Font.Color = clRed
    end
  end
end
