#pragma once

// Forms, the application and the screen. A form owns one backend window and a backing bitmap of
// its client size; it routes the window's input to the control under the pointer (with capture
// while a button is held, enter/leave tracking, focus, Tab order, KeyPreview and dialog keys),
// and paints the invalid part of its control tree once per loop turn before it presents the
// frame. ShowModal runs a nested loop until ModalResult is set.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/application_core.h"
#include "platform/ui/backend.h"
#include "platform/ui/controls.h"

namespace platform {

class TApplication;
class THintWindow;
class TTimer;

enum TFormBorderStyle : std::uint8_t {
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};
PLATFORM_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
              "bsSizeToolWin")

enum TPosition : std::uint8_t {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
PLATFORM_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
              "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")

enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
PLATFORM_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")

enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
PLATFORM_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
using TBorderIcons = TSet<TBorderIcon>;

enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// The custom title bar: the form draws its own caption inside the client area; the window
// system keeps only the resize borders.
class TTitleBar : public TPersistent {
    PLATFORM_CLASS(TTitleBar, TPersistent)
public:
    explicit TTitleBar(TCustomForm* form) : FForm(form) {}
    static void DefineProperties(TClassBuilder<TTitleBar>& c);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    int Height() const { return FHeight; }
    void SetHeight(int v) { FHeight = v; }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool v) { FShowCaption = v; }
    bool SystemHeight() const { return FSystemHeight; }
    void SetSystemHeight(bool v) { FSystemHeight = v; }
    bool SystemButtons() const { return FSystemButtons; }
    void SetSystemButtons(bool v) { FSystemButtons = v; }
    TControl* Control() const { return FControl; }
    void SetControl(TControl* v) { FControl = v; }
    TPersistent* GetOwner() const override;

    // The bar's colours, for the title-bar panel that paints it (SystemColors off).
    enum TColorRole : std::uint8_t {
        tcBackground,
        tcForeground,
        tcInactiveBackground,
        tcInactiveForeground,
        tcButtonBackground,
        tcButtonForeground,
        tcButtonHoverBackground,
        tcButtonHoverForeground,
        tcButtonPressedBackground,
        tcButtonPressedForeground,
        tcButtonInactiveBackground,
        tcButtonInactiveForeground,
        tcColorRoleCount
    };
    TColor RoleColor(TColorRole role) const { return FColors[role]; }
    void SetRoleColor(TColorRole role, TColor value);
    bool SystemColors() const { return FSystemColors; }
    void SetSystemColors(bool v);

private:
    void Repaint();
    TCustomForm* FForm;
    bool FSystemColors = true;
    TColor FColors[tcColorRoleCount] = {clWhite,  clBlack, clWhite,  clGray,  clWhite, clBlack,
                                        0xE5E5E5, clBlack, clSilver, clBlack, clWhite, clGray};
    bool FEnabled = false;
    int FHeight = 31;
    bool FShowCaption = true;
    bool FSystemHeight = true;
    bool FSystemButtons = true;
    TControl* FControl = nullptr;
};

// The glass frame settings; kept for form files, nothing on Linux draws glass.
class TGlassFrame : public TPersistent {
    PLATFORM_CLASS(TGlassFrame, TPersistent)
public:
    explicit TGlassFrame(TCustomForm* form) : FForm(form) {}
    static void DefineProperties(TClassBuilder<TGlassFrame>& c);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    int Top() const { return FTop; }
    void SetTop(int v) { FTop = v; }
    bool SheetOfGlass() const { return FSheet; }
    void SetSheetOfGlass(bool v) { FSheet = v; }
    TPersistent* GetOwner() const override;

private:
    TCustomForm* FForm;
    bool FEnabled = false;
    int FTop = 0;
    bool FSheet = false;
};

class TCustomForm : public TWinControl, public IControlHost {
    PLATFORM_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    static void DefineProperties(TClassBuilder<TCustomForm>& c);

