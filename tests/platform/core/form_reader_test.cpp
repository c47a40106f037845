/*
 * Checks reading forms from their text description. ReadForm and ReadFormFile fill a
 * TReaderTestForm and return Ok plus an Error of the form "file:line: message"; LoadForm and
 * LoadFormResource throw EReadError instead. ParseForm returns only the parsed tree, and form
 * resources are found by file name or by stem. The FormReader fixture registers the test colours
 * and records TTestGauge::Live, so ExpectNothingLeft can show that a failed read left no
 * component, field, child, reading or loading state, or extra live gauge behind. Each case builds
 * its own form and then takes the live count again, because the form itself is a TTestGauge.
 */
#include "platform/core/exceptions.h"
#include "platform/core/form_parser.h"
#include "platform/core/form_reader.h"
#include "platform/core/form_resources.h"

#include "test_classes.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;
using namespace core_test;

// Shared by the reading tests; liveBefore is the baseline that ExpectNothingLeft compares against.
class FormReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestColors();
        // This count applies only to tests that create no form of their own; the others take the
        // count again after creating theirs.
        liveBefore = TTestGauge::Live;
    }
    // Nothing the reader made may survive a failed read.
    void ExpectNothingLeft(const TReaderTestForm& form)
    {
        // Each check covers one trace a half-finished read could leave: owned components, the
        // form's fields, parent links, state flags and live gauges.
        EXPECT_EQ(form.ComponentCount(), 0);
        EXPECT_EQ(form.Gauge1, nullptr);
        EXPECT_EQ(form.Panel1, nullptr);
        EXPECT_EQ(form.Label1, nullptr);
        EXPECT_TRUE(form.Children.empty());
        EXPECT_FALSE(form.HasState(csReading));
        EXPECT_FALSE(form.HasState(csLoading));
        EXPECT_EQ(TTestGauge::Live, liveBefore);
    }
    int liveBefore = 0;
};

