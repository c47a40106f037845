/*
 * Defines the reflected test classes: each DefineProperties call registers fields, accessors,
 * events and methods under published names, with the defaults the tests expect. The gauge keeps a
 * live-instance count, a non-owning buddy pointer that free notifications clear, and flags
 * recording the component state seen during property setting and Loaded. Controls link to a parent
 * through SetParentComponent and unlink themselves from both sides in their destructor.
 */
#include "test_classes.h"

#include <algorithm>

namespace core_test {

void RegisterTestColors()
{
    // Registers identifier names for the TTestColor type, which the Color properties below refer
    // to through Idents.
    RegisterIntegerIdents("TTestColor", {{"clBlack", 0},
                                         {"clRed", 0x0000FF},
                                         {"clWhite", 0xFFFFFF},
                                         {"clBtnFace", std::int64_t(0xFF00000F)}});
}

PLATFORM_DEFINE_CLASS(TTestFont)
void TTestFont::DefineProperties(TClassBuilder<TTestFont>& c)
{
    // Default(9) matches the field's initial value in the class.
    c.Integer("Size", &TTestFont::Size, &TTestFont::Size).Default(9);
    c.String("Name", &TTestFont::Name, &TTestFont::Name);
    c.Set("Style", &TTestFont::Style, &TTestFont::Style).Default(TFontStyles{});
    // Idents links Color to the TTestColor names, so RegisterTestColors must run before those
    // names are used.
    c.Integer("Color", &TTestFont::Color, &TTestFont::Color).Idents("TTestColor");
}

void TTestFont::Assign(const TPersistent* source)
{
    // Another TTestFont has its four value fields copied; OwnerObject is not copied, so the target
    // stays bound to its own owner. Any other source goes to the base Assign.
    if (auto* f = dynamic_cast<const TTestFont*>(source)) {
        Size = f->Size;
        Name = f->Name;
        Style = f->Style;
        Color = f->Color;
        return;
    }
    inherited::Assign(source);
}

PLATFORM_DEFINE_CLASS(TTestMargins)
void TTestMargins::DefineProperties(TClassBuilder<TTestMargins>& c)
{
    // All four margins default to 3, the same as their field initialisers.
    c.Integer("Left", &TTestMargins::Left, &TTestMargins::Left).Default(3);
    c.Integer("Top", &TTestMargins::Top, &TTestMargins::Top).Default(3);
    c.Integer("Right", &TTestMargins::Right, &TTestMargins::Right).Default(3);
    c.Integer("Bottom", &TTestMargins::Bottom, &TTestMargins::Bottom).Default(3);
}

PLATFORM_DEFINE_CLASS(TTestItem)
void TTestItem::DefineProperties(TClassBuilder<TTestItem>& c)
{
    c.String("Caption", &TTestItem::Caption, &TTestItem::Caption);
    c.Integer("Width", &TTestItem::Width, &TTestItem::Width).Default(50);
}

PLATFORM_DEFINE_CLASS(TTestGauge)
void TTestGauge::DefineProperties(TClassBuilder<TTestGauge>& c)
{
    // Position is set through SetPosition rather than the field, so property writes reach the code
    // that records ReadingDuringSet.
    c.Integer("Position", &TTestGauge::GetPosition, &TTestGauge::SetPosition).Default(0);
    c.Float("Ratio", &TTestGauge::Ratio, &TTestGauge::Ratio);
    c.Boolean("Smooth", &TTestGauge::Smooth, &TTestGauge::Smooth).Default(true);
    c.Int64("Big", &TTestGauge::Big, &TTestGauge::Big);
    c.Enum("Kind", &TTestGauge::Kind, &TTestGauge::Kind).Default(TGaugeKind::Bar);
    c.Enum("State", &TTestGauge::State, &TTestGauge::State).Default(cicNo);
    c.Set("Styles", &TTestGauge::Styles, &TTestGauge::Styles);
    c.String("Caption", &TTestGauge::Caption, &TTestGauge::Caption);
    c.Integer("Color", &TTestGauge::Color, &TTestGauge::Color).Idents("TTestColor");
    c.Binary("Data", &TTestGauge::Data, &TTestGauge::Data);
    c.Strings("Lines", &TTestGauge::Lines, &TTestGauge::Lines);
    // Font has a setter that copies into the owned font; Margins has only a getter, so it can be
    // read but not replaced.
    c.Class("Font", &TTestGauge::GetFont, &TTestGauge::SetFont);
    c.Class("Margins", &TTestGauge::GetMargins);
    // The lambda converts the TCollectionOf member to the TCollection pointer that Class expects.
    c.Class("Columns", [](TTestGauge* g) { return static_cast<TCollection*>(&g->Columns); });
    c.Class("Buddy", &TTestGauge::GetBuddy, &TTestGauge::SetBuddy);
    c.Event("OnChange", &TTestGauge::OnChange);
    c.Event("OnStep", &TTestGauge::OnStep);
    c.Method("Start", &TTestGauge::Start);
    c.Method("Reset", &TTestGauge::Reset);
    c.Method("HandleChange", &TTestGauge::HandleChange);
    c.Method("HandleStep", &TTestGauge::HandleStep);
}

TTestGauge::TTestGauge(TComponent* owner) : TComponent(owner)
{
    // Live counts gauges that exist right now, including subclasses, and the destructor takes the
    // count back down.
    ++Live;
    // FFont already exists here because member initialisers run before the constructor body; the
    // back pointer lets TTestFont::GetOwner return this gauge.
    FFont->OwnerObject = this;
}

TTestGauge::~TTestGauge() { --Live; }

void TTestGauge::SetPosition(int value)
{
    FPosition = value;
    // Overwritten on every set, so it reflects only the latest call; it is true only when both
    // state flags are present together.
    ReadingDuringSet = HasState(csReading) && HasState(csLoading);
}

void TTestGauge::SetBuddy(TTestGauge* buddy)
{
    // The old buddy is unhooked before the pointer moves, so freeing it later no longer notifies
    // this gauge.
    if (FBuddy)
        FBuddy->RemoveFreeNotification(this);
    FBuddy = buddy;
    if (FBuddy)
        FBuddy->FreeNotification(this);
}

void TTestGauge::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // Clears the pointer when the buddy is freed, so it never dangles.
    if (operation == opRemove && component == FBuddy)
        FBuddy = nullptr;
}

void TTestGauge::Loaded()
{
    // Recorded before inherited::Loaded runs.
    ReadingDuringLoaded = HasState(csReading);
    ++LoadedCalls;
    inherited::Loaded();
}

PLATFORM_DEFINE_CLASS(TTestControl)

TTestControl::~TTestControl()
{
    // Children are detached; ownership stays with the owner.
    for (TTestControl* child : Children)
        child->Parent = nullptr;
    // Children are unhooked first so none keeps a pointer to this control; the control then erases
    // itself from a TTestControl parent's list, leaving any other parent kind alone.
    if (auto* parent = dynamic_cast<TTestControl*>(Parent)) {
        auto& list = parent->Children;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TTestControl::SetParentComponent(TComponent* parent)
{
    Parent = parent;
    // Only a TTestControl parent records the child; other components are stored as Parent only.
    if (auto* p = dynamic_cast<TTestControl*>(parent))
        p->Children.push_back(this);
}

PLATFORM_DEFINE_CLASS(TTestPanel)
PLATFORM_DEFINE_CLASS(TReaderTestForm)

} // namespace core_test
