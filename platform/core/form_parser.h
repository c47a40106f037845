#pragma once

// The text form-file syntax, parsed into a tree without touching any component. Keeping the parse
// apart from the reader means a syntax error is found before anything is created, and the tree
// can be checked by tools and tests.
//
//   object GameForm: TGameForm
//     Caption = 'Chess'
//     Font.Style = [fsBold]
//     object DrawBox: TPaintBox
//       OnPaint = DrawBoxPaint
//     end
//   end
//
// Values: integers (also negative and $hex), floats, identifiers, strings ('...' with '' for a
// quote, #nnn character codes, + joining pieces across lines), sets [a, b], binary {hex},
// collections <item ... end> and lists ('a' 'b'). Lines starting with // are comments.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TFormItem;

struct TFormValue {
    enum class Kind : std::uint8_t { Integer, Float, String, Ident, Set, Binary, List, Collection };
    Kind ValueKind = Kind::Integer;
    int Line = 0;
    std::int64_t Int = 0;
    double Float = 0;
    std::string Text;                 // String, Ident
    std::vector<std::string> Names;   // Set
    std::vector<std::uint8_t> Bytes;  // Binary
    std::vector<TFormValue> Items;    // List
    std::vector<TFormItem> CollItems; // Collection
};

struct TFormProperty {
    std::string Path; // "Left", "Font.Size"
    int Line = 0;
    TFormValue Value;
};

struct TFormItem {
    int Line = 0;
    std::vector<TFormProperty> Properties;
};

struct TFormObject {
    std::string Name;
    std::string ClassName;
    int Line = 0;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;
};

struct TFormParseResult {
    bool Ok = false;
    std::string Error; // "file:line: what"
    TFormObject Root;
};

TFormParseResult ParseForm(std::string_view text, const std::string& fileName);

} // namespace platform
