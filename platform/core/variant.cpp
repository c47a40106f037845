/*
 * Converts Variant values between types and into text. Each As* accessor accepts its own type plus
 * a fixed set of conversions, and otherwise ends in Mismatch, which throws EConvertError naming
 * the source type, its ToString text and the wanted type. ToString gives a literal-like form for
 * each type: quoted strings with doubled quotes, the shortest float that reads back equal, sets
 * and binary as hex, and lists in parentheses. Text becomes numbers through ParseInteger and
 * ParseFloat.
 */
#include "platform/core/variant.h"

#include "platform/core/exceptions.h"
#include "platform/core/object.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// ASCII-only case folding; both strings must end together, so "tru" against "true" fails because
// b[3] is not the terminator.
bool EqualsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == 0;
}

// Accepts leading spaces only, then an optional sign, a '$' or 0x/0X hex prefix, and digits that
// must reach the end. For example, "-$10" gives negative, base 16, magnitude 16, so value -16.
bool ParseInteger(const std::string& text, std::int64_t& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ')
        ++first;
    bool negative = false;
    if (first < last && (*first == '-' || *first == '+'))
        negative = *first++ == '-';
    int base = 10;
    if (first < last && *first == '$') {
        base = 16;
        ++first;
    } else if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(first, last, magnitude, base);
    // Rejects trailing characters, a number too large for 64 bits, or no digits at all, as in ""
    // or "-".
    if (ec != std::errc() || end != last || first == last)
        return false;
    if (negative) {
        // Negative magnitudes may reach 2^63, e.g. "-9223372036854775808"; the unsigned
        // subtraction wraps to the matching two's-complement value.
        if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1)
            return false;
        value = std::int64_t(0 - magnitude);
    } else {
        // Only decimal is range-checked, so hex text is taken as a 64-bit pattern:
        // "$FFFFFFFFFFFFFFFF" becomes -1.
        if (base == 10 && magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return false;
        value = std::int64_t(magnitude);
    }
    return true;
}

bool ParseFloat(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    // errno is cleared so that only an ERANGE from this strtod call counts; the whole text must be
    // consumed.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size();
}

} // namespace

Variant Variant::Ident(std::string name)
{
    Variant v;
    v.FValue = IdentName{std::move(name)};
    return v;
}

Variant Variant::SetBits(std::uint64_t bits)
{
    Variant v;
    v.FValue = SetValue{bits};
    return v;
}

Variant Variant::Strings(const std::vector<std::string>& items)
{
    List list;
    list.reserve(items.size());
    for (const auto& s : items)
        list.emplace_back(s);
    return Variant(std::move(list));
}

const char* Variant::TypeName(Type type)
{
    switch (type) {
    case Type::Empty:
        return "Empty";
    case Type::Boolean:
        return "Boolean";
    case Type::Integer:
        return "Integer";
    case Type::Float:
        return "Float";
    case Type::String:
        return "String";
    case Type::Ident:
        return "Identifier";
    case Type::Set:
        return "Set";
    case Type::Object:
        return "Object";
    case Type::Binary:
        return "Binary";
    case Type::List:
        return "List";
    case Type::Method:
        return "Method";
    }
    return "?";
}

void Variant::Mismatch(const char* wanted) const
{
    throw EConvertError("Cannot convert " + std::string(TypeName(GetType())) + " value " +
                        ToString() + " to " + wanted);
}

bool Variant::AsBoolean() const
{
    switch (GetType()) {
    case Type::Boolean:
        return std::get<bool>(FValue);
    case Type::Integer:
        return std::get<std::int64_t>(FValue) != 0;
    case Type::String:
    case Type::Ident: {
        // String and Ident share one case-insensitive check; any other text falls through to
        // Mismatch.
        const std::string& s = GetType() == Type::String ? std::get<std::string>(FValue)
                                                         : std::get<IdentName>(FValue).Name;
        if (EqualsNoCase(s, "true"))
            return true;
        if (EqualsNoCase(s, "false"))
            return false;
        break;
    }
    default:
        break;
    }
    Mismatch("Boolean");
}

std::int64_t Variant::AsInteger() const
{
    switch (GetType()) {
    case Type::Integer:
        return std::get<std::int64_t>(FValue);
    case Type::Boolean:
        return std::get<bool>(FValue) ? 1 : 0;
    case Type::Set:
        // The set bits are reinterpreted as signed, so a set with bit 63 comes back negative.
        return std::int64_t(std::get<SetValue>(FValue).Bits);
    case Type::Float: {
        double d = std::get<double>(FValue);
        // Only whole values below about 9.2e18 in magnitude convert; 2.5, NaN and infinities fail
        // and reach Mismatch.
        if (std::nearbyint(d) == d && std::fabs(d) < 9.2e18)
            return std::int64_t(d);
        break;
    }
    case Type::String: {
        std::int64_t v = 0;
        if (ParseInteger(std::get<std::string>(FValue), v))
            return v;
        break;
    }
    default:
        break;
    }
    Mismatch("Integer");
}

