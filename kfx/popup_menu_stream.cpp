// The menu items as one binary property ("Item"): a count, then each item as a component of its
// own in the form-file text syntax, so an item's Image and Items (its sub-menu) nest without a
// second format. Reading builds the new items beside the old ones and swaps them in only when
// all of them read, so bad data leaves the menu as it was.

#include "kfx/popup_menu.h"

#include "platform/core/exceptions.h"
#include "platform/core/form_reader.h"
#include "platform/core/form_writer.h"

#include <string_view>

using namespace platform;

namespace kfx {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at)
{
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b)
        v = (v << 8) | in[at + static_cast<std::size_t>(b)];
    return v;
}

[[noreturn]] void Bad(const std::string& what) { throw EReadError("Item: " + what); }

// The item texts of the data, checked for length before anything is built.
std::vector<std::string_view> SplitItems(const std::vector<std::uint8_t>& data)
{
    std::vector<std::string_view> texts;
    if (data.empty())
        return texts;
    if (data.size() < 4)
        Bad("the data ends inside the item count");
    const auto count = static_cast<std::int32_t>(GetU32(data, 0));
    if (count < 0)
        Bad("invalid item count " + std::to_string(count));
    if (static_cast<std::size_t>(count) > (data.size() - 4) / 4)
        Bad(std::to_string(count) + " items announced in " + std::to_string(data.size()) +
            " bytes");
    std::size_t pos = 4;
    for (std::int32_t i = 0; i < count; ++i) {
        if (data.size() - pos < 4)
            Bad("the data ends before item " + std::to_string(i + 1));
        const std::uint32_t length = GetU32(data, pos);
        pos += 4;
        if (length > data.size() - pos)
            Bad("item " + std::to_string(i + 1) + " runs past the end of the data");
        texts.emplace_back(reinterpret_cast<const char*>(data.data() + pos), length);
        pos += length;
    }
    if (pos != data.size())
        Bad(std::to_string(data.size() - pos) + " bytes after the last item");
    return texts;
}

} // namespace

void FXPopupItems::DefineProperties(TClassBuilder<FXPopupItems>& c)
{
    c.Binary(
         "Item",
         [](FXPopupItems* o) {
             std::vector<std::uint8_t> data;
             o->SaveToStream(data);
             return data;
         },
         &FXPopupItems::LoadFromStream)
        .Stored(&FXPopupItems::HasItems);
}

TComponent* FXPopupItems::HandlerRoot() const
{
    TComponent* c = FOwner;
    while (c && c->Owner() && dynamic_cast<FXPopupContainer*>(c))
        c = c->Owner();
    return c;
}

void FXPopupItems::SaveToStream(std::vector<std::uint8_t>& Stream) const
{
    TComponent* handlers = HandlerRoot();
    PutU32(Stream, static_cast<std::uint32_t>(FItems.size()));
    for (FXPopupItem* item : FItems) {
        const std::string text = WriteComponent(item, handlers);
        PutU32(Stream, static_cast<std::uint32_t>(text.size()));
        Stream.insert(Stream.end(), text.begin(), text.end());
    }
}

void FXPopupItems::LoadFromStream(const std::vector<std::uint8_t>& Stream)
{
    const std::vector<std::string_view> texts = SplitItems(Stream);

    // The old items step aside, their names freed for the new ones.
    std::vector<FXPopupItem*> old;
    old.swap(FItems);
    std::vector<std::string> oldNames;
    for (FXPopupItem* item : old) {
        oldNames.push_back(item->Name());
        item->SetName("");
    }
    try {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto* item = new FXPopupItem(FOwner);
            FItems.push_back(item);
            TComponent* handlers = HandlerRoot();
            const TFormReadResult read = ReadComponent(
                item, texts[i], "Item " + std::to_string(i + 1), handlers ? handlers : item);
            if (!read.Ok)
                throw EReadError(read.Error);
        }
    } catch (...) {
        Clear(true);
        FItems = std::move(old);
        for (std::size_t i = 0; i < FItems.size(); ++i)
            FItems[i]->SetName(oldNames[i]);
        throw;
    }
    for (FXPopupItem* item : old)
        item->Free();
}

} // namespace kfx
