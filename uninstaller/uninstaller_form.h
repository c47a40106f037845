#pragma once

// TUninstaller: the uninstaller's only window, a fixed wizard of five pages that slide in from
// the right (1 welcome, 2 running processes, 3 progress, 4 success, 5 failure). The controls
// come from its form file; what follows what lives in TWizardFlow, which this window serves
// as its view.

#include "uninstaller/wizard_flow.h"

#include "kfx/animation/component.h"
#include "kfx/button.h"
#include "kfx/checkbox.h"
#include "kfx/forms.h"
#include "kfx/panel.h"
#include "kfx/progress.h"
#include "kfx/textbox.h"
#include "platform/core/timer.h"
#include "tav/visual/image.h"
#include "tav/visual/panels.h"

#include <memory>

namespace uninstaller {

class TUninstaller : public kfx::FXForm, private TWizardView {
    PLATFORM_CLASS(TUninstaller, kfx::FXForm)
public:
    explicit TUninstaller(platform::TComponent* AOwner);
    ~TUninstaller() override;
    static void DefineProperties(platform::TClassBuilder<TUninstaller>& c);

    // ---- Event handlers ------------------------------------------------------------------------
    void FormCreate(platform::TObject* Sender);
    void FormCloseQuery(platform::TObject* Sender, bool& CanClose);
    void NavClicker(platform::TObject* Sender);
    void Navigation_TerminateClick(platform::TObject* Sender);
    void UninstallTickTimer(platform::TObject* Sender);
    void PanelAnimateStart(platform::TObject* Sender);
    void PanelAnimateFinish(platform::TObject* Sender);

    TWizardFlow& Flow() { return *FFlow; }
    // The page with this Tag among Panels_Container's pages, or nullptr.
    tav::CPanel* Page(int Tag) const;

    // ---- Controls ------------------------------------------------------------------------------
    tav::CImage* Cover_Image = nullptr;
    tav::CImage* Welcome_Picture = nullptr;
    tav::CImage* Success_Picture = nullptr;
    kfx::FXPanel* Panels_Container = nullptr;
    kfx::FXButton* Navigation_Next = nullptr;
    kfx::FXButton* Navigation_Terminate = nullptr;
    kfx::FXTextBox* Program_Title = nullptr;
    kfx::FXTextBox* Process_Name = nullptr;
    kfx::FXPanel* Uninstall_Caption = nullptr;
    kfx::FXTextBox* Fail_Details = nullptr;
    kfx::FXCheckBox* Option_RemoveProgramData = nullptr;
    kfx::FXProgress* Uninstall_Progress = nullptr;
    platform::TTimer* UninstallTick = nullptr;
    kfx::FXIntAnim* PanelAnimate = nullptr;

private:
    // TWizardView
    void SetProcessName(const std::string& Name) override;
    bool RemoveDataChecked() const override;
    void SetRemoveDataChecked(bool Value) override;
    void SetRemoveDataVisible(bool Value) override;
    void SetNextButton(bool Visible, const std::string& Text) override;
    void SlideIn(int New, int Old) override;
    void SetProgress(int Value) override;
    bool WindowVisible() const override;
    void ShowFinishing() override;
    void SetProblems(const std::vector<std::string>& Lines) override;
    void CloseWindow() override;

    std::unique_ptr<TWizardFlow> FFlow;
    bool FInCloseQuery = false;
    std::string FCaptionFormat;
};

} // namespace uninstaller