double Variant::AsFloat() const
{
    switch (GetType()) {
    case Type::Float:
        return std::get<double>(FValue);
    case Type::Integer:
        return double(std::get<std::int64_t>(FValue));
    case Type::Boolean:
        return std::get<bool>(FValue) ? 1.0 : 0.0;
    case Type::String: {
        double v = 0;
        if (ParseFloat(std::get<std::string>(FValue), v))
            return v;
        break;
    }
    default:
        break;
    }
    Mismatch("Float");
}

std::string Variant::AsString() const
{
    switch (GetType()) {
    case Type::String:
        return std::get<std::string>(FValue);
    case Type::Empty:
        return {};
    case Type::Boolean:
    case Type::Integer:
    case Type::Float:
    case Type::Ident:
        // These go through ToString, so an Integer 42 gives "42" and a Boolean gives "True" or
        // "False", never quoted.
        return ToString();
    default:
        break;
    }
    Mismatch("String");
}

const std::string& Variant::AsIdent() const
{
    if (GetType() == Type::Ident)
        return std::get<IdentName>(FValue).Name;
    // The reference points into this Variant and stays valid only while its value is unchanged.
    if (GetType() == Type::String)
        return std::get<std::string>(FValue);
    Mismatch("Identifier");
}

std::uint64_t Variant::AsSet() const
{
    if (GetType() == Type::Set)
        return std::get<SetValue>(FValue).Bits;
    if (GetType() == Type::Integer)
        return std::uint64_t(std::get<std::int64_t>(FValue));
    Mismatch("Set");
}

TObject* Variant::AsObject() const
{
    if (GetType() == Type::Object)
        return std::get<TObject*>(FValue);
    if (GetType() == Type::Empty)
        return nullptr;
    Mismatch("Object");
}

const Variant::Bytes& Variant::AsBinary() const
{
    if (GetType() == Type::Binary)
        return std::get<Bytes>(FValue);
    Mismatch("Binary");
}

const Variant::List& Variant::AsList() const
{
    if (GetType() == Type::List)
        return std::get<List>(FValue);
    Mismatch("List");
}

std::vector<std::string> Variant::AsStrings() const
{
    std::vector<std::string> out;
    // An Empty value reads as an empty list; any other non-list throws through AsList, and each
    // item must pass AsString.
    if (GetType() == Type::Empty)
        return out;
    for (const Variant& item : AsList())
        out.push_back(item.AsString());
    return out;
}

TMethodRef Variant::AsMethod() const
{
    if (GetType() == Type::Method)
        return std::get<TMethodRef>(FValue);
    if (GetType() == Type::Empty)
        return {};
    Mismatch("Method");
}

std::string Variant::ToString() const
{
    switch (GetType()) {
    case Type::Empty:
        return "(empty)";
    case Type::Boolean:
        return std::get<bool>(FValue) ? "True" : "False";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(FValue));
    case Type::Float: {
        char buf[64];
        // Seventeen significant digits always round-trip a double, so this is the fallback when no
        // shorter form is found.
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(FValue));
        // The shortest text that reads back the same.
        for (int precision = 1; precision <= 17; ++precision) {
            char shorter[64];
            std::snprintf(shorter, sizeof shorter, "%.*g", precision, std::get<double>(FValue));
            if (std::strtod(shorter, nullptr) == std::get<double>(FValue))
                return shorter;
        }
        return buf;
    }
    case Type::String: {
        std::string out = "'";
        for (char c : std::get<std::string>(FValue)) {
            // Quotes are doubled, so it's becomes 'it''s'.
            if (c == '\'')
                out += "''";
            else
                out += c;
        }
        return out + "'";
    }
    case Type::Ident:
        return std::get<IdentName>(FValue).Name;
    case Type::Set: {
        char buf[32];
        // Bits 5 print as "[$5]".
        std::snprintf(buf, sizeof buf, "[$%llX]",
                      static_cast<unsigned long long>(std::get<SetValue>(FValue).Bits));
        return buf;
    }
    case Type::Object: {
        TObject* o = std::get<TObject*>(FValue);
        return o ? "<" + o->ClassName() + ">" : "nil";
    }
    case Type::Binary: {
        static const char hex[] = "0123456789ABCDEF";
        std::string out = "{";
        for (std::uint8_t b : std::get<Bytes>(FValue)) {
            // High nibble first: byte 0xAB gives "AB".
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        return out + "}";
    }
    case Type::List: {
        std::string out = "(";
        bool first = true;
        for (const Variant& v : std::get<List>(FValue)) {
            if (!first)
                out += ' ';
            // Nested lists recurse, so a list holding 1 and a list of 2 prints as "(1 (2))".
            out += v.ToString();
            first = false;
        }
        return out + ")";
    }
    case Type::Method:
        return "<method>";
    }
    return {};
}

} // namespace platform