    // ---- Window ------------------------------------------------------------------------
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle v);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons v);
    // The window has the keyboard focus of the desktop (last WM_ACTIVATE).
    bool Active() const { return FActive; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition v) { FPosition = v; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState v);
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool v);
    std::uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(std::uint8_t v);
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool v) { FTransparentColor = v; }
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor v) { FTransparentColorValue = v; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool v) { FKeyPreview = v; }
    TTitleBar* CustomTitleBar() const { return FTitleBar.get(); }
    void SetCustomTitleBar(TTitleBar* v) { FTitleBar->Assign(v); }
    TGlassFrame* GlassFrame() const { return FGlassFrame.get(); }
    void SetGlassFrame(TGlassFrame* v) { FGlassFrame->Assign(v); }
    bool WindowVisible() const override { return FWindowShown; }
    // A popup window (menus, tooltips): borderless, above every other window, not on the
    // taskbar, never activated. While one is shown the keys of the program go to the newest
    // one, and a press on any other window of the program or the program losing the focus
    // closes them all.
    bool PopupWindow() const { return FPopupWindow; }
    void SetPopupWindow(bool v);
    // The bounds of the normal state; kept while the window is maximised or minimised, and
    // taken again at once when it returns to the normal state.
    TRect NormalBounds() const { return FNormalBounds; }

    void Show();
    void Hide();
    void SetVisible(bool v) override;
    // Asks OnCloseQuery; then OnClose decides (hide by default; the main form ends the
    // application; a modal form sets ModalResult to mrCancel).
    void Close();
    bool CloseQuery();
    void Release(); // frees the form from the loop, after the current event
    void BringToFront();

    // ---- Window-update lock --------------------------------------------------------------
    // While held, nothing of the form is painted or presented; invalidations gather and the
    // last release paints them once. Locks nest.
    void LockWindowUpdate();
    void UnlockWindowUpdate();
    bool WindowUpdateLocked() const { return FUpdateLock > 0; }

    // ---- Overlay ------------------------------------------------------------------------
    // A layer of one colour over the whole client area, drawn after the controls (it darkens a
    // form under a modal dialog). While it is shown the controls get no pointer or key input
    // and the window can be neither dragged nor resized.
    void ShowOverlay(TColor color, std::uint8_t alpha);
    void SetOverlayAlpha(std::uint8_t alpha);
    void HideOverlay();
    bool OverlayVisible() const { return FOverlayVisible; }
    std::uint8_t OverlayAlpha() const { return FOverlayAlpha; }
    TColor OverlayColor() const { return FOverlayColor; }

    // What the window system should do with a press at the point (client coordinates) of a
    // borderless window: the thin border resizes a sizeable form, and with the custom title bar
    // the caption strip (the form itself or the title bar's control, not the controls on it)
    // drags the window.
    virtual backend::HitArea WindowHitTest(TPoint p);

    // ---- Modal -------------------------------------------------------------------------
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult v);
    bool Modal() const { return FModal; }

    // ---- Focus -------------------------------------------------------------------------
    TWinControl* ActiveControl() const override { return FActiveControl; }
    void SetActiveControl(TWinControl* control) override;
    // Moves the focus to the next (or previous) Tab stop.
    void SelectNext(bool forward = true);

    // ---- Events ------------------------------------------------------------------------
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    // ---- What controls ask of their form ------------------------------------------------
    TCustomForm* HostForm() override { return this; }
    void InvalidateRect(const TRect& r) override;
    void PaintNow() override;
    void TargetCanvas(TControl* control, TCanvas& canvas) override;
    TControl* CaptureControl() const override { return FCapture; }
    void SetCaptureControl(TControl* control) override;
    void CursorChanged(TControl* control) override;
    void ControlRemoved(TControl* control) override;
    // Starts a window move with the pointer (a press on a caption area).
    void BeginWindowMove();

    // ---- Window handle -----------------------------------------------------------------
    backend::Window* Window() const { return FWindow.get(); }
    bool HandleAllocated() const { return FWindow != nullptr; }
    void HandleNeeded();
    TBitmap& BackBuffer() { return FBackBuffer; }

    // ---- Input from the backend (the application routes it) -----------------------------
    void HandleEvent(const backend::Event& event);
    // Sends a key through the form's key handling as the window would (tests, menus).
    void DispatchKeyDown(std::uint16_t key, TShiftState shift);
    void DispatchKeyUp(std::uint16_t key, TShiftState shift);

    TRect ClientRect() const override { return Rect(0, 0, Width(), Height()); }
    void SetBounds(int left, int top, int width, int height) override;
    void Invalidate() override;
    void PaintBackground() override;
    void Paint() override;
    bool HitTest(TPoint) const override { return true; }

