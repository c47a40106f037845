#pragma once

// FXPanel: a themed container on the platform's panel, with an optional vertical accent bar.
// Its theme update reaches every fluent child.

#include <memory>

#include "kfx/colors.h"
#include "kfx/linker.h"
#include "kfx/types.h"
#include "platform/ui/std_controls.h"

namespace kfx {

// Relays the application's own messages (1536 to 2036) to its children after handling them:
// the platform's windowed controls do that already, once per child, so nothing is added here.
class FXPanelBase : public platform::TPanel {
    PLATFORM_CLASS(FXPanelBase, platform::TPanel)
public:
    explicit FXPanelBase(platform::TComponent* owner) : platform::TPanel(owner) {}
};

class FXPanel : public FXPanelBase, public FXControl {
    PLATFORM_CLASS(FXPanel, FXPanelBase)
public:
    explicit FXPanel(platform::TComponent* owner);
    static void DefineProperties(platform::TClassBuilder<FXPanel>& c);

    // ---- FXControl -------------------------------------------------------------------------
    bool IsContainer() override { return true; }
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override;

    // ---- Properties ------------------------------------------------------------------------
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* v) { FCustomColors->Assign(v); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor v);
    bool AccentLine() const { return FAccentLine; }
    void SetAccentLine(bool v);
    int AccentLineWidth() const { return FLineWidth; }
    void SetAccentLineWidth(int v);
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    virtual void DrawAccentLine();
    void Paint() override;
    // A panel placed at run time takes its theme colours at once.
    void SetParent(platform::TWinControl* parent) override;

protected:
    void Loaded() override;
    void BoundsChanged(bool resized) override;

private:
    void UpdateColors();

    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    bool FAccentLine = false;
    int FLineWidth = 8;
};

} // namespace kfx
