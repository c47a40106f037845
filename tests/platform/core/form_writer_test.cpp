/*
 * Round-trip tests for the form writer. A form is filled by ReadForm from the reader's sample
 * text, written with WriteForm, read into a second form and written again, so the writer and
 * reader check each other. Further tests show what the writer leaves out: handlers set from code,
 * and references to components outside the form. WriteComponent and ReadComponent look up handler
 * names in a separate root component. The fixture registers the test colors before each test, so
 * color identifiers such as clBtnFace convert both ways.
 */
#include "platform/core/form_reader.h"
#include "platform/core/form_resources.h"
#include "platform/core/form_writer.h"

#include "test_classes.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;
using namespace core_test;

// The reader's own test form file, read into this test's form class.
std::string SampleForm()
{
    // A missing resource is recorded as a failure, and an empty string is used so the later read
    // fails with a message rather than dereferencing null.
    const std::string* text = FindFormResource("ReaderTestForm");
    EXPECT_NE(text, nullptr);
    std::string s = text ? *text : std::string();
    const std::size_t at = s.find("TReaderTestForm");
    if (at != std::string::npos)
        s.replace(at, 15, "TReaderTestForm");
    return s;
}

void ReadInto(TComponent* form, const std::string& text)
{
    // ASSERT_TRUE inside a void helper returns only from this helper, not from the calling test.
    // The message carries the reader's error and the whole text that failed.
    const TFormReadResult r = ReadForm(form, text, "written.dfm");
    ASSERT_TRUE(r.Ok) << r.Error << "\n" << text;
}

class FormWriter : public ::testing::Test {
protected:
    // Registers the color identifier tables before any read or write in a test needs them.
    void SetUp() override { RegisterTestColors(); }
};

} // namespace

