#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/messages.h"

#include "test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using core_test::TTestFont;
using core_test::TTestGauge;
using core_test::TTestMargins;

std::vector<std::string> gLog;

// Logs its destruction and what it saw of itself and its owner at that moment.
class TLogged : public TComponent {
    PLATFORM_CLASS(TLogged, TComponent)
public:
    TLogged(TComponent* owner, std::string name) : TComponent(owner), FCreator(owner)
    {
        SetName(name);
    }
    ~TLogged() override
    {
        std::string entry = Name();
        if (!HasState(csDestroying))
            entry += " self-not-destroying";
        // The owner has already let go of this component (Owner() is null); ask the one that
        // created it, whose TComponent part is still alive at this point.
        if (FCreator && !FCreator->HasState(csDestroying))
            entry += " owner-not-destroying";
        for (TComponent* child : ComponentList())
            if (!child->HasState(csDestroying))
                entry += " child-not-destroying";
        gLog.push_back(entry);
    }
    TComponent* FCreator;
};
PLATFORM_DEFINE_CLASS(TLogged)

TEST(Component, OwnerFreesChildrenLastCreatedFirstAfterMarkingTheTree)
{
    gLog.clear();
    auto* root = new TLogged(nullptr, "Root");
    auto* a = new TLogged(root, "A");
    new TLogged(a, "A1");
    new TLogged(a, "A2");
    new TLogged(root, "B");
    new TLogged(root, "C");
    root->Free();
    // A derived destructor body runs before the base frees the children, so each component logs
    // before the ones it owns; siblings go last-created first.
    std::vector<std::string> expected = {"Root", "C", "B", "A", "A2", "A1"};
    EXPECT_EQ(gLog, expected);
}

TEST(Component, PlainDeleteStillMarksOwnerBeforeChildren)
{
    gLog.clear();
    auto* root = new TLogged(nullptr, "Root");
    new TLogged(root, "A");
    delete root;
    // Root's own destructor ran before the flag (no Free); its child still saw it set.
    ASSERT_EQ(gLog.size(), 2u);
    EXPECT_EQ(gLog[1], "A");
}

TEST(Component, FreeingAChildRemovesItFromItsOwner)
{
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    auto* a = new TComponent(root.get());
    auto* b = new TComponent(root.get());
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(b->ComponentIndex(), 1);
    a->Free();
    ASSERT_EQ(root->ComponentCount(), 1);
    EXPECT_EQ(root->Components(0), b);
    EXPECT_EQ(b->ComponentIndex(), 0);
    EXPECT_THROW(root->Components(1), EListError);
}

TEST(Component, NamesAreValidatedAndFoundIgnoringCase)
{
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    auto* button = new TComponent(root.get());
    button->SetName("OkButton");
    EXPECT_EQ(root->FindComponent("okbutton"), button);
    EXPECT_EQ(root->FindComponent("OKBUTTON"), button);
    EXPECT_EQ(root->FindComponent("Other"), nullptr);
    EXPECT_EQ(root->FindComponent(""), nullptr);

    auto* other = new TComponent(root.get());
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"_x1", true},      {"Panel2", true}, {"", true},          {"2Panel", false},
                 {"my name", false}, {"a-b", false},   {"OKBUTTON", false}, {"okButton", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ok) {
            EXPECT_NO_THROW(other->SetName(c.name));
        } else {
            EXPECT_THROW(other->SetName(c.name), EComponentError);
        }
    }
    // Renaming a component to another spelling of its own name is fine.
    EXPECT_NO_THROW(button->SetName("OKBUTTON"));
    // A named component cannot join an owner that already has the name.
    TComponentPtr<TComponent> stray(new TComponent(nullptr));
    stray->SetName("okbutton");
    EXPECT_THROW(root->InsertComponent(stray.get()), EComponentError);
}

// An owner of many components looks names up in an index; it must answer exactly as the scan of
// a small owner does through renames, frees, moves between owners and names used again.
TEST(Component, AnOwnerOfManyFindsNamesThroughRenamesFreesAndMoves)
{
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    std::vector<TComponent*> items;
    for (int i = 0; i < 300; ++i) {
        items.push_back(new TComponent(root.get()));
        if (i % 3 != 0)
            items.back()->SetName("Item" + std::to_string(i));
    }
    EXPECT_EQ(root->FindComponent("ITEM299"), items[299]);
    EXPECT_EQ(root->FindComponent("item1"), items[1]);
    EXPECT_EQ(root->FindComponent("Item0"), nullptr); // never named
    EXPECT_THROW(items[0]->SetName("iTeM2"), EComponentError);

    items[1]->SetName("First");
    EXPECT_EQ(root->FindComponent("Item1"), nullptr);
    EXPECT_EQ(root->FindComponent("first"), items[1]);
    EXPECT_NO_THROW(items[0]->SetName("Item1")); // the old name is free again
    EXPECT_EQ(root->FindComponent("item1"), items[0]);
    items[2]->SetName("");
    EXPECT_EQ(root->FindComponent("Item2"), nullptr);

    items[299]->Free();
    items[150]->Free();
    EXPECT_EQ(root->FindComponent("Item299"), nullptr);
    EXPECT_EQ(root->FindComponent("Item151"), items[151]);
    EXPECT_EQ(items[151]->ComponentIndex(), 150);
    EXPECT_EQ(root->ComponentCount(), 298);

    TComponentPtr<TComponent> other(new TComponent(nullptr));
    other->InsertComponent(items[4]);
    EXPECT_EQ(root->FindComponent("Item4"), nullptr);
    EXPECT_EQ(other->FindComponent("item4"), items[4]);
    root->InsertComponent(items[4]); // and back, under its name
    EXPECT_EQ(root->FindComponent("Item4"), items[4]);
    EXPECT_EQ(items[4]->ComponentIndex(), root->ComponentCount() - 1);
}

