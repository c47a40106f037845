/*
 * Builds the uninstaller's wizard window from its form file and acts as TWizardFlow's view. The
 * flow decides which page follows and when steps run, then calls back here to fill controls, slide
 * pages in and close the window. The constructor registers the control classes and loads the form,
 * which binds controls and handlers by the names in DefineProperties; only then does it create the
 * flow. Event handlers mostly forward to the flow, and FInCloseQuery marks a close already under
 * way.
 */
#include "uninstaller/uninstaller_form.h"

#include "uninstaller/main_unit.h"
#include "uninstaller/pictures.h"

#include "kfx/iconview.h"
#include "kfx/titlebar_panel.h"
#include "platform/core/form_reader.h"
#include "platform/gfx/png_image.h"
#include "platform/ui/display_scale.h"

namespace uninstaller {

namespace {

// "%S" of a designed text replaced by Value.
std::string FormatName(std::string Text, const std::string& Value)
{
    // Only the first "%S" is replaced, and a text without one comes back unchanged: "Remove %S"
    // with "Foo" gives "Remove Foo".
    const std::size_t at = Text.find("%S");
    if (at != std::string::npos)
        Text.replace(at, 2, Value);
    return Text;
}

void LoadPicture(tav::CImage* Image, std::string_view Png)
{
    // A picture control that the form file does not define stays null and gets no picture.
    if (!Image)
        return;
    auto png = std::make_unique<platform::TPngImage>();
    png->LoadFromMemory(reinterpret_cast<const std::uint8_t*>(Png.data()), Png.size(), "");
    Image->Picture()->SetGraphic(std::move(png));
}

} // namespace

PLATFORM_DEFINE_CLASS(TUninstaller)

TUninstaller::TUninstaller(platform::TComponent* AOwner) : FXForm(AOwner)
{
    // Named only in the form file.
    platform::RegisterClasses<kfx::FXIconView, kfx::FXTitleBarPanel, tav::CPanel, tav::CImage>();
    // This must come before the flow is made: it sets UninstallTick, and a null tick would make
    // the flow create a timer of its own.
    platform::LoadFormResource(this, "Uninstaller");
    TWizardView& view = *this;
    FFlow = std::make_unique<TWizardFlow>(view, TWizardWork::Real(), UninstallTick);
}

TUninstaller::~TUninstaller() = default;

void TUninstaller::DefineProperties(platform::TClassBuilder<TUninstaller>& c)
{
    // Each name must match the form file, which binds its controls and event handlers through
    // these entries.
    c.Field("Cover_Image", &TUninstaller::Cover_Image);
    c.Field("Welcome_Picture", &TUninstaller::Welcome_Picture);
    c.Field("Success_Picture", &TUninstaller::Success_Picture);
    c.Field("Panels_Container", &TUninstaller::Panels_Container);
    c.Field("Navigation_Next", &TUninstaller::Navigation_Next);
    c.Field("Navigation_Terminate", &TUninstaller::Navigation_Terminate);
    c.Field("Program_Title", &TUninstaller::Program_Title);
    c.Field("Process_Name", &TUninstaller::Process_Name);
    c.Field("Uninstall_Caption", &TUninstaller::Uninstall_Caption);
    c.Field("Fail_Details", &TUninstaller::Fail_Details);
    c.Field("Option_RemoveProgramData", &TUninstaller::Option_RemoveProgramData);
    c.Field("Uninstall_Progress", &TUninstaller::Uninstall_Progress);
    c.Field("UninstallTick", &TUninstaller::UninstallTick);
    c.Field("PanelAnimate", &TUninstaller::PanelAnimate);
    c.Method("FormCreate", &TUninstaller::FormCreate);
    c.Method("FormCloseQuery", &TUninstaller::FormCloseQuery);
    c.Method("NavClicker", &TUninstaller::NavClicker);
    c.Method("Navigation_TerminateClick", &TUninstaller::Navigation_TerminateClick);
    c.Method("UninstallTickTimer", &TUninstaller::UninstallTickTimer);
    c.Method("PanelAnimateStart", &TUninstaller::PanelAnimateStart);
    c.Method("PanelAnimateFinish", &TUninstaller::PanelAnimateFinish);
}

// ---- Event handlers ----------------------------------------------------------------------------

void TUninstaller::FormCreate(platform::TObject*)
{
    const std::string& name = State().AppOptions.AppName;
    // The designed caption, with its "%S", is kept before it is replaced, so that ShowFinishing
    // can format it again.
    FCaptionFormat = Caption();
    SetCaption(FormatName(Caption(), name));
    Program_Title->SetText(FormatName(Program_Title->Text(), name));
    const TWindowPictures pictures = WindowPictures(platform::DisplayScale());
    LoadPicture(Cover_Image, pictures.Cover);
    LoadPicture(Welcome_Picture, pictures.Welcome);
    LoadPicture(Success_Picture, pictures.Success);
    FFlow->FormCreate();
}

void TUninstaller::FormCloseQuery(platform::TObject*, bool& CanClose)
{
    // Marks a close already under way, so that CloseWindow called from the flow during the query
    // does not start another one.
    FInCloseQuery = true;
    FFlow->FormCloseQuery(CanClose);
    FInCloseQuery = false;
}

void TUninstaller::NavClicker(platform::TObject* Sender)
{
    const auto* control = dynamic_cast<platform::TComponent*>(Sender);
    // Only the control tagged 2 advances; other senders, and senders that are not components, do
    // nothing.
    if (control && control->Tag() == 2)
        FFlow->GoNext();
}

void TUninstaller::Navigation_TerminateClick(platform::TObject*) { FFlow->TerminateClick(); }

void TUninstaller::UninstallTickTimer(platform::TObject*) { FFlow->UninstallTickTimer(); }

void TUninstaller::PanelAnimateStart(platform::TObject*) { Navigation_Next->SetEnabled(false); }

void TUninstaller::PanelAnimateFinish(platform::TObject*)
{
    Navigation_Next->SetEnabled(true);
    // SlideIn left the previous page's number in the animation's Tag; tag 0 yields no page.
    if (tav::CPanel* old = Page(static_cast<int>(PanelAnimate->Tag())))
        old->Hide();
    // A window that opens on a later page ("-start") has the welcome page shown from its
    // design: only the page now current stays.
    for (int tag = 1; tag <= 5; ++tag)
        if (tav::CPanel* page = Page(tag); page && tag != State().CurrentPage)
            page->Hide();
}

tav::CPanel* TUninstaller::Page(int Tag) const
{
    if (Tag == 0)
        return nullptr;
    // Searches the container's children in order, skipping any that are not a CPanel; the first
    // match wins.
    for (int i = 0; i < Panels_Container->ControlCount(); ++i)
        if (auto* page = dynamic_cast<tav::CPanel*>(Panels_Container->Controls(i)))
            if (page->Tag() == Tag)
                return page;
    return nullptr;
}

// ---- The flow's view ---------------------------------------------------------------------------

void TUninstaller::SetProcessName(const std::string& Name) { Process_Name->SetText(Name); }

bool TUninstaller::RemoveDataChecked() const { return Option_RemoveProgramData->Checked(); }

void TUninstaller::SetRemoveDataChecked(bool Value) { Option_RemoveProgramData->SetChecked(Value); }

void TUninstaller::SetRemoveDataVisible(bool Value) { Option_RemoveProgramData->SetVisible(Value); }

void TUninstaller::SetNextButton(bool Visible, const std::string& Text)
{
    Navigation_Next->SetVisible(Visible);
    Navigation_Next->SetText(Text);
}

void TUninstaller::SlideIn(int New, int Old)
{
    tav::CPanel* page = Page(New);
    if (!page)
        return;
    // Just outside the container's right edge (which clips it), at full width, then in.
    const int width = Panels_Container->Width();
    // Brought to the front so that it covers the page it replaces. Its minimum width keeps it at
    // full width while a left margin of one container width pushes it past the right edge.
    page->BringToFront();
    page->Constraints()->SetMinWidth(width);
    page->Show();
    page->Margins()->SetLeft(width);
    // The old page's number rides on the animation's Tag until PanelAnimateFinish hides that page.
    PanelAnimate->SetTag(Old);
    PanelAnimate->SetComponent(page);
    PanelAnimate->Start();
}

void TUninstaller::SetProgress(int Value) { Uninstall_Progress->SetValue(Value); }

bool TUninstaller::WindowVisible() const { return Visible(); }

void TUninstaller::ShowFinishing()
{
    // The caption is rebuilt from the saved format, since the shown caption no longer holds "%S".
    SetCaption(FormatName(FCaptionFormat, State().AppOptions.AppName) + " - finishing");
    Uninstall_Caption->SetCaption("Finishing the uninstall....");
}

void TUninstaller::SetProblems(const std::vector<std::string>& Lines)
{
    std::string text;
    // Joins with newlines between lines and none at the end: {"a", "b"} gives "a\nb", and no lines
    // give an empty text.
    for (const std::string& line : Lines)
        text += (text.empty() ? "" : "\n") + line;
    Fail_Details->SetText(text);
}

void TUninstaller::CloseWindow()
{
    // Inside the close query the close under way completes by itself.
    if (!FInCloseQuery)
        Close();
}

} // namespace uninstaller