TEST_F(FormWriter, WhatItWritesReadsBackToTheSameTreeAndHandlers)
{
    TComponentPtr<TReaderTestForm> first(new TReaderTestForm(nullptr));
    ReadInto(first.get(), SampleForm());
    const std::string written = WriteForm(first.get());

    TComponentPtr<TReaderTestForm> second(new TReaderTestForm(nullptr));
    ReadInto(second.get(), written);
    // Writing the reread form must give byte-identical text, so any drift in order, quoting or
    // formatting between writer and reader fails here.
    EXPECT_EQ(WriteForm(second.get()), written);

    TReaderTestForm& f = *second;
    EXPECT_EQ(f.Name(), "ReaderTestForm");
    EXPECT_EQ(f.Caption, "Reader 'test' form");
    EXPECT_EQ(f.GetPosition(), -12);
    // The int32 cast makes this compare against the signed stored value; the writer emits it as
    // the identifier clBtnFace (checked below).
    EXPECT_EQ(f.Color, std::int32_t(0xFF00000F));
    EXPECT_EQ(f.GetFont()->Style, (TFontStyles{fsBold, fsItalic}));
    ASSERT_TRUE(f.Gauge1 && f.Panel1 && f.Label1);
    const TTestGauge& g = *f.Gauge1;
    EXPECT_DOUBLE_EQ(g.Ratio, 0.75);
    EXPECT_FALSE(g.Smooth);
    // A value past 32 bits, to show 64-bit integers are written without truncation.
    EXPECT_EQ(g.Big, std::int64_t(1) << 40);
    EXPECT_EQ(g.Kind, TGaugeKind::Needle);
    // Embedded CR LF and non-ASCII bytes must survive the writer's quoting.
    EXPECT_EQ(g.Caption, "first line\r\nsecond line \xE2\x98\xBA");
    EXPECT_EQ(g.GetMargins()->Left, 0);
    // Includes 0xFF and 0x00, so binary data must not be treated as text.
    EXPECT_EQ(g.Data, (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D, 0xFF, 0x00}));
    EXPECT_EQ(g.Lines, (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_EQ(g.Columns.Count(), 2);
    EXPECT_EQ(g.Columns[0]->Width, 120);
    EXPECT_EQ(g.Columns[1]->Caption, "Size");
    // Buddy is written as a component name and resolved to the same form's Label1 on reading.
    EXPECT_EQ(g.GetBuddy(), f.Label1);
    EXPECT_EQ(f.Label1->Parent, f.Panel1);
    EXPECT_EQ(f.Panel1->Parent, &f);
    EXPECT_EQ(f.Label1->GetFont()->Color, 0x0000FF);

    // Handlers are rebound by name when read. Each call appends to the form's Log, and the
    // expected "form;Gauge1;step4;" shows every handler reached the form and OnStep passed its
    // argument.
    ASSERT_TRUE(f.OnChange && g.OnChange && g.OnStep);
    f.OnChange(&f);
    g.OnChange(f.Gauge1);
    g.OnStep(f.Gauge1, 4);
    EXPECT_EQ(f.Log, "form;Gauge1;step4;");

    // Defaults stay out; identifiers are written by name.
    EXPECT_EQ(written.find("Smooth = True"), std::string::npos) << written;
    // Tag is left at its default, so the writer leaves it out entirely.
    EXPECT_EQ(written.find("Tag ="), std::string::npos) << written;
    // A color that has an identifier is written by name, not as a number.
    EXPECT_NE(written.find("Color = clBtnFace"), std::string::npos) << written;
    EXPECT_NE(written.find("Kind = Needle"), std::string::npos) << written;
}

// Lambdas have no name in the form, and Stranger is not owned by the form, so neither can be named
// when the text is read back; both must be left out. The caption still has to round-trip.
TEST_F(FormWriter, LeavesOutWhatCannotBeNamedAgain)
{
    TComponentPtr<TReaderTestForm> form(new TReaderTestForm(nullptr));
    TComponentPtr<TTestGauge> stranger(new TTestGauge(nullptr));
    stranger->SetName("Stranger");
    auto* gauge = new TTestGauge(form.get());
    gauge->SetName("Gauge1");
    gauge->OnChange = [](TObject*) {}; // set from code
    gauge->OnStep = [](TObject*, int) {};
    gauge->SetBuddy(stranger.get());               // not the form's
    // The NUL is appended separately because a literal would end at it; it, the tab and the quote
    // test escaping.
    gauge->Caption = std::string("a\tb'c") + '\0'; // control characters
    const std::string written = WriteForm(form.get());
    EXPECT_EQ(written.find("OnChange"), std::string::npos) << written;
    EXPECT_EQ(written.find("Buddy"), std::string::npos) << written;

    TComponentPtr<TReaderTestForm> again(new TReaderTestForm(nullptr));
    ReadInto(again.get(), written);
    ASSERT_NE(again->Gauge1, nullptr);
    // std::string equality compares every byte, including the trailing NUL.
    EXPECT_EQ(again->Gauge1->Caption, gauge->Caption);
    EXPECT_FALSE(again->Gauge1->OnChange);
}

TEST_F(FormWriter, AComponentOnItsOwnNamesHandlersOfAnotherRoot)
{
    TComponentPtr<TReaderTestForm> form(new TReaderTestForm(nullptr));
    ReadInto(form.get(), SampleForm());
    const std::string text = WriteComponent(form->Gauge1, form.get());
    // rfind with start position 0 is a starts-with test: the text must open with the gauge's own
    // object header.
    EXPECT_EQ(text.rfind("object Gauge1: TTestGauge\n", 0), 0u) << text;
    EXPECT_NE(text.find("OnStep = GaugeStep"), std::string::npos) << text;

    TComponentPtr<TTestGauge> copy(new TTestGauge(nullptr));
    // The form is passed as the handler root, so OnStep = GaugeStep resolves to the form's method
    // even though the copy has no owner.
    const TFormReadResult r = ReadComponent(copy.get(), text, "gauge", form.get());
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_TRUE(copy->OnStep);
    copy->OnStep(copy.get(), 7);
    // The form's Log was empty after reading, so "step7;" shows the copy's handler called the
    // form's method with 7.
    EXPECT_EQ(form->Log, "step7;");
    EXPECT_EQ(copy->Data, form->Gauge1->Data);

    // The handler root is where names are looked up: the gauge alone has no GaugeStep.
    TComponentPtr<TTestGauge> alone(new TTestGauge(nullptr));
    // With the gauge itself as root the lookup fails, and the read reports the unresolved handler
    // instead of silently skipping it.
    const TFormReadResult refused = ReadComponent(alone.get(), text, "gauge", alone.get());
    EXPECT_FALSE(refused.Ok);
    EXPECT_NE(refused.Error.find("handler GaugeChange for OnChange not found"), std::string::npos)
        << refused.Error;
}
