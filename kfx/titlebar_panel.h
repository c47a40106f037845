#pragma once

// FXTitleBarPanel: the client area of a fluent form's custom title bar. It resolves its colours
// from the theme like every fluent control, passes theme changes and the framework's relayed
// notifications on to the controls placed on it, and paints the bar (background, caption and
// caption buttons in the bar's colours, which the form sets with ApplyTitleBarColors). The
// framework's relayed notifications reach its children through the platform's relay.

#include <memory>

#include "kfx/colors.h"
#include "kfx/linker.h"
#include "platform/core/collection.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

namespace kfx {

// An extra button of the title bar (streamed in CustomButtons; none of our windows has one).
class FXTitleBarButton : public platform::TCollectionItem {
    PLATFORM_CLASS(FXTitleBarButton, platform::TCollectionItem)
public:
    using platform::TCollectionItem::TCollectionItem;
    static void DefineProperties(platform::TClassBuilder<FXTitleBarButton>& c);

    std::string Caption;
    std::string Hint;
    int Width = 46;
    bool Enabled = true;
    bool Visible = true;
    platform::TNotifyEvent OnClick;
};

class FXTitleBarPanel : public platform::TTitleBarPanel, public FXControl {
    PLATFORM_CLASS(FXTitleBarPanel, platform::TTitleBarPanel)
public:
    explicit FXTitleBarPanel(platform::TComponent* owner);
    ~FXTitleBarPanel() override;
    static void DefineProperties(platform::TClassBuilder<FXTitleBarPanel>& c);

    // ---- FXControl ------------------------------------------------------------------------
    bool IsContainer() override { return true; }
    // Resolves the colours, recomputes DrawRect, repaints; with UpdateChildren the fluent
    // controls placed on the panel follow.
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return FDrawColors->BackGround(); }

    // ---- Properties -----------------------------------------------------------------------
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* v) { FCustomColors->Assign(v); }
    FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }
    platform::TCollectionOf<FXTitleBarButton>* CustomButtons() const
    {
        return FCustomButtons.get();
    }
    void SetCustomButtons(platform::TCollectionOf<FXTitleBarButton>* v)
    {
        FCustomButtons->Assign(v);
    }

    platform::TRect DrawRect;
    // Raised after the bar is painted, with the panel's canvas.
    platform::TNotifyEvent OnPaint;

    void Paint() override;

protected:
    void Loaded() override;
    void BoundsChanged(bool resized) override;
    void EnabledChanged() override;

private:
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<platform::TCollectionOf<FXTitleBarButton>> FCustomButtons;
};

// Paints a form's custom title bar in one background and one foreground: hover and pressed
// buttons and the inactive text are lighter or darker shades of them.
void ApplyTitleBarColors(platform::TCustomForm* Form, TColor Background, TColor Foreground);

} // namespace kfx
