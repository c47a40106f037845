#pragma once

// The standard controls the programs are built from: panels, paint boxes, labels, pictures, a
// plain push button (for the framework's own message boxes), and the title-bar panel that the
// custom title bar targets.

#include <memory>
#include <string>

#include "platform/gfx/picture.h"
#include "platform/ui/controls.h"
#include "platform/ui/streamed_graphics.h"

namespace platform {

// The three states of a check box.
enum TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };
PLATFORM_ENUM(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")

class TCustomPanel : public TCustomControl {
    PLATFORM_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* owner);
    static void DefineProperties(TClassBuilder<TCustomPanel>& c);

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut v);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut v);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind v);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment v);
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool v) { FFullRepaint = v; }

    void Paint() override;

private:
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    TBevelKind FBevelKind = bkNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    bool FShowCaption = true;
    TAlignment FAlignment = taCenter;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
    PLATFORM_CLASS(TPanel, TCustomPanel)
public:
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// The panel a form's custom title bar points at (its client area). While it is the bar's
// control, the bar is on, and the window system draws no buttons (SystemButtons off), it paints
// the bar in the bar's colours (SystemColors off) with the caption and the minimise, maximise
// and close buttons the form's border asks for, and runs those buttons. A zero-height panel
// paints nothing.
class TTitleBarPanel : public TCustomControl {
    PLATFORM_CLASS(TTitleBarPanel, TCustomControl)
public:
    enum TCaptionButton : std::uint8_t { cbNone, cbMinimize, cbMaximize, cbClose };

    explicit TTitleBarPanel(TComponent* owner);
    ~TTitleBarPanel() override;
    void PaintBackground() override {}
    void Paint() override;

    // Whether the panel paints the bar now.
    bool PaintsTitleBar() const;
    // The caption button under the point (client coordinates), cbNone elsewhere.
    TCaptionButton CaptionButtonAt(TPoint p) const;
    // Where the button lies; empty when the form has no such button.
    TRect CaptionButtonRect(TCaptionButton button) const;
    TCaptionButton HotButton() const { return FHot; }
    TCaptionButton PressedButton() const { return FPressed; }
    static constexpr int kCaptionButtonWidth = 46;

    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;

protected:
    // Room the panel keeps at its right edge for the caption buttons.
    int CaptionButtonsWidth() const;
    void PaintCaptionButton(TCanvas& c, TCaptionButton button);

private:
    void SetHot(TCaptionButton button);
    TCaptionButton FHot = cbNone;
    TCaptionButton FPressed = cbNone;
};

class TPaintBox : public TGraphicControl {
    PLATFORM_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* owner);
    static void DefineProperties(TClassBuilder<TPaintBox>& c);
    TNotifyEvent OnPaint;
    void Paint() override;
};

class TLabel : public TGraphicControl {
    PLATFORM_CLASS(TLabel, TGraphicControl)
public:
    explicit TLabel(TComponent* owner);
    static void DefineProperties(TClassBuilder<TLabel>& c);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool v);

    void Paint() override;
    void PaintBackground() override;

protected:
    bool CanAutoSize(int& width, int& height) override;
    void FontChanged() override;

private:
    unsigned DrawTextFlags() const;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
};

class TImage : public TGraphicControl {
    PLATFORM_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    static void DefineProperties(TClassBuilder<TImage>& c);

    TStreamedPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TStreamedPicture* v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool v);
    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);

    void Paint() override;

protected:
    bool CanAutoSize(int& width, int& height) override;

private:
    TRect DestRect() const;
    std::unique_ptr<TStreamedPicture> FPicture;
    bool FStretch = false;
    bool FProportional = false;
    bool FCenter = false;
    bool FTransparent = false;
};

// A plain push button for the framework's own dialogs.
class TButton : public TCustomControl {
    PLATFORM_CLASS(TButton, TCustomControl)
public:
    explicit TButton(TComponent* owner);
    static void DefineProperties(TClassBuilder<TButton>& c);

    bool Default() const { return FDefault; }
    void SetDefault(bool v) { FDefault = v; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool v) { FCancel = v; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int v) { FModalResult = v; }

    void Click() override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;

protected:
    void WndProc(TMessage& message) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
    bool FDown = false;
};

} // namespace platform