TEST(Component, ReferencesAreClearedWhenTheTargetGoes)
{
    TComponentPtr<TComponent> form(new TComponent(nullptr));
    TComponentPtr<TComponent> otherForm(new TComponent(nullptr));
    auto* gauge = new TTestGauge(form.get());

    // Across owners: through the free notification.
    auto* remote = new TTestGauge(otherForm.get());
    gauge->SetBuddy(remote);
    remote->Free();
    EXPECT_EQ(gauge->GetBuddy(), nullptr);

    // Within one owner.
    auto* sibling = new TTestGauge(form.get());
    gauge->SetBuddy(sibling);
    sibling->Free();
    EXPECT_EQ(gauge->GetBuddy(), nullptr);

    // The holder going first must leave no dangling entry in the target's list.
    auto* target = new TTestGauge(otherForm.get());
    auto* holder = new TTestGauge(form.get());
    holder->SetBuddy(target);
    holder->Free();
    target->Free(); // would notify a freed holder if the entry stayed
    EXPECT_EQ(gauge->GetBuddy(), nullptr);
}

TEST(Component, DesigningStateReachesOwnedComponents)
{
    TComponentPtr<TComponent> root(new TComponent(nullptr));
    auto* early = new TComponent(root.get());
    root->SetDesigning(true);
    auto* late = new TComponent(root.get());
    EXPECT_TRUE(early->HasState(csDesigning));
    EXPECT_TRUE(late->HasState(csDesigning));
}

TEST(Persistent, AssignBetweenUnrelatedClassesRaisesEConvertError)
{
    TTestFont a, b;
    b.Size = 20;
    a.Assign(&b);
    EXPECT_EQ(a.Size, 20);
    TTestMargins margins;
    try {
        a.Assign(&margins);
        FAIL() << "assign succeeded";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TTestMargins to a TTestFont");
    }
    EXPECT_THROW(margins.Assign(&a), EConvertError);
    EXPECT_THROW(margins.Assign(nullptr), EConvertError);
}

TEST(Persistent, NamePathFollowsOwners)
{
    TComponentPtr<TComponent> form(new TComponent(nullptr));
    form->SetName("Form1");
    TTestGauge gauge(form.get());
    gauge.SetName("Gauge1");
    EXPECT_EQ(gauge.GetFont()->GetNamePath(), "Gauge1.TTestFont");
}

// Message handlers: most derived wins, "inherited" reaches the parent's, default otherwise.
class TBaseReceiver : public TComponent {
    PLATFORM_CLASS(TBaseReceiver, TComponent)
public:
    using TComponent::TComponent;
    static void DefineProperties(TClassBuilder<TBaseReceiver>& c)
    {
        c.Message(CM_MOUSEENTER, &TBaseReceiver::CMMouseEnter);
        c.Message(WM_SIZE, &TBaseReceiver::WMSize);
    }
    void CMMouseEnter(TMessage& m)
    {
        Log += "base-enter;";
        m.Result = 1;
    }
    void WMSize(TMessage& m) { m.Result = m.WParam + m.LParam; }
    void DefaultHandler(TMessage& m) override
    {
        Log += "default;";
        m.Result = -7;
    }
    std::string Log;
};
PLATFORM_DEFINE_CLASS(TBaseReceiver)

class TDerivedReceiver : public TBaseReceiver {
    PLATFORM_CLASS(TDerivedReceiver, TBaseReceiver)
public:
    using TBaseReceiver::TBaseReceiver;
    static void DefineProperties(TClassBuilder<TDerivedReceiver>& c)
    {
        c.Message(CM_MOUSEENTER, &TDerivedReceiver::CMMouseEnter);
    }
    void CMMouseEnter(TMessage& m)
    {
        Log += "derived-enter;";
        DispatchFrom(&inherited::StaticClass(), m);
    }
};
PLATFORM_DEFINE_CLASS(TDerivedReceiver)

TEST(Messages, PerformRunsTheMostDerivedHandlerAndReturnsItsResult)
{
    TDerivedReceiver r(nullptr);
    EXPECT_EQ(r.Perform(CM_MOUSEENTER), 1);
    EXPECT_EQ(r.Log, "derived-enter;base-enter;");
    EXPECT_EQ(r.Perform(WM_SIZE, 2, 40), 42);
    r.Log.clear();
    EXPECT_EQ(r.Perform(FX_FORM_MOVED), -7);
    EXPECT_EQ(r.Log, "default;");
    EXPECT_TRUE(IsRelayedMessage(FX_FORM_MOVED));
    EXPECT_FALSE(IsRelayedMessage(WM_USER));
}

} // namespace
