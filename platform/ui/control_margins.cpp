/*
 * Four-sided distances (margins, padding) that report every change through OnChange, and size
 * limits that a control's SetBounds applies to each proposed size. The control hooks the margins'
 * OnChange to realign itself; each constraint setter calls back into the control's SetBounds, so
 * new limits act at once except while the control is loading.
 */
#include "platform/ui/controls.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// TMargins, TSizeConstraints

PLATFORM_DEFINE_CLASS(TMargins)
PLATFORM_DEFINE_CLASS(TPadding)
PLATFORM_DEFINE_CLASS(TSizeConstraints)

TMargins::TMargins(TControl* control, int defaultValue)
    : FControl(control), FLeft(defaultValue), FTop(defaultValue), FRight(defaultValue),
      FBottom(defaultValue)
{}

void TMargins::DefineProperties(TClassBuilder<TMargins>& c)
{
    c.Integer("Left", &TMargins::Left, &TMargins::SetLeft);
    c.Integer("Top", &TMargins::Top, &TMargins::SetTop);
    c.Integer("Right", &TMargins::Right, &TMargins::SetRight);
    c.Integer("Bottom", &TMargins::Bottom, &TMargins::SetBottom);
}

// Only a real change fires OnChange, so setting a side to its current value does not realign the
// control.
void TMargins::Set(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange(this);
}

// All four sides change with a single OnChange, and it fires even when nothing differs.
void TMargins::SetBounds(int left, int top, int right, int bottom)
{
    FLeft = left;
    FTop = top;
    FRight = right;
    FBottom = bottom;
    if (OnChange)
        OnChange(this);
}

// Any TMargins source, including a TPadding, is copied through SetBounds; other sources fall to
// the base class.
void TMargins::Assign(const TPersistent* source)
{
    if (auto* m = dynamic_cast<const TMargins*>(source)) {
        SetBounds(m->FLeft, m->FTop, m->FRight, m->FBottom);
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TMargins::GetOwner() const { return FControl; }

void TSizeConstraints::DefineProperties(TClassBuilder<TSizeConstraints>& c)
{
    c.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
        .Default(0);
    c.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    c.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
        .Default(0);
    c.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// Negative limits become 0, which means no limit; each setter calls Changed even when the value is
// the same.
void TSizeConstraints::SetMinWidth(int v)
{
    FMinWidth = std::max(0, v);
    Changed();
}
void TSizeConstraints::SetMinHeight(int v)
{
    FMinHeight = std::max(0, v);
    Changed();
}
void TSizeConstraints::SetMaxWidth(int v)
{
    FMaxWidth = std::max(0, v);
    Changed();
}
void TSizeConstraints::SetMaxHeight(int v)
{
    FMaxHeight = std::max(0, v);
    Changed();
}

// Maximums are applied before minimums, so a minimum wins a conflict: min width 100, max width 50,
// proposed 80 gives min(80, 50) = 50, then max(50, 100) = 100.
void TSizeConstraints::Constrain(int& width, int& height) const
{
    if (FMaxWidth > 0)
        width = std::min(width, FMaxWidth);
    if (FMaxHeight > 0)
        height = std::min(height, FMaxHeight);
    width = std::max(width, FMinWidth);
    height = std::max(height, FMinHeight);
}

TPersistent* TSizeConstraints::GetOwner() const { return FControl; }

// Re-applying the current bounds runs them through Constrain inside the control's SetBounds.
void TSizeConstraints::Changed()
{
    if (FControl && !FControl->HasState(csLoading))
        FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(),
                            FControl->Height());
}

} // namespace platform
