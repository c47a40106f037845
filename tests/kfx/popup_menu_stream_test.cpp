/*
 * Checks that popup menu items survive being written out and read back, both through the raw item
 * stream and through form text. Helpers build the stream by hand. ItemData writes a little-endian
 * item count, then each item's form text preceded by its byte length. Hex turns those bytes into
 * the braced hex a form property holds, so a menu's items can nest inside an item's own Items.Item
 * property. TMenuTestForm publishes its fields and handlers by name, so the form reader can bind
 * components and event names to them. ExpectMenuForm and ExpectSameItems are the shared checks the
 * tests run after each read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kfx/blur_material.h"
#include "kfx/button.h"
#include "kfx/capture.h"
#include "kfx/popup_menu.h"
#include "kfx/theme_manager.h"
#include "platform/core/exceptions.h"
#include "platform/core/form_reader.h"
#include "platform/core/form_writer.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace kfx;
using namespace test_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Form class the reader builds for "object ...: TMenuTestForm"; each handler appends a tag to Log,
// so a test can check which events fired and in which order.
class TMenuTestForm : public TForm {
    PLATFORM_CLASS(TMenuTestForm, TForm)
public:
    explicit TMenuTestForm(TComponent* owner) : TForm(owner) {}
    // Registers fields and handlers under the names used in form text; a handler name the reader
    // cannot find here fails the load, as the "unknown handler" case expects.
    static void DefineProperties(TClassBuilder<TMenuTestForm>& c)
    {
        c.Field("Menu1", &TMenuTestForm::Menu1);
        c.Field("Button1", &TMenuTestForm::Button1);
        c.Method("OpenClick", &TMenuTestForm::OpenClick);
        c.Method("OpenHover", &TMenuTestForm::OpenHover);
        c.Method("WrapCheck", &TMenuTestForm::WrapCheck);
        c.Method("MenuPopup", &TMenuTestForm::MenuPopup);
        c.Method("MenuBeforePopup", &TMenuTestForm::MenuBeforePopup);
        c.Method("MenuItemClick", &TMenuTestForm::MenuItemClick);
    }
    // Takes the sender to be the clicked FXPopupItem and logs its text, so this handler is meant
    // for an item's OnClick.
    void OpenClick(TObject* s) { Log += "click " + static_cast<FXPopupItem*>(s)->Text() + ";"; }
    void OpenHover(TObject*) { Log += "hover;"; }
    void WrapCheck(TObject*) { Log += "check;"; }
    void MenuPopup(TObject*) { Log += "popup;"; }
    // Vetoing the popup makes PopupAtPoint log "before;" but not "popup;", which is why
    // ExpectMenuForm raises OnPopup by hand.
    void MenuBeforePopup(TObject*, bool& canPopup, TPoint&)
    {
        Log += "before;";
        canPopup = false; // keeps the test free of windows
    }
    // index is the item's position in the menu, so ExecuteItem(3) logs "item 3;".
    void MenuItemClick(TObject*, FXPopupComponent*, std::int32_t index)
    {
        Log += "item " + std::to_string(index) + ";";
    }

    FXPopupMenu* Menu1 = nullptr;
    FXButton* Button1 = nullptr;
    // Event trace in firing order; ExpectMenuForm clears it before raising events.
    std::string Log;
};
PLATFORM_DEFINE_CLASS(TMenuTestForm)

std::string Hex(const Bytes& bytes)
{
    // Writes each byte as two uppercase hex digits, high nibble first, inside braces: bytes 0x01,
    // 0x00 give "{0100}", the form a binary property value takes.
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "{";
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "}";
}

void PutU32(Bytes& out, std::uint32_t v)
{
    // Little-endian: 0x10000000 becomes bytes 00 00 00 10, and 0xFFFFFFFF becomes four FF bytes,
    // which the loader reports as count -1.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The "Item" data of the given item texts.
Bytes ItemData(const std::vector<std::string>& items)
{
    Bytes out;
    // Count first, then length-prefixed texts with no terminator: a single item "a" gives 01000000
    // 01000000 61.
    PutU32(out, static_cast<std::uint32_t>(items.size()));
    for (const std::string& text : items) {
        PutU32(out, static_cast<std::uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

Bytes SmallPng()
{
    // A 4 by 3 bitmap with one byte set; ExpectMenuForm reads that byte back, which shows the
    // pixel data, not just the size, went through the save and the read.
    TBitmap bmp(4, 3);
    bmp.ScanLine(1)[2 * 4 + 2] = 0x12; // one pixel with a red of its own
    bmp.PixelsChanged();
    return bmp.SaveToMemory();
}

std::string MenuFormText()
{
    // Sub-items of "Recent": their bytes are hex-encoded into the Recent item's text, and that
    // text is encoded again into Menu1's data, giving two levels of nesting.
    const Bytes recent = ItemData({"object FXPopupItem\n  Text = 'a.txt'\nend\n",
                                   "object FXPopupItem\n  Text = 'b.txt'\n  Checked = True\n"
                                   "  RadioItem = True\nend\n"});
    // Covers a name, a shortcut, a default flag, handler bindings, a separator, a sub-menu, and a
    // disabled auto-check item with a bitmap; ExpectMenuForm checks each of these.
    const Bytes items = ItemData({
        "object OpenItem: FXPopupItem\n  Text = 'Open'\n  Shortcut = 'Ctrl+O'\n"
        "  IsDefault = True\n  OnClick = OpenClick\n  OnHover = OpenHover\nend\n",
        "object FXPopupItem\n  IsSeparator = True\nend\n",
        "object FXPopupItem\n  Text = 'Recent'\n  Items.Item = " + Hex(recent) + "\nend\n",
        "object FXPopupItem\n  Text = 'Wrap'\n  AutoCheck = True\n  Enabled = False\n"
        "  OnCheck = WrapCheck\n  Image.Enabled = True\n  Image.IconType = BitMap\n"
        "  Image.SelectBitmap.Data = " +
            Hex(SmallPng()) + "\nend\n",
    });
    // Position.Point holds two little-endian 32-bit values; ExpectMenuForm expects Left 12 and Top
    // 34 from them.
    return "object MenuForm: TMenuTestForm\n"
           "  object Menu1: FXPopupMenu\n"
           "    AnimationType = Instant\n"
           "    CloseOnExecute = False\n"
           "    OnPopup = MenuPopup\n"
           "    OnBeforePopup = MenuBeforePopup\n"
           "    OnItemClick = MenuItemClick\n"
           "    Items.Item = " +
           Hex(items) +
           "\n"
           "  end\n"
           "  object Button1: FXButton\n"
           "    PopupMenu = Menu1\n"
           "    Image.Enabled = True\n"
           "    Image.IconType = BitMap\n"
           "    Image.SelectBitmap.Data = " +
           Hex(SmallPng()) +
           "\n"
           "    Position.Point = {0C000000 22000000}\n"
           "  end\n"
           "end\n";
}

// The tree MenuFormText describes, and its handlers firing.
void ExpectMenuForm(TMenuTestForm& f)
{
    // ASSERT stops here if the reader did not bind the published fields, before they are
    // dereferenced.
    ASSERT_TRUE(f.Menu1 && f.Button1);
    FXPopupMenu& menu = *f.Menu1;
    EXPECT_EQ(menu.AnimationType(), FXAnimateSelection::Instant);
    EXPECT_FALSE(menu.CloseOnExecute);
    ASSERT_EQ(menu.GetMenuItemCount(), 4);
    FXPopupItem* open = menu.GetMenuItem(0);
    EXPECT_EQ(open->Name(), "OpenItem");
    // Items read from the stream are owned by the menu, and nested ones by their parent item, as
    // checked below for recent's second child.
    EXPECT_EQ(open->Owner(), &menu);
    EXPECT_EQ(open->Text(), "Open");
    EXPECT_EQ(open->Shortcut(), "Ctrl+O");
    EXPECT_TRUE(open->IsDefault());
    EXPECT_TRUE(menu.GetMenuItem(1)->IsSeparator());
    FXPopupItem* recent = menu.GetMenuItem(2);
    ASSERT_EQ(recent->GetMenuItemCount(), 2);
    EXPECT_EQ(recent->GetMenuItem(0)->Text(), "a.txt");
    EXPECT_EQ(recent->GetMenuItem(1)->Owner(), recent);
    EXPECT_TRUE(recent->GetMenuItem(1)->Checked());
    EXPECT_TRUE(recent->GetMenuItem(1)->RadioItem());
    EXPECT_EQ(recent->GetMenuItem(1)->MenuIndex(), 1);
    FXPopupItem* wrap = menu.GetMenuItem(3);
    EXPECT_FALSE(wrap->Enabled());
    EXPECT_TRUE(wrap->AutoCheck());
    EXPECT_EQ(wrap->Image()->IconType(), FXIconType::BitMap);
    EXPECT_EQ(wrap->Image()->SelectBitmap().Width(), 4);

    EXPECT_EQ(f.Button1->PopupMenu(), &menu);
    EXPECT_EQ(f.Button1->Left(), 12);
    EXPECT_EQ(f.Button1->Top(), 34);
    const TBitmap& bmp = f.Button1->Image()->SelectBitmap();
    ASSERT_EQ(bmp.Width(), 4);
    ASSERT_EQ(bmp.Height(), 3);
    EXPECT_EQ(bmp.ScanLine(1)[2 * 4 + 2], 0x12);

    // Clearing first lets the string comparison below cover only the events raised here.
    f.Log.clear();
    menu.ExecuteItem(0); // OnItemClick, then the item's OnClick
    menu.ExecuteItem(3); // AutoCheck: OnCheck first
    ASSERT_TRUE(open->OnHover);
    open->OnHover(open);
    menu.PopupAtPoint({5, 5});
    // wrap is disabled, yet ExecuteItem still runs it: OnCheck, then OnItemClick. "hover" comes
    // from the direct call, and "before" from PopupAtPoint, which the veto stops short of OnPopup.
    EXPECT_EQ(f.Log, "item 0;click Open;check;item 3;hover;before;");
    EXPECT_TRUE(wrap->Checked());
    // ExecuteItem toggled wrap on; turning it back off keeps what WriteForm writes next equal to
    // the text that was read, which the round-trip test compares.
    wrap->SetChecked(false);
    ASSERT_TRUE(menu.OnPopup);
    // Raised by hand because the veto kept PopupAtPoint from raising it; this shows the reader
    // bound OnPopup.
    menu.OnPopup(&menu);
    EXPECT_EQ(f.Log, "item 0;click Open;check;item 3;hover;before;popup;");
}

struct MenuStreamTest : ::testing::Test {
    TForm* form = nullptr;

    // Each test starts from a fixed headless screen, an empty blur cache and the light theme, with
    // a fresh form under the application root that owns the menus the test creates.
    void SetUp() override
    {
        Headless().SetScreenSize(1920, 1080);
        TBlurCache::Instance().Reset();
        ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
        form = new TForm(Application().Root());
    }
    void TearDown() override
    {
        // Popups are closed before the form that owns the menus is freed.
        Application().ClosePopups();
        form->Free();
        TBlurCache::Instance().Reset();
    }
};

// Every item property the stream carries, compared level by level.
void ExpectSameItems(const FXPopupComponent& a, const FXPopupComponent& b)
{
    // Asserting the counts first keeps the loop from indexing past the shorter list; the function
    // then recurses into each item's sub-items.
    ASSERT_EQ(a.GetMenuItemCount(), b.GetMenuItemCount());
    for (int i = 0; i < a.GetMenuItemCount(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const FXPopupItem& x = *a.GetMenuItem(i);
        const FXPopupItem& y = *b.GetMenuItem(i);
        // Loaded items must belong to their new parent, not to the source menu.
        EXPECT_EQ(y.Owner(), &b);
        EXPECT_EQ(x.Text(), y.Text());
        EXPECT_EQ(x.Hint(), y.Hint());
        EXPECT_EQ(x.Shortcut(), y.Shortcut());
        EXPECT_EQ(x.Checked(), y.Checked());
        EXPECT_EQ(x.AutoCheck(), y.AutoCheck());
        EXPECT_EQ(x.RadioItem(), y.RadioItem());
        EXPECT_EQ(x.Enabled(), y.Enabled());
        EXPECT_EQ(x.Visible(), y.Visible());
        EXPECT_EQ(x.IsDefault(), y.IsDefault());
        EXPECT_EQ(x.Image()->Enabled(), y.Image()->Enabled());
        EXPECT_EQ(x.Image()->IconType(), y.Image()->IconType());
        EXPECT_EQ(x.Image()->SelectSegoe(), y.Image()->SelectSegoe());
        // Only the bitmap width is compared here; ExpectMenuForm checks the pixel bytes.
        EXPECT_EQ(x.Image()->SelectBitmap().Width(), y.Image()->SelectBitmap().Width());
        ExpectSameItems(x, y);
    }
}

} // namespace

TEST_F(MenuStreamTest, ItemsSavedToAStreamLoadBackEqualWithSubItems)
{
    auto* menu = new FXPopupMenu(form);
    FXPopupItem* open = menu->Items().AddNew();
    // A quote, a tab and non-ASCII bytes in the text exercise the stream's string escaping.
    open->SetText("Open 'file'\tnow \xE2\x98\xBA");
    open->SetShortcut("Ctrl+O");
    open->SetHint("Opens a file");
    open->SetAutoCheck(true);
    open->SetChecked(true);
    // A separator, a hidden item with a two-level sub-menu, and a disabled item with a bitmap and
    // a glyph together cover every property ExpectSameItems compares.
    menu->Items().AddNew()->SetIsSeparator(true);
    FXPopupItem* recent = menu->Items().AddNew();
    recent->SetText("Recent");
    recent->SetVisible(false);
    recent->Items().AddNew()->SetText("a.txt");
    FXPopupItem* b = recent->Items().AddNew();
    b->SetText("b.txt");
    b->SetRadioItem(true);
    b->SetChecked(true);
    b->Items().AddNew()->SetText("deeper");
    FXPopupItem* logo = menu->Items().AddNew();
    logo->SetEnabled(false);
    logo->Image()->SetEnabled(true);
    logo->Image()->SetIconType(FXIconType::BitMap);
    logo->Image()->SetSelectBitmap(TBitmap(5, 2));
    logo->Image()->SetSelectSegoe("\xEE\x9C\x8C");

    Bytes data;
    menu->Items().SaveToStream(data);

    auto* copy = new FXPopupMenu(form);
    copy->Items().AddNew()->SetText("replaced"); // loading replaces what was there
    copy->Items().LoadFromStream(data);
    ExpectSameItems(*menu, *copy);
    Bytes again;
    // Saving the loaded copy must give identical bytes, so nothing is lost or added on load.
    copy->Items().SaveToStream(again);
    EXPECT_EQ(again, data);

    // Empty data is an empty list.
    copy->Items().LoadFromStream({});
    EXPECT_EQ(copy->GetMenuItemCount(), 0);
}

TEST_F(MenuStreamTest, BadItemDataIsRefusedAndTheItemsStay)
{
    auto* menu = new FXPopupMenu(form);
    FXPopupItem* kept = menu->Items().AddNew();
    kept->SetName("Kept");
    kept->SetText("kept");
    // Each malformed buffer is built by hand. huge announces 0x10000000 items in four bytes.
    // negative holds a count that reads as -1. longItem has one item claiming 100 bytes with only
    // one present. stray is a valid list followed by an extra zero byte.
    Bytes huge;
    PutU32(huge, 0x10000000);
    Bytes negative;
    PutU32(negative, 0xFFFFFFFF);
    Bytes longItem;
    PutU32(longItem, 1);
    PutU32(longItem, 100);
    longItem.push_back('x');
    Bytes stray = ItemData({"object FXPopupItem\nend\n"});
    stray.push_back(0);
    const struct {
        const char* Name;
        Bytes Data;
        const char* Error;
    } cases[] = {
        {"short count", {1, 0}, "Item: the data ends inside the item count"},
        {"negative count", negative, "Item: invalid item count -1"},
        {"count beyond the data", huge, "items announced in 4 bytes"},
        {"item beyond the data", longItem, "Item: item 1 runs past the end of the data"},
        {"bytes after the items", stray, "Item: 1 bytes after the last item"},
        {"no form text", ItemData({"\xFF\xFE garbage"}), "Item 1:1:"},
        {"unknown property", ItemData({"object FXPopupItem\n  Colour = 1\nend\n"}), "Item 1:2:"},
        {"unknown handler", ItemData({"object FXPopupItem\n  OnClick = Nowhere\nend\n"}),
         "handler Nowhere for OnClick not found"},
        {"second item bad", ItemData({"object Kept: FXPopupItem\nend\n", "object X: Nope\nend\n"}),
         "Item 2:1:"},
        {"nested garbage", ItemData({"object FXPopupItem\n  Items.Item = {0100}\nend\n"}),
         "Item: the data ends inside the item count"},
    };
    // Each case must throw EReadError containing the expected fragment and leave the original item
    // untouched, so a failed load leaves the existing list as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            menu->Items().LoadFromStream(c.Data);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
        }
        ASSERT_EQ(menu->GetMenuItemCount(), 1);
        // The "second item bad" case parses an item named Kept first; the original item still
        // holds that name afterwards.
        EXPECT_EQ(menu->GetMenuItem(0), kept);
        EXPECT_EQ(kept->Name(), "Kept");
        EXPECT_EQ(menu->ComponentCount(), 1); // nothing half-read left behind
    }

    // Through a form file: the line of the property and the reason.
    auto* window = new TMenuTestForm(Application().Root());
    const TFormReadResult r = ReadForm(window,
                                       "object F: TMenuTestForm\n  object Menu1: FXPopupMenu\n"
                                       "    Items.Item = {0100}\n  end\nend\n",
                                       "bad.dfm");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "bad.dfm:3: Item: the data ends inside the item count");
    const TFormReadResult point = ReadForm(window,
                                           "object F: TMenuTestForm\n  object Button1: FXButton\n"
                                           "    Position.Point = {0102}\n  end\nend\n",
                                           "bad.dfm");
    EXPECT_EQ(point.Error, "bad.dfm:3: Point: 8 bytes expected, 2 found");
    const TFormReadResult bitmap = ReadForm(window,
                                            "object F: TMenuTestForm\n  object Button1: FXButton\n"
                                            "    Image.SelectBitmap.Data = {0102}\n  end\nend\n",
                                            "bad.dfm");
    // For the bitmap case, only the file and line prefix is checked.
    EXPECT_EQ(bitmap.Error.rfind("bad.dfm:3: ", 0), 0u) << bitmap.Error;
    window->Free();
}

TEST_F(MenuStreamTest, AFormFileWithAMenuReadsWritesAndReadsBackTheSame)
{
    auto* first = new TMenuTestForm(Application().Root());
    LoadForm(first, MenuFormText(), "menu.dfm");
    {
        SCOPED_TRACE("read");
        ExpectMenuForm(*first);
    }
    // The written text is the reference: second must read it back into the same tree and write it
    // out byte for byte again.
    const std::string written = WriteForm(first);
    first->SetName("FirstMenuForm"); // form names are unique in the application

    auto* second = new TMenuTestForm(Application().Root());
    const TFormReadResult r = ReadForm(second, written, "written.dfm");
    ASSERT_TRUE(r.Ok) << r.Error << "\n" << written;
    {
        SCOPED_TRACE("written and read back");
        ExpectMenuForm(*second);
    }
    ExpectSameItems(*first->Menu1, *second->Menu1);
    EXPECT_EQ(WriteForm(second), written);

    // A control does not keep a freed menu.
    second->Menu1->Free();
    EXPECT_EQ(second->Button1->PopupMenu(), nullptr);
    second->Free();
    first->Free();
}
