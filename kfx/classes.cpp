/*
 * Implements the property objects the fluent controls share: copying between persistent objects by
 * matching reflected properties, the seven side distances with their change event and rectangle
 * arithmetic, streamed point coordinates, and the icon choice of a control. FXIconSelect keeps a
 * picture, a bitmap, a glyph string and an image index side by side. The current IconType decides
 * which of them DrawIcon uses, and which setter makes the owning control repaint.
 */
#include "kfx/classes.h"

#include "kfx/graphics.h"
#include "kfx/theme_manager.h"
#include "platform/core/utf8.h"
#include "platform/gfx/text_layout.h"

#include "platform/ui/controls.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXPersistent)
PLATFORM_DEFINE_CLASS(FXAssignPersistent)
PLATFORM_DEFINE_CLASS(FXSideValues)
PLATFORM_DEFINE_CLASS(FXPointGeneric)
PLATFORM_DEFINE_CLASS(FXIconSelect)

// ---- FXAssignPersistent -----------------------------------------------------------------------

void FXAssignPersistent::Assign(const TPersistent* source)
{
    // A source that is not an FXAssignPersistent goes to the inherited Assign.
    const auto* from = dynamic_cast<const FXAssignPersistent*>(source);
    if (!from) {
        FXPersistent::Assign(source);
        return;
    }
    auto* src = const_cast<FXAssignPersistent*>(from); // getters take a plain object
    // Each source property is copied only when this class has a writable property of the same name
    // and the same kind, so two different subclasses share just their matching properties. Event
    // (method) properties and properties without a getter are skipped.
    for (const TPropInfo* prop : from->ClassType().Properties()) {
        if (prop->Kind == TTypeKind::Method || !prop->Getter)
            continue;
        const TPropInfo* target = ClassType().FindProperty(prop->Name);
        if (!target || target->ReadOnly() || target->Kind != prop->Kind)
            continue;
        // The target's own setter runs, so any change logic it holds fires once for each copied
        // value.
        target->Setter(this, prop->Getter(src));
    }
}

// ---- FXSideValues ------------------------------------------------------------------------------

void FXSideValues::DefineProperties(TClassBuilder<FXSideValues>& c)
{
    c.Integer("Left", &FXSideValues::Left, &FXSideValues::SetLeft).Default(0);
    c.Integer("Top", &FXSideValues::Top, &FXSideValues::SetTop).Default(0);
    c.Integer("Right", &FXSideValues::Right, &FXSideValues::SetRight).Default(0);
    c.Integer("Bottom", &FXSideValues::Bottom, &FXSideValues::SetBottom).Default(0);
    c.Integer("Around", &FXSideValues::Around, &FXSideValues::SetAround).Default(0);
    c.Integer("Horizontal", &FXSideValues::Horizontal, &FXSideValues::SetHorizontal).Default(0);
    c.Integer("Vertical", &FXSideValues::Vertical, &FXSideValues::SetVertical).Default(0);
    // OnChange is registered as a streamed event, so a handler can be attached by name.
    c.Event("OnChange", &FXSideValues::OnChange);
}

void FXSideValues::Set(int& field, int value)
{
    // Equal values return early, so OnChange fires only on a real change.
    if (field == value)
        return;
    field = value;
    Changed();
}

void FXSideValues::Changed()
{
    if (OnChange)
        OnChange(this);
}

TRect FXSideValues::RectangleInflate(const TRect& r) const
{
    // Each side moves by its own value plus its axis value plus Around. For example Left 2,
    // Horizontal 3 and Around 1 give 6, and with every side at 6 the rectangle (0,0,100,50)
    // becomes (6,6,94,44).
    return Rect(r.Left + AbsoluteLeft(), r.Top + AbsoluteTop(), r.Right - AbsoluteRight(),
                r.Bottom - AbsoluteBottom());
}

TRect FXSideValues::RectangleExpand(const TRect& r) const
{
    return Rect(r.Left - AbsoluteLeft(), r.Top - AbsoluteTop(), r.Right + AbsoluteRight(),
                r.Bottom + AbsoluteBottom());
}

void FXSideValues::ScaleChanged(double scaling)
{
    // The cast truncates toward zero: 5 at scaling 1.5 gives 7, and 3 at 0.5 gives 1.
    for (int* v : {&FLeft, &FTop, &FRight, &FBottom, &FAround, &FHorizontal, &FVertical})
        *v = static_cast<int>(*v * scaling);
}

void FXSideValues::AssignTo(TPersistent* dest) const
{
    auto* to = dynamic_cast<FXSideValues*>(dest);
    if (!to) {
        FXPersistent::AssignTo(dest);
        return;
    }
    // Fields are written directly and Changed runs once at the end, so the target raises OnChange
    // a single time instead of once per value.
    to->FLeft = FLeft;
    to->FTop = FTop;
    to->FRight = FRight;
    to->FBottom = FBottom;
    to->FAround = FAround;
    to->FHorizontal = FHorizontal;
    to->FVertical = FVertical;
    to->Changed();
}

// ---- FXPointGeneric ----------------------------------------------------------------------------

void FXPointGeneric::DefineProperties(TClassBuilder<FXPointGeneric>& c)
{
    c.Integer("X", &FXPointGeneric::GetX, &FXPointGeneric::SetX);
    c.Integer("Y", &FXPointGeneric::GetY, &FXPointGeneric::SetY);
}

// ---- FXIconSelect ------------------------------------------------------------------------------