protected:
    IControlHost* ControlHost() const override { return const_cast<TCustomForm*>(this); }
    void Loaded() override;
    void DoCreate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    // What the window is made with, last word before it is created (a tooltip without shadow).
    virtual void CreateParams(backend::WindowParams& Params);
    // The backend window changed size or place (not through SetBounds).
    void WindowResized(int width, int height);
    // Every change of place or size reaches WndProc as WM_MOVE (LParam: x | y << 16) and
    // WM_SIZE (LParam: width | height << 16), whoever made it.
    void BoundsChanged(bool resized) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void WndProc(TMessage& message) override;
    void FreeBackBufferView(TControl* control);

private:
    friend class TApplication;
    friend class TTitleBar;
    void CreateWindowHandle();
    void UpdateWindowStyle();
    void PlaceOnShow();
    void NoteNormalBounds();
    void PaintControl(TControl* control, const TRect& clip, int originX, int originY);
    void PaintDirty();
    void ResizeBackBuffer();
    // The form a dialog belongs to: its owner form, or the main form for a modal one; the
    // window manager keeps the dialog above it, and it gets the focus back when a modal
    // dialog closes.
    TCustomForm* DialogOwner() const;
    void UpdateHover(TControl* target);
    TControl* TargetAt(TPoint p);
    void ApplyCursor(TControl* control);
    bool DialogKey(std::uint16_t key, TShiftState shift);
    void DispatchChar(char32_t ch);
    void PaintOverlay(const TRect& clip);

    std::unique_ptr<backend::Window> FWindow;
    TBitmap FBackBuffer;
    std::optional<TRect> FDirty;
    bool FPainting = false;
    int FUpdateLock = 0;
    bool FOverlayVisible = false;
    std::uint8_t FOverlayAlpha = 0;
    TColor FOverlayColor = clBlack;
    TPoint FReportedPos{0, 0};
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    bool FActive = true;
    TPosition FPosition = poDefaultPosOnly;
    TWindowState FWindowState = wsNormal;
    TRect FNormalBounds;
    bool FAlphaBlend = false;
    std::uint8_t FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = 0;
    bool FKeyPreview = false;
    bool FPopupWindow = false;
    bool FWindowShown = false;
    bool FModal = false;
    TModalResult FModalResult = mrNone;
    std::unique_ptr<TTitleBar> FTitleBar;
    std::unique_ptr<TGlassFrame> FGlassFrame;
    TWinControl* FActiveControl = nullptr;
    TControl* FCapture = nullptr;
    TControl* FHover = nullptr;
    TControl* FPressed = nullptr;
    TMouseButton FPressedButton = mbLeft;
    bool FCreated = false;
    struct ViewSurface {
        TControl* control;
        cairo_surface_t* surface;
        TRect rect;   // where the control lies on the form
        bool scratch; // a separate surface: the control lies partly outside the window
    };
    ViewSurface* FindView(TControl* control);
    std::vector<ViewSurface> FViews;
};

class TForm : public TCustomForm {
    PLATFORM_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// ---------------------------------------------------------------------------------------------
// Application

class TApplication : public TApplicationCore {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    // Creates a form of class T owned by the application's root; the first one becomes the
    // main form.
    template <class T> void CreateForm(T*& reference)
    {
        reference = new T(Root());
        if (!FMainForm)
            FMainForm = reference;
        AfterCreateForm(reference);
    }
    // Shows the main form and serves events until it closes or Terminate.
    void Run();
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* form) { FMainForm = form; }
    bool MainFormOnTaskBar = true;
    std::string Title;
    void Minimize();
    void Restore();
    // Owner of the forms the application creates.
    TComponent* Root() { return FRoot.get(); }