TEST_F(FormReader, ReadsTheEmbeddedFormCompletely)
{
    TComponentPtr<TReaderTestForm> form(new TReaderTestForm(nullptr));
    // Taken after the form exists, so the +3 below counts only the components read from the
    // resource.
    liveBefore = TTestGauge::Live;
    LoadFormResource(form.get()); // TReaderTestForm -> ReaderTestForm.dfm

    EXPECT_EQ(form->Name(), "ReaderTestForm");
    EXPECT_EQ(form->Caption, "Reader 'test' form");
    EXPECT_EQ(form->GetPosition(), -12);
    EXPECT_EQ(form->Color, std::int32_t(0xFF00000F));
    EXPECT_EQ(form->GetFont()->Size, 11);
    EXPECT_EQ(form->GetFont()->Style, (TFontStyles{fsBold, fsItalic}));

    ASSERT_NE(form->Gauge1, nullptr);
    ASSERT_NE(form->Panel1, nullptr);
    ASSERT_NE(form->Label1, nullptr);
    // The three new ones are Gauge1, Panel1 and Label1.
    EXPECT_EQ(TTestGauge::Live, liveBefore + 3);
    TTestGauge& g = *form->Gauge1;
    EXPECT_EQ(g.GetPosition(), 127);
    EXPECT_DOUBLE_EQ(g.Ratio, 0.75);
    EXPECT_FALSE(g.Smooth);
    EXPECT_EQ(g.Big, std::int64_t(1) << 40);
    EXPECT_EQ(g.Kind, TGaugeKind::Needle);
    EXPECT_EQ(g.State, cicGrayed);
    EXPECT_TRUE(g.Styles.Empty());
    EXPECT_EQ(g.Caption, "first line\r\nsecond line \xE2\x98\xBA");
    EXPECT_EQ(g.GetMargins()->Left, 0);
    EXPECT_EQ(g.Data, (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D, 0xFF, 0x00}));
    EXPECT_EQ(g.Lines, (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_EQ(g.Columns.Count(), 2);
    EXPECT_EQ(g.Columns[0]->Caption, "Name");
    EXPECT_EQ(g.Columns[0]->Width, 120);
    EXPECT_EQ(g.Columns[1]->Caption, "Size");
    EXPECT_EQ(g.Columns[1]->Width, 50);
    // Buddy names Label1, which comes later in the file, so references are resolved once all
    // components exist.
    EXPECT_EQ(g.GetBuddy(), form->Label1); // a reference to a component read later

    // Parents: the gauge is not a control; the label sits on the panel, the panel on the form.
    EXPECT_EQ(form->Panel1->Parent, form.get());
    // Label1 is owned by the form but parented on the panel, so owner and parent are set
    // separately.
    EXPECT_EQ(form->Label1->Parent, form->Panel1);
    EXPECT_EQ(form->Label1->Owner(), form.get());
    EXPECT_EQ(form->Label1->GetFont()->Color, 0x0000FF);

    // Events call the form's handlers.
    ASSERT_TRUE(form->OnChange && g.OnChange && g.OnStep);
    // Calling the events directly shows that each one is bound to the form handler named in the
    // file; the log keeps the call order.
    form->OnChange(form.get());
    g.OnChange(&g);
    g.OnStep(&g, 3);
    EXPECT_EQ(form->Log, "form;Gauge1;step3;");

    // Properties were set while reading; Loaded ran once each, after reading.
    for (TTestGauge* c : {static_cast<TTestGauge*>(form.get()), form->Gauge1,
                          static_cast<TTestGauge*>(form->Panel1)}) {
        SCOPED_TRACE(c->Name());
        // ReadingDuringSet shows setters ran while csReading was on, and ReadingDuringLoaded being
        // false shows Loaded ran after it was cleared.
        EXPECT_TRUE(c->ReadingDuringSet);
        EXPECT_EQ(c->LoadedCalls, 1);
        EXPECT_FALSE(c->ReadingDuringLoaded);
        EXPECT_FALSE(c->HasState(csLoading));
        EXPECT_FALSE(c->HasState(csReading));
    }
}

TEST_F(FormReader, BadFilesAreRefusedWithFileLineAndNothingLeftBehind)
{
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    } cases[] = {
        {"unknown class",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n  end\n"
         "  object X: TNoSuchClass\n  end\nend\n",
         "bad.dfm:4: class TNoSuchClass not found"},
        {"unknown property",
         "object F: TReaderTestForm\n  object Panel1: TTestPanel\n    object Label1: TTestControl\n"
         "      Captoin = 'x'\n    end\n  end\nend\n",
         "bad.dfm:4: Property Captoin does not exist in TTestControl"},
        {"unknown sub-property",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n    Font.Sise = 3\n  end\nend\n",
         "bad.dfm:3: Property Sise does not exist in TTestFont"},
        {"wrong kind",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n    Position = 'ten'\n  "
         "end\nend\n",
         "bad.dfm:3: Invalid value 'ten' for property Position (integer expected)"},
        {"bad enum name",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n\n    Kind = Donut\n  end\nend\n",
         "bad.dfm:4: Invalid value Donut for property Kind (not a value of TGaugeKind)"},
        {"bad set element",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n    Styles = [fsBold, fsWide]\n"
         "  end\nend\n",
         "bad.dfm:3: Invalid value ("},
        {"syntax error",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n    Position 5\n  end\nend\n",
         "bad.dfm:3: '=' expected but number found"},
        {"missing end",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n    Position = 5\n",
         "bad.dfm:4: 'end' expected for object starting on line 2"},
        {"unterminated string", "object F: TReaderTestForm\n  Caption = 'abc\nend\n",
         "bad.dfm:2: unterminated string"},
        {"odd binary", "object F: TReaderTestForm\n  Data = {\n    ABC}\nend\n",
         "bad.dfm:3: odd number of hex digits in binary value"},
        {"unknown handler",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n    OnChange = GaugeChanged\n"
         "  end\nend\n",
         "bad.dfm:3: handler GaugeChanged for OnChange not found in TReaderTestForm"},
        {"handler with other parameters",
         "object F: TReaderTestForm\n  OnChange = GaugeStep\nend\n",
         "bad.dfm:2: Invalid value <method> for property OnChange (handler GaugeStep does not fit"},
        {"unknown reference",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n    Buddy = Gauge9\n  end\nend\n",
         "bad.dfm:3: component Gauge9 for Buddy not found"},
        {"duplicate name",
         "object F: TReaderTestForm\n  object Gauge1: TTestGauge\n  end\n"
         "  object gauge1: TTestGauge\n  end\nend\n",
         "bad.dfm:4: a component named gauge1 already exists"},
        {"control on a non-container",
         "object F: TReaderTestForm\n  object Label1: TTestControl\n"
         "    object Gauge1: TTestControl\n    end\n  end\nend\n",
         "bad.dfm:3: Gauge1 (TTestControl) cannot be placed on Label1 (TTestControl)"},
        {"field of another class",
         "object F: TReaderTestForm\n  object Panel1: TTestGauge\n  end\nend\n",
         "bad.dfm:2: field Panel1 of TReaderTestForm is a TTestPanel, not a TTestGauge"},
        {"not a component class",
         "object F: TReaderTestForm\n  object Font1: TTestFont\n  end\nend\n",
         "bad.dfm:2: class TTestFont is not a component that can be created"},
        {"wrong form class", "object F: TTestFont\nend\n",
         "bad.dfm:1: the form is a TReaderTestForm, not a TTestFont"},
        {"collection on a plain property",
         "object F: TReaderTestForm\n  Font = <\n  item\n  end>\nend\n",
         "bad.dfm:2: property Font is not a collection"},
        {"bad collection item",
         "object F: TReaderTestForm\n  Columns = <\n    item\n      Width = 'x'\n    end>\nend\n",
         "bad.dfm:4: Invalid value 'x' for property Width"},
        {"trailing text", "object F: TReaderTestForm\nend\nend\n",
         "bad.dfm:3: end of file expected but 'end' found"},
        {"empty file", "", "bad.dfm:1: 'object' expected but end of file found"},
    };
    // Each case gets a new form and a new count, so a leak in one case cannot hide in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TComponentPtr<TReaderTestForm> form(new TReaderTestForm(nullptr));
        liveBefore = TTestGauge::Live;
        TFormReadResult result = ReadForm(form.get(), c.text, "bad.dfm");
        EXPECT_FALSE(result.Ok);
        // Only the start is compared, which pins the file, the line and the main text while
        // leaving room for further detail.
        EXPECT_EQ(result.Error.substr(0, std::string(c.error).size()), c.error)
            << "full message: " << result.Error;
        ExpectNothingLeft(*form);
    }
}

