/*
 * Declares a themed text control whose text, its alignment on each axis, wrapping, ellipsis,
 * accelerator display, inner margin and auto-size switch are properties read through getters and
 * set through setters. The colours it paints with live in an owned set that backs Background() and
 * DrawColors(), beside an owned set of user colours reached through CustomColors(). TextRect()
 * exposes the text's area, which UpdateRects and the size and padding notifications keep current.
 * FXTextBox adds only property registration on top of FXCustomTextBox.
 */
#pragma once

// FXTextBox: a themed label that wraps, aligns, trims and can size itself to its text.

#include <memory>
#include <string>

#include "kfx/colors.h"
#include "kfx/controls.h"
#include "kfx/graphics.h"
#include "kfx/types.h"

namespace kfx {

class FXCustomTextBox : public FXWindowsControl {
    PLATFORM_CLASS(FXCustomTextBox, FXWindowsControl)
public:
    explicit FXCustomTextBox(platform::TComponent* owner);

    // ---- FXControl -------------------------------------------------------------------------
    void UpdateTheme(bool UpdateChildren) override;
    // Reports the resolved draw colours' background, so a parent or child asking for this
    // control's colour gets the one it actually paints with.
    TColor Background() override { return FDrawColors->BackGround(); }

    // ---- Properties ------------------------------------------------------------------------
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    // Assigns into the owned set and does not take ownership of the pointer, so CustomColors()
    // keeps returning the same owned object.
    void SetCustomColors(FXColorSets* v) { FCustomColors->Assign(v); }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v);
    FXLayout LayoutHorizontal() const { return FHorzLayout; }
    void SetLayoutHorizontal(FXLayout v);
    FXLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout v);
    bool AutoSize() const { return FAutoSize; }
    // Overrides the base setter, so a caller holding the base type still reaches this control's
    // auto-size handling.
    void SetAutoSize(bool v) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool Elipsis() const { return FElipsis; }
    void SetElipsis(bool v);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool v);
    int InnerMargin() const { return FInnerMargin; }
    // Only stores the value; nothing on this line recomputes the text rect, the size or the
    // picture.
    void SetInnerMargin(int v) { FInnerMargin = v; }

    // ---- Operations ------------------------------------------------------------------------
    // Width and height become the text's plus the padding on both sides (and the inner margin).
    void UpdateAutoSize();
    FXTextFlags TextFlags() const;
    platform::TRect TextRect() const { return FTextRect; }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    void UpdateRects() override;
    void PaintBuffer() override;
    void AfterWindowCreated() override;
    void FontUpdate() override;

protected:
    void Loaded() override;
    void BoundsChanged(bool resized) override;
    void PaddingChanged(platform::TObject* Sender) override;

private:
    void UpdateColors();

    // The area the text is drawn in, exposed by TextRect().
    platform::TRect FTextRect;
    std::unique_ptr<FXColorSets> FCustomColors;
    // Owned here; DrawColors() dereferences it, so it must exist for the control's whole life.
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    // A new box shows this text until SetText replaces it.
    std::string FText = "Hello World";
    // By default the text is centred vertically and starts at the leading edge horizontally.
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorzLayout = FXLayout::Beginning;
    int FInnerMargin = 0;
    // Auto-size is on by default, so a new box follows its text's size.
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FShowAccelChar = false;
    bool FElipsis = false;
    platform::TPoint FDrawOffset{0, 0};
    bool FSizing = false;
};

class FXTextBox : public FXCustomTextBox {
    PLATFORM_CLASS(FXTextBox, FXCustomTextBox)
public:
    explicit FXTextBox(platform::TComponent* owner) : FXCustomTextBox(owner) {}
    // Registers FXTextBox's published properties with the class builder.
    static void DefineProperties(platform::TClassBuilder<FXTextBox>& c);
};

} // namespace kfx
