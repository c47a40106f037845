/*
 * Declares the reflected types the core tests read and write by name, plus their enumerations and
 * the set type used for styles. A gauge owns its font and margins through unique_ptr and holds a
 * collection of items. Controls derive from the gauge and link upward through Parent and downward
 * through a Children list that does not own its entries. The panel and form classes narrow which
 * children are accepted and add named fields and handlers.
 */
#pragma once

// Small reflected classes shared by the core tests: a Font-like sub-object, a Margins-like one,
// a gauge component with one property of each kind, and a control/panel pair that takes part in
// the parent hook the UI layer implements.

#include "platform/core/collection.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core_test {

using namespace platform;

// The PLATFORM_ENUM names on the next line follow the same order as these enumerators.
enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
PLATFORM_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
using TFontStyles = TSet<TFontStyle>;

enum class TGaugeKind : std::uint8_t { Bar, Pie, Needle };
PLATFORM_ENUM(TGaugeKind, "Bar", "Pie", "Needle")

enum TCheckState : std::uint8_t { cicYes, cicNo, cicGrayed };
// Default(cicNo) in the gauge refers to the second name here.
PLATFORM_ENUM(TCheckState, "cicYes", "cicNo", "cicGrayed")

// Registers a few colour names once (the real table lives in gfx).
void RegisterTestColors();

class TTestFont : public TPersistent {
    PLATFORM_CLASS(TTestFont, TPersistent)
public:
    static void DefineProperties(TClassBuilder<TTestFont>& c);
    void Assign(const TPersistent* source) override;

    // Size and the other fields are plain public values that the reflected properties read and
    // write directly.
    int Size = 9;
    std::string Name = "Segoe UI";
    TFontStyles Style;
    std::int32_t Color = 0;
    // OwnerObject is a non-owning back pointer; GetOwner returns nullptr when it is null or not a
    // TPersistent.
    TObject* OwnerObject = nullptr;
    TPersistent* GetOwner() const override { return dynamic_cast<TPersistent*>(OwnerObject); }
};

class TTestMargins : public TPersistent {
    PLATFORM_CLASS(TTestMargins, TPersistent)
public:
    static void DefineProperties(TClassBuilder<TTestMargins>& c);
    int Left = 3, Top = 3, Right = 3, Bottom = 3;
};

class TTestItem : public TCollectionItem {
    PLATFORM_CLASS(TTestItem, TCollectionItem)
public:
    // Each item is created inside the collection passed in.
    explicit TTestItem(TCollection* c) : TCollectionItem(c) {}
    static void DefineProperties(TClassBuilder<TTestItem>& c);
    std::string Caption;
    int Width = 50;
};

class TTestGauge : public TComponent {
    PLATFORM_CLASS(TTestGauge, TComponent)
public:
    explicit TTestGauge(TComponent* owner);
    ~TTestGauge() override;
    static void DefineProperties(TClassBuilder<TTestGauge>& c);
    // One counter shared by all gauges and their subclasses.
    static inline int Live = 0;

    int GetPosition() const { return FPosition; }
    void SetPosition(int value);
    TTestFont* GetFont() const { return FFont.get(); }
    // The font is copied into the one this gauge owns; the caller keeps ownership of the argument.
    void SetFont(TTestFont* font) { FFont->Assign(font); }
    TTestMargins* GetMargins() const { return FMargins.get(); }
    TTestGauge* GetBuddy() const { return FBuddy; }
    void SetBuddy(TTestGauge* buddy);
    void Start() { ++Starts; }
    // Does nothing, but is still registered so a method with a parameter can be found by name.
    void Reset(int) {}
    void HandleChange(TObject*) { ++Starts; }
    // Adds the step, so a step of 3 raises Starts by 3.
    void HandleStep(TObject*, int step) { Starts += step; }
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

    double Ratio = 0.5;
    bool Smooth = true;
    std::int64_t Big = 0;
    TGaugeKind Kind = TGaugeKind::Bar;
    TCheckState State = cicNo;
    TFontStyles Styles;
    std::string Caption;
    std::int32_t Color = 0;
    std::vector<std::uint8_t> Data;
    std::vector<std::string> Lines;
    // The collection is constructed with this gauge, so it exists for the gauge's whole life.
    TCollectionOf<TTestItem> Columns{this};
    std::function<void(TObject*)> OnChange;
    std::function<void(TObject*, int)> OnStep;

    // Raised by Start and HandleChange by one, and by HandleStep by its step.
    int Starts = 0;
    int LoadedCalls = 0;
    bool ReadingDuringSet = false; // csReading + csLoading seen by a setter
    bool ReadingDuringLoaded = false;

private:
    int FPosition = 0;
    // Both sub-objects are created with the gauge and destroyed with it, so GetFont and GetMargins
    // never return null.
    std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
    std::unique_ptr<TTestMargins> FMargins = std::make_unique<TTestMargins>();
    // Non-owning; SetBuddy and Notification keep it valid.
    TTestGauge* FBuddy = nullptr;
};

// A control: has a parent, takes part in SetParentComponent.
class TTestControl : public TTestGauge {
    // Inherits every gauge property, so a control is also a full gauge for the property tests.
    PLATFORM_CLASS(TTestControl, TTestGauge)
public:
    explicit TTestControl(TComponent* owner) : TTestGauge(owner) {}
    ~TTestControl() override;
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* parent) override;
    // Parent may be any component, while Children holds only TTestControl pointers and does not
    // own them.
    TComponent* GetParentComponent() const override { return Parent; }
    TComponent* Parent = nullptr;
    std::vector<TTestControl*> Children;
};

// A control that holds controls.
class TTestPanel : public TTestControl {
    PLATFORM_CLASS(TTestPanel, TTestControl)
public:
    explicit TTestPanel(TComponent* owner) : TTestControl(owner) {}
    // Accepts TTestControl and its subclasses, panels and forms included; child must not be null.
    bool CanHaveChild(const TComponent* child) const override { return child->Is<TTestControl>(); }
};

// A form-like root with fields and handlers that form files name (ReaderTestForm.dfm).
class TReaderTestForm : public TTestPanel {
    PLATFORM_CLASS(TReaderTestForm, TTestPanel)
public:
    explicit TReaderTestForm(TComponent* owner) : TTestPanel(owner) {}
    static void DefineProperties(TClassBuilder<TReaderTestForm>& c)
    {
        // The three fields and three handlers are registered by name so they can be looked up
        // through reflection.
        c.Field("Gauge1", &TReaderTestForm::Gauge1);
        c.Field("Panel1", &TReaderTestForm::Panel1);
        c.Field("Label1", &TReaderTestForm::Label1);
        c.Method("FormChange", &TReaderTestForm::FormChange);
        c.Method("GaugeChange", &TReaderTestForm::GaugeChange);
        c.Method("GaugeStep", &TReaderTestForm::GaugeStep);
    }
    void FormChange(TObject*) { Log += "form;"; }
    // The sender must be a component; its name is logged, so a gauge named Gauge1 appends
    // "Gauge1;".
    void GaugeChange(TObject* sender) { Log += static_cast<TComponent*>(sender)->Name() + ";"; }
    // A step of 3 appends "step3;".
    void GaugeStep(TObject*, int step) { Log += "step" + std::to_string(step) + ";"; }

    TTestGauge* Gauge1 = nullptr;
    TTestPanel* Panel1 = nullptr;
    TTestControl* Label1 = nullptr;
    std::string Log;
};

} // namespace core_test