TEST_F(FormReader, EveryTruncationOfAGoodFileFailsCleanly)
{
    // The good text comes from the embedded resource, the same one ReadsTheEmbeddedFormCompletely
    // loads.
    const std::string* text = FindFormResource("ReaderTestForm");
    ASSERT_NE(text, nullptr);
    // The last cut that still parses is the full file without its trailing newline.
    for (std::size_t cut = 0; cut + 1 < text->size(); ++cut) {
        TComponentPtr<TReaderTestForm> form(new TReaderTestForm(nullptr));
        liveBefore = TTestGauge::Live;
        // Every prefix from empty up to two characters short of the full text is read; each must
        // fail, name cut.dfm and leave nothing behind.
        TFormReadResult result = ReadForm(form.get(), text->substr(0, cut), "cut.dfm");
        ASSERT_FALSE(result.Ok) << "cut " << cut;
        ASSERT_EQ(result.Error.rfind("cut.dfm:", 0), 0u) << result.Error;
        ExpectNothingLeft(*form);
        // The test stops at the first bad cut and reports it by its cut value, so one fault does
        // not repeat for hundreds of cuts.
        if (HasFailure()) {
            ADD_FAILURE() << "at cut " << cut << ": " << result.Error;
            return;
        }
    }
}

TEST_F(FormReader, LoadFormRaisesEReadErrorWithTheMessage)
{
    TComponentPtr<TReaderTestForm> form(new TReaderTestForm(nullptr));
    try {
        LoadForm(form.get(), "object F: TReaderTestForm\n  Position = True\nend\n", "x.dfm");
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("x.dfm:2: ", 0), 0u) << e.what();
    }
    // A resource that does not exist also raises EReadError.
    EXPECT_THROW(LoadFormResource(form.get(), "NoSuchForm"), EReadError);
}

