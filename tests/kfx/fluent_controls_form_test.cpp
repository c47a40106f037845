/*
 * Loads a form file describing a panel, a button, a check box, a progress bar, a text box and an
 * icon view, then checks that each control holds the values stored for it. Enumerated values,
 * nested properties such as Image.SelectSegoe and Font.Height, and numbered characters are all
 * read. A few checks look at values derived after loading, such as resolved colours, the progress
 * bar's filled height and the icon's rectangle.
 */
#include <gtest/gtest.h>

#include "kfx/button.h"
#include "kfx/checkbox.h"
#include "kfx/iconview.h"
#include "kfx/panel.h"
#include "kfx/progress.h"
#include "kfx/textbox.h"
#include "platform/core/form_reader.h"
#include "tests/kfx/fluent_host.h"

using namespace platform;
using namespace kfx;
using namespace fluent_test;

namespace {

// The controls as a window's form file describes them, with the spellings it stores.
const char* const ControlsForm = R"(object ControlsForm: TForm
  Left = 0
  Top = 0
  ClientWidth = 600
  ClientHeight = 400
  object Page: FXPanel
    Left = 0
    Top = 0
    Width = 600
    Height = 400
    BackgroundColor = Content
    AccentLine = True
    AccentLineWidth = 6
    object Next: FXButton
      Left = 440
      Top = 340
      Width = 140
      Height = 35
      Font.Height = -16
      Text = 'Uninstall'
      ButtonKind = Accent
      ImageScale = 1.5
      Image.Enabled = True
      Image.SelectSegoe = #57601
      StateText = 'Success'
      StateImage.Enabled = True
      StateImage.SelectSegoe = #59198
      StateDuration = 2000
      AutoStateToggle = True
      ModalResult = 1
      Detail = Underline
      LineWidth = 2.5
      RepeatWhenPressed = True
    end
    object KeepData: FXCheckBox
      Left = 20
      Top = 200
      Width = 300
      Height = 30
      Text = 'Remove leftover program data'
      State = Checked
      AllowGrayed = True
      TextSpacing = 8
      Layout = Right
      AnimationEnabled = False
      AutomaticCursorPointer = False
      IconFont.Size = 14
    end
    object Bar: FXProgress
      Left = 20
      Top = 250
      Width = 400
      Height = 20
      Value = 42
      ProgressKind = Paused
      ProgressHeight = 6
      Animations = False
    end
    object Explain: FXTextBox
      Left = 20
      Top = 20
      Width = 400
      Height = 100
      Text = 'A long explanation that wraps.'
      AutoSize = False
      WordWrap = True
      LayoutVertical = Beginning
      Elipsis = True
      InnerMargin = 3
    end
    object Picture: FXIconView
      Left = 460
      Top = 20
      Width = 45
      Height = 34
      Image.SelectSegoe = #62041
      Scale = 0.5
      LayoutHorizontal = Ending
    end
  end
end
)";

class FluentFormFileTest : public FluentHost {};

template <class T> T* Find(TForm* form, const char* name)
{
    auto* c = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

TEST_F(FluentFormFileTest, ControlsReadTheirPropertiesFromAFormFile)
{
    auto* window = new TForm(Application().Root());
    LoadForm(window, ControlsForm, "controls.dfm");
    auto* page = Find<FXPanel>(window, "Page");
    auto* next = Find<FXButton>(window, "Next");
    auto* keep = Find<FXCheckBox>(window, "KeepData");
    auto* bar = Find<FXProgress>(window, "Bar");
    auto* explain = Find<FXTextBox>(window, "Explain");
    auto* picture = Find<FXIconView>(window, "Picture");
    ASSERT_TRUE(page && next && keep && bar && explain && picture);

    EXPECT_EQ(page->BackgroundColor(), FXBackgroundColor::Content);
    EXPECT_TRUE(page->AccentLine());
    EXPECT_EQ(page->AccentLineWidth(), 6);
    // Setting BackgroundColor to Content leaves the panel's Color at this value once loading is
    // done.
    EXPECT_EQ(page->Color(), 0xFBFBFBu);

    EXPECT_EQ(next->Text(), "Uninstall");
    EXPECT_EQ(next->ButtonKind(), FXButtonKind::Accent);
    EXPECT_DOUBLE_EQ(next->ImageScale(), 1.5);
    EXPECT_TRUE(next->Image()->Enabled());
    // The numbered character in the file is read back as a UTF-8 string.
    EXPECT_EQ(next->Image()->SelectSegoe(), "\xEE\x84\x81"); // U+E101
    EXPECT_EQ(next->StateImage()->SelectSegoe(), "\xEE\x9C\xBE");
    EXPECT_EQ(next->StateDuration(), 2000);
    EXPECT_TRUE(next->AutoStateToggle());
    EXPECT_EQ(next->ModalResult(), mrOk);
    EXPECT_EQ(next->Detail(), FXDetailType::Underline);
    EXPECT_DOUBLE_EQ(next->LineWidth(), 2.5);
    EXPECT_TRUE(next->RepeatWhenPressed());
    EXPECT_EQ(next->TextFont()->Height(), -16);
    // The accent colour is in place once loading is done, without any paint first.
    EXPECT_EQ(next->ButtonColors().Color(0), kAccent); // colours resolved once loaded

    EXPECT_EQ(keep->State(), FXCheckBoxState::Checked);
    // Read from the file, the state is already complete, at 100, with no transition running.
    EXPECT_EQ(keep->AnimationStatus(), 100); // read from the file: no animation
    EXPECT_TRUE(keep->AllowGrayed());
    EXPECT_EQ(keep->TextSpacing(), 8);
    EXPECT_EQ(keep->Layout(), FXDrawLayout::Right);
    EXPECT_EQ(keep->IconFont()->Size(), 14);

    EXPECT_FLOAT_EQ(bar->Value(), 42);
    EXPECT_FALSE(bar->Gliding());
    EXPECT_EQ(bar->ProgressKind(), FXProgressKind::Paused);
    // The filled part is exactly ProgressHeight tall, not the control's 20.
    EXPECT_EQ(bar->FilledRect().Height(), 6);

    EXPECT_EQ(explain->Width(), 400); // AutoSize off: the stored size holds
    EXPECT_TRUE(explain->WordWrap());
    EXPECT_TRUE(explain->Elipsis());
    EXPECT_EQ(explain->InnerMargin(), 3);

    EXPECT_EQ(picture->Image()->SelectSegoe(), "\xEF\x89\x99"); // U+F259
    // A 17-pixel square flush with the right edge at 45, as LayoutHorizontal = Ending asks, and 8
    // down in a control 34 high.
    EXPECT_EQ(picture->IconRect(), Rect(45 - 17, 8, 45, 25));
    // Deleting the window also frees the controls it owns.
    delete window;
}
