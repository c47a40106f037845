#pragma once

// The hint window: a small popup window that shows a control's Hint near the pointer. The
// application makes one of the kind set by TApplication::SetHintWindowClass when a hint is
// due, sizes it with CalcHintRect and shows it with ActivateHint.

#include <string>

#include "platform/ui/forms.h"

namespace platform {

class THintWindow : public TCustomForm {
    PLATFORM_CLASS(THintWindow, TCustomForm)
public:
    explicit THintWindow(TComponent* AOwner);

    // The size the hint needs, at most MaxWidth wide, with the top-left at (0, 0).
    virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData);
    // Shows the hint in Rect (screen pixels) without taking the focus.
    virtual void ActivateHint(TRect Rect, const std::string& AHint);
    void ReleaseHandle() { Hide(); }

    void Paint() override;

protected:
    // Text padding inside the frame.
    static constexpr int kPaddingX = 4;
    static constexpr int kPaddingY = 2;
};

} // namespace platform
