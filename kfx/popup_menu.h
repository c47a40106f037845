#pragma once

// FXPopupMenu: a context or drop-down menu in its own borderless popup window over a frosted
// glass (FXBlurMaterial). Each item is itself a menu for its sub-items, with its own window
// once opened; the root menu's options (closing rules, OnItemClick, flat look, colours)
// govern every level. Keyboard: Up and Down walk the enabled items, Right opens a sub-menu,
// Left goes back, Enter or Space picks, Escape closes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kfx/animations.h"
#include "kfx/classes.h"
#include "kfx/colors.h"
#include "kfx/linker.h"
#include "platform/core/component.h"
#include "platform/ui/forms.h"

namespace kfx {

enum class FXAnimateSelection : std::uint8_t { Instant, Opacity, Linear, Square };
PLATFORM_ENUM(FXAnimateSelection, "Instant", "Opacity", "Linear", "Square")

class FXBlurMaterial;
class FXPopupItem;
class FXPopupComponent;
class FXPopupMenu;

using TOnBeforePopup =
    std::function<void(platform::TObject* Sender, bool& CanPopup, platform::TPoint& Point)>;
using TOnItemClick =
    std::function<void(platform::TObject* Sender, FXPopupComponent* Item, std::int32_t Index)>;

// The items of a menu, in order. Items are owned by the list's owner (a menu or an item).
class FXPopupItems : public FXPersistent {
    PLATFORM_CLASS(FXPopupItems, FXPersistent)
public:
    explicit FXPopupItems(platform::TComponent* owner) : FXPersistent(owner), FOwner(owner) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    // The first item whose Text is AText, or -1.
    int IndexOf(const std::string& AText) const;
    void Add(FXPopupItem* AItem);
    FXPopupItem* AddNew();
    void Delete(int Index, bool AndFree);
    void Clear(bool AndFree);
    FXPopupItem* GetItem(int AIndex) const;
    FXPopupItem* operator[](int AIndex) const { return GetItem(AIndex); }

    // ---- Streaming ("Item") ----------------------------------------------------------------
    // A 32-bit little-endian count, then per item a 32-bit little-endian length and the item in
    // the form-file text syntax (sub-items nest through its own Items.Item). Handlers are named
    // as methods of the form that holds the menu.
    static void DefineProperties(platform::TClassBuilder<FXPopupItems>& c);
    void SaveToStream(std::vector<std::uint8_t>& Stream) const;
    // Replaces the items; data that does not fit raises EReadError and keeps the items as
    // they were.
    void LoadFromStream(const std::vector<std::uint8_t>& Stream);
    bool HasItems() const { return !FItems.empty(); }

private:
    // The component whose methods the items' handlers name: the owner of the root menu, or the
    // root menu itself when it has none.
    platform::TComponent* HandlerRoot() const;

    platform::TComponent* FOwner;
    std::vector<FXPopupItem*> FItems;
};

class FXPopupContainer : public platform::TComponent {
    PLATFORM_CLASS(FXPopupContainer, platform::TComponent)
public:
    explicit FXPopupContainer(platform::TComponent* AOwner);
    ~FXPopupContainer() override;

    const std::string& Text() const { return FText; }
    void SetText(const std::string& v) { FText = v; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v) { FHint = v; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool v) { FAutoCheck = v; }
    bool Checked() const { return FChecked; }
    virtual void SetChecked(bool v) { FChecked = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool IsDefault() const { return FDefault; }
    void SetIsDefault(bool v) { FDefault = v; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool v) { FRadioItem = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* v) { FImage->Assign(v); }
    FXPopupItems& Items() const { return *FItems; }
    const std::string& Shortcut() const { return FShortCut; }
    void SetShortcut(const std::string& v) { FShortCut = v; }
    // Where the item was last painted in its menu's window.
    platform::TRect Bounds() const { return FBounds; }

    FXPopupItem* GetMenuItem(int Index) const { return FItems->GetItem(Index); }
    int GetMenuItemCount() const { return FItems->Count(); }
    bool HasSubItems() const { return FItems->Count() > 0; }

    platform::TNotifyEvent OnClick;
    platform::TNotifyEvent OnHover;
    platform::TNotifyEvent OnCheck;

protected:
    friend class FXPopupComponent;
    std::string FText, FHint;
    bool FAutoCheck = false, FChecked = false, FEnabled = true, FDefault = false,
         FRadioItem = false, FVisible = true;
    std::unique_ptr<FXIconSelect> FImage;
    std::unique_ptr<FXPopupItems> FItems;
    std::string FShortCut;
    platform::TRect FBounds{};
};

class FXPopupComponent : public FXPopupContainer, public FXControl {
    PLATFORM_CLASS(FXPopupComponent, FXPopupContainer)
public:
    explicit FXPopupComponent(platform::TComponent* AOwner);
    ~FXPopupComponent() override;

    // ---- FXControl ----------------------------------------------------------------------
    bool IsContainer() override { return true; }
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override;