FXIconSelect::FXIconSelect(TPersistent* owner)
    : FXPersistent(owner), FPicture(std::make_unique<TStreamedPicture>(this)),
      FBitMap(std::make_unique<TStreamedBitmap>(this))
{}

FXIconSelect::~FXIconSelect() = default;

void FXIconSelect::DefineProperties(TClassBuilder<FXIconSelect>& c)
{
    c.Boolean("Enabled", &FXIconSelect::Enabled, &FXIconSelect::SetEnabled).Default(false);
    c.Enum("IconType", &FXIconSelect::IconType, &FXIconSelect::SetIconType)
        .Default(FXIconType::SegoeIcon);
    c.Class("SelectPicture", &FXIconSelect::SelectPicture, &FXIconSelect::SetSelectPicture);
    c.Class("SelectBitmap", &FXIconSelect::StreamedBitmap,
            [](FXIconSelect* o, TStreamedBitmap* v) { o->SetSelectBitmap(v ? *v : TBitmap()); });
    c.String("SelectSegoe", &FXIconSelect::SelectSegoe, &FXIconSelect::SetSelectSegoe)
        .Default(std::string(kDefaultSegoe));
    c.Integer("SelectImageIndex", &FXIconSelect::SelectImageIndex,
              &FXIconSelect::SetSelectImageIndex)
        .Default(-1);
}

void FXIconSelect::ChangedFor(FXIconType type)
{
    // The owner is repainted only if it is a TControl and the changed slot is the one the current
    // IconType draws. Editing the stored picture while glyphs are shown leaves the screen as it
    // is.
    if (type != FType)
        return;
    if (auto* control = dynamic_cast<TControl*>(Owner))
        control->Invalidate();
}

void FXIconSelect::SetSelectPicture(const TStreamedPicture* v)
{
    // A null picture clears the stored one by assigning an empty TPicture.
    if (v)
        FPicture->Assign(static_cast<const TPersistent*>(v));
    else
        FPicture->Assign(TPicture());
    ChangedFor(FXIconType::Image);
}

void FXIconSelect::SetSelectBitmap(const TBitmap& v)
{
    *FBitMap = v;
    ChangedFor(FXIconType::BitMap);
}

void FXIconSelect::SetSelectSegoe(const std::string& v)
{
    FSegoeText = v;
    ChangedFor(FXIconType::SegoeIcon);
}

void FXIconSelect::SetSelectImageIndex(int v)
{
    FImageIndex = v;
    ChangedFor(FXIconType::ImageList);
}

void FXIconSelect::Assign(const TPersistent* source)
{
    const auto* from = dynamic_cast<const FXIconSelect*>(source);
    if (!from) {
        FXPersistent::Assign(source);
        return;
    }
    FEnabled = from->FEnabled;
    FType = from->FType;
    // This object keeps its own picture and bitmap objects; only their contents are assigned.
    // Unlike the setters, Assign never calls ChangedFor, so the owner is not invalidated.
    FPicture->Assign(static_cast<const TPersistent*>(from->FPicture.get()));
    *FBitMap = static_cast<const TBitmap&>(*from->FBitMap);
    FSegoeText = from->FSegoeText;
    FImageIndex = from->FImageIndex;
}

void FXIconSelect::DrawIcon(TCanvas& Canvas, const TRect& ARectangle) const
{
    switch (FType) {
    case FXIconType::Image:
        if (const TGraphic* g = FPicture->Graphic(); g && !g->Empty())
            DrawImageInRect(Canvas, ARectangle, g, 0, TDrawMode::CenterFit);
        return;
    case FXIconType::BitMap:
        if (!FBitMap->Empty())
            DrawImageInRect(Canvas, ARectangle, FBitMap.get(), 0, TDrawMode::CenterFit);
        return;
    // Image-list entries are not drawn here.
    case FXIconType::ImageList:
        return;
    case FXIconType::SegoeIcon:
        break;
    }
    if (FSegoeText.empty() || ARectangle.Width() <= 0 || ARectangle.Height() <= 0)
        return;
    // The font and brush style are saved so that the caller's canvas is left as it was.
    TFont savedFont;
    savedFont.Assign(Canvas.Font());
    const TBrushStyle savedBrush = Canvas.Brush().Style();
    Canvas.Font().SetName(ThemeManager().IconFont);
    std::vector<char32_t> layers;
    // DecodeUtf8 advances i past each code point, which is why the loop has no increment of its
    // own.
    for (std::size_t i = 0; i < FSegoeText.size();)
        layers.push_back(DecodeUtf8(FSegoeText, i));
    // When the first two code points combine into one glyph, that glyph replaces both of them. Any
    // further code points stay separate layers.
    if (layers.size() >= 2)
        if (const auto combined = text::CombineIconLayers(layers[0], layers[1])) {
            layers.erase(layers.begin());
            layers.front() = *combined;
        }
    // The height is fitted to the first layer only, and every later layer is drawn at that same
    // height.
    Canvas.Font().SetHeight(
        GetMaxFontHeight(Canvas, Utf8(layers.front()), ARectangle.Width(), ARectangle.Height()));
    // Clear: a later glyph must not hide the earlier ones behind its own background.
    Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    for (const char32_t layer : layers) {
        // Each layer starts from a fresh copy of the rectangle, so all layers centre on the same
        // spot whatever DrawText does to the rectangle it is given.
        TRect r = ARectangle;
        DrawText(Canvas, Utf8(layer), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    Canvas.Brush().SetStyle(savedBrush);
    Canvas.Font().Assign(savedFont);
}

} // namespace kfx
