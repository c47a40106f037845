#include "platform/core/component.h"
#include "platform/core/handler_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

std::vector<std::string> gFreed;

class TNoted : public TComponent {
public:
    TNoted(TComponent* owner, std::string name) : TComponent(owner) { SetName(name); }
    ~TNoted() override { gFreed.push_back(Name()); }
};

TEST(HandlerScope, AFreeInsideAHandlerWaitsForTheOutermostScopeOfItsChain)
{
    gFreed.clear();
    auto* window = new TNoted(nullptr, "Window");
    auto* menu = new TNoted(window, "Menu");
    auto* item = new TNoted(menu, "Item");
    {
        THandlerScope outer(item);
        {
            THandlerScope inner(item);
            item->Free();
            EXPECT_EQ(menu->ComponentCount(), 0) << "leaves its owner at once";
            window->Free(); // an owner of a busy component is busy too
        }
        EXPECT_TRUE(gFreed.empty()) << "the outer handler still runs";
    }
    // The item had left the window's tree, so it goes on its own.
    EXPECT_EQ(gFreed, (std::vector<std::string>{"Item", "Window", "Menu"}));
}

TEST(HandlerScope, OutsideAnyHandlerFreeIsImmediateAndDeleteIsNeverFreedTwice)
{
    gFreed.clear();
    auto* a = new TNoted(nullptr, "A");
    a->Free();
    EXPECT_EQ(gFreed, std::vector<std::string>{"A"});

    gFreed.clear();
    auto* owner = new TNoted(nullptr, "Owner");
    auto* b = new TNoted(owner, "B");
    {
        THandlerScope busy(b);
        b->Free();    // put off
        delete owner; // B already left it
        EXPECT_EQ(gFreed, std::vector<std::string>{"Owner"});
        delete b; // deleted outright while pending: the scope must not free it again
    }
    EXPECT_EQ(gFreed, (std::vector<std::string>{"Owner", "B"}));
    EXPECT_FALSE(THandlerScope::Busy(b));
}

} // namespace