TEST_F(FormReader, ReadsFilesFromDiskAndReportsUnreadableOnes)
{
    TComponentPtr<TReaderTestForm> form(new TReaderTestForm(nullptr));
    // Reads the same form from the data folder on disk, so file reading is tested apart from the
    // embedded copy.
    auto path = test_support::SourceRoot() / "tests/data/forms/ReaderTestForm.dfm";
    TFormReadResult ok = ReadFormFile(form.get(), path.string());
    // The error text is printed on failure because it carries the file and line.
    ASSERT_TRUE(ok.Ok) << ok.Error;
    EXPECT_NE(form->Label1, nullptr);

    TComponentPtr<TReaderTestForm> other(new TReaderTestForm(nullptr));
    TFormReadResult missing = ReadFormFile(other.get(), "/nonexistent/Missing.dfm");
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Error, "/nonexistent/Missing.dfm:1: cannot open the file");
}

TEST(FormParser, ValueSyntax)
{
    // Covers $ hex, negative numbers, exponents, doubled quotes, # character codes in decimal and
    // hex, + joining strings across lines with a // comment, lists in parentheses, binary in
    // braces, collections in angle brackets and dotted names.
    const char* text = "object A: TX\n"
                       "  I = -$10\n"
                       "  F = -1.5E2\n"
                       "  S = 'a''b'#65#$42 + // pieces on several lines\n"
                       "      'c'\n"
                       "  E = ''\n"
                       "  Q = #55357#56832\n"
                       "  L = (\n    1\n    'x')\n"
                       "  B = {}\n"
                       "  C = <>\n"
                       "  N = Some.Dotted\n"
                       "end";
    TFormParseResult r = ParseForm(text, "t.dfm");
    // The error is printed on failure because it holds the position of the first problem.
    ASSERT_TRUE(r.Ok) << r.Error;
    const auto& p = r.Root.Properties;
    ASSERT_EQ(p.size(), 9u);
    // -$10 is minus hex 10, which is -16.
    EXPECT_EQ(p[0].Value.Int, -16);
    EXPECT_DOUBLE_EQ(p[1].Value.Float, -150.0);
    // 'a''b' gives a'b, #65 gives A and #$42 gives B, and then + 'c' appends c.
    EXPECT_EQ(p[2].Value.Text, "a'bABc");
    EXPECT_EQ(p[3].Value.ValueKind, TFormValue::Kind::String);
    EXPECT_EQ(p[3].Value.Text, "");
    EXPECT_EQ(p[4].Value.Text, "\xF0\x9F\x98\x80"); // a UTF-16 surrogate pair
    EXPECT_EQ(p[5].Value.Items.size(), 2u);
    EXPECT_EQ(p[5].Line, 8);
    EXPECT_TRUE(p[6].Value.Bytes.empty());
    EXPECT_TRUE(p[7].Value.CollItems.empty());
    EXPECT_EQ(p[8].Value.Text, "Some.Dotted");
    EXPECT_EQ(p[8].Line, 13);

    // Deep nesting is refused, not a stack overflow.
    std::string deep = "object A: TX\n  L = ";
    // One hundred thousand open brackets must end in an error message, so the parser limits its
    // nesting depth.
    for (int i = 0; i < 100000; ++i)
        deep += '(';
    TFormParseResult d = ParseForm(deep, "deep.dfm");
    EXPECT_FALSE(d.Ok);
    EXPECT_NE(d.Error.find("nesting too deep"), std::string::npos);
}

TEST(FormResources, FoundByFileNameOrStemIgnoringCase)
{
    ASSERT_NE(FindFormResource("ReaderTestForm"), nullptr);
    // The lookup ignores case and an added .dfm, and FormResourceFileName returns the registered
    // spelling.
    EXPECT_EQ(FindFormResource("readertestform.DFM"), FindFormResource("ReaderTestForm"));
    EXPECT_EQ(FormResourceFileName("readertestform"), "ReaderTestForm.dfm");
    EXPECT_EQ(FindFormResource("Missing"), nullptr);
    // Although it is registered under a folder path, the resource is found by its stem and by its
    // file name.
    RegisterFormResource("sub/dir/Other.dfm", "object X: TY\nend\n");
    ASSERT_NE(FindFormResource("other"), nullptr);
    EXPECT_EQ(*FindFormResource("Other.dfm"), "object X: TY\nend\n");
}

} // namespace