    // Message box with an OK button (and Cancel/Yes/No per flags); returns the button's id.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = 0);

    // Forms with a window, in creation order.
    const std::vector<TCustomForm*>& Forms() const { return FForms; }
    TCustomForm* FindForm(std::uint32_t windowId) const;

    // ---- Popup windows ------------------------------------------------------------------
    // The shown popup windows, oldest first; the last one takes the keys.
    const std::vector<TCustomForm*>& OpenPopups() const { return FPopups; }
    // Closes every shown popup window, newest first.
    void ClosePopups();
    // Routes one event of the window system: to its form, or to the newest popup for keys.
    void RouteEvent(const backend::Event& event);

    // ---- Hints --------------------------------------------------------------------------
    // The hint of the control under the pointer shows after HintPause milliseconds of rest
    // and hides after HintHidePause, at a press, a key or when the pointer moves on.
    bool ShowHint = true;
    std::uint32_t HintPause = 500;
    std::uint32_t HintHidePause = 2500;
    int HintMaxWidth = 300;
    // Makes the hint window (the platform's own kind by default); the current one is
    // dropped so that the next hint uses the new kind.
    void SetHintWindowClass(std::function<THintWindow*(TComponent* Owner)> make);
    THintWindow* HintWindow() const { return FHintWindow; }
    TControl* HintControl() const { return FHintControl; }
    void CancelHint();
    // The pointer rests over a new control (nullptr: over none).
    void HintMouseMoved(TControl* control);

    // The last message the standard error box showed (tests read it).
    const std::string& LastErrorMessage() const { return FLastError; }
    int ErrorBoxCount() const { return FErrorBoxes; }

protected:
    void ShowException(const std::exception& E) override;
    void Idle() override;

private:
    friend class TCustomForm;
    void AfterCreateForm(TCustomForm* form);
    int ShowMessageForm(const std::string& text, const std::string& caption, unsigned flags);
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    // Serves the backend's input through the loop (once the first window exists).
    void ConnectEventSource();

    void PopupShown(TCustomForm* form);
    void PopupHidden(TCustomForm* form);
    void HintTimerFired();
    void ShowHintNow();

    TCustomForm* FMainForm = nullptr;
    std::unique_ptr<TComponent> FRoot;
    std::vector<TCustomForm*> FPopups;
    std::uint32_t FFocusWindow = 0;
    std::function<THintWindow*(TComponent*)> FHintWindowClass;
    THintWindow* FHintWindow = nullptr;
    TControl* FHintControl = nullptr;
    bool FHintShown = false;
    std::unique_ptr<TTimer> FHintTimer;
    std::vector<TCustomForm*> FForms;
    std::shared_ptr<IEventSource> FSource;
    std::string FLastError;
    int FErrorBoxes = 0;
};

// The application object (created on first use).
TApplication& Application();

// MessageBox flags and results
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Tests can answer message boxes without showing them: the hook gets text and caption and
// returns the button id.
using TMessageBoxHook = std::function<int(const std::string& text, const std::string& caption)>;
void SetMessageBoxHook(TMessageBoxHook hook);
// The hook's answer when one is set: the programs' own message dialogs ask it too.
std::optional<int> MessageBoxHookAnswer(const std::string& text, const std::string& caption);

// ---------------------------------------------------------------------------------------------
// Screen

class TScreen {
public:
    int Width() const;
    int Height() const;
    TRect DesktopRect() const;
    TRect WorkAreaRect() const;
    int MonitorCount() const;
    TRect MonitorRect(int index) const;
    TPoint CursorPos() const;
    // The cursor shown over every form while not crDefault.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v) { FCursor = v; }

private:
    TCursor FCursor = crDefault;
};

TScreen& Screen();

// Maps a cursor number to the backend's cursor kinds.
backend::CursorKind CursorKindOf(TCursor cursor);

} // namespace platform