    // ---- Opening and closing ------------------------------------------------------------
    // Opens this menu's window at a screen point (flipped, then kept on the work area).
    void OpenAt(platform::TPoint Point);
    void OpenSubMenu(int Index);
    // Hides the window (FreeMem: releases it too).
    void CloseMenu(bool FreeMem);
    // This menu and every menu above it.
    void CloseWindowsBackwards();
    // The open sub-menus below this menu (and this one with CloseSelf).
    void CloseWindowsForward(bool CloseSelf);
    bool IsOpen() const;
    // The opening animation is running.
    bool Animating() const { return FAnim && FAnim->Running(); }
    // The open sub-menu of this menu, or nullptr.
    FXPopupItem* OpenChild() const;

    // ---- Keyboard and pointer (what the menu's window does with them) --------------------
    void KeyPress(std::uint16_t Key);
    void ExecuteItem(int Index);
    int HoverOver() const { return FHoverOver; }
    void SetHoverOver(int Index);

    // ---- Properties ---------------------------------------------------------------------
    FXAnimateSelection AnimationType() const { return FAnimType; }
    void SetAnimationType(FXAnimateSelection v) { FAnimType = v; }
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(const FXColorSets* v);
    bool FlatMenu() const { return FFlatMenu; }
    void SetFlatMenu(bool v) { FFlatMenu = v; }
    bool EnableRadius() const { return FEnableRadius; }
    void SetEnableRadius(bool v) { FEnableRadius = v; }
    bool EnableBorder() const { return FEnableBorder; }
    void SetEnableBorder(bool v) { FEnableBorder = v; }
    FXPopupComponent* ParentPopup() const { return FParentPopup; }
    FXPopupMenu* ParentMenu() const { return FParentMenu; }
    platform::TForm* Window() const { return FForm; }
    FXBlurMaterial* Glass() const { return FGlassBlur; }
    int NormalWidth() const { return NormalWidthValue; }
    int NormalHeight() const { return NormalHeightValue; }
    platform::TPoint DropPoint() const { return FDropPoint; }
    const FXColorSet& DrawColors() const { return *FDrawColors; }

protected:
    void CreateWindow();
    void FreeWindow();
    void PlaceWindow();
    void StartAnimation();
    void PaintMenu();
    void MouseMoveAt(int X, int Y);
    FXPopupMenu* Root();
    // The next item from From in Direction that can take the highlight, or -1.
    int NextSelectable(int From, int Direction) const;

    std::unique_ptr<TIntAni> FAnim;
    FXAnimateSelection FAnimType = FXAnimateSelection::Linear;
    FXPopupComponent* FParentPopup = nullptr;
    FXPopupMenu* FParentMenu = nullptr;
    int NormalHeightValue = 0, NormalWidthValue = 0;
    platform::TPoint FDropPoint{};
    platform::TForm* FForm = nullptr;
    FXBlurMaterial* FGlassBlur = nullptr;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FOwnDrawColors;
    FXColorSet* FDrawColors = nullptr; // own, or shared with the menu that holds this item
    int FHoverOver = -1;
    bool FItemPressed = false, FFlatMenu = false, FEnableRadius = true, FEnableBorder = true;
    // The bottom edge a menu grows upward from (flipped above its point), else -1.
    int FGrowUpBottom = -1;
};

class FXPopupItem : public FXPopupComponent {
    PLATFORM_CLASS(FXPopupItem, FXPopupComponent)
public:
    explicit FXPopupItem(platform::TComponent* AOwner) : FXPopupComponent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<FXPopupItem>& c);

    bool IsSeparator() const { return FText == "-"; }
    void SetIsSeparator(bool v)
    {
        if (v)
            FText.assign(1, '-');
    }
    // The index in the owner's items, -1 when the owner is no menu.
    int MenuIndex() const;
    // A radio item unchecks the radio items next to it.
    void SetChecked(bool v) override;
};

class FXPopupMenu : public FXPopupComponent {
    PLATFORM_CLASS(FXPopupMenu, FXPopupComponent)
public:
    explicit FXPopupMenu(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<FXPopupMenu>& c);

    void Popup(int X, int Y) { PopupAtPoint({X, Y}); }
    void PopupAtCursor();
    void PopupAtPoint(platform::TPoint Point);

    bool CloseOnCheck = false;
    bool CloseOnExecute = true;
    bool CloseOnNoExecuteClick = true;
    platform::TNotifyEvent OnPopup;
    TOnBeforePopup OnBeforePopup;
    TOnItemClick OnItemClick;

    bool GetCloseOnCheck() const { return CloseOnCheck; }
    void SetCloseOnCheck(bool v) { CloseOnCheck = v; }
    bool GetCloseOnExecute() const { return CloseOnExecute; }
    void SetCloseOnExecute(bool v) { CloseOnExecute = v; }
    bool GetCloseOnNoExecuteClick() const { return CloseOnNoExecuteClick; }
    void SetCloseOnNoExecuteClick(bool v) { CloseOnNoExecuteClick = v; }
};

} // namespace kfx
