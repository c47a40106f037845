#pragma once

// The value type that carries property values between the reflection, the form reader and C++
// callers. It holds one of a few kinds only: the property kinds map onto them (an enumeration
// travels as its ordinal, a set as its bit mask), plus an unresolved identifier and a list, which
// is what a form file writes before the reader knows the property it goes to.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class TObject;
struct TMethodInfo;

// A handler bound to an instance: what an event property is set to by name.
struct TMethodRef {
    TObject* Data = nullptr;
    const TMethodInfo* Info = nullptr;

    friend bool operator==(const TMethodRef&, const TMethodRef&) = default;
};

class Variant {
public:
    enum class Type : std::uint8_t {
        Empty,
        Boolean,
        Integer,
        Float,
        String,
        Ident,
        Set,
        Object,
        Binary,
        List,
        Method
    };
    using Bytes = std::vector<std::uint8_t>;
    using List = std::vector<Variant>;

    // Construction
    Variant() = default;
    Variant(bool value) : FValue(value) {}
    Variant(int value) : FValue(std::int64_t(value)) {}
    Variant(unsigned value) : FValue(std::int64_t(value)) {}
    Variant(long value) : FValue(std::int64_t(value)) {}
    Variant(long long value) : FValue(std::int64_t(value)) {}
    Variant(unsigned long value) : FValue(std::int64_t(value)) {}
    Variant(unsigned long long value) : FValue(std::int64_t(value)) {}
    Variant(double value) : FValue(value) {}
    Variant(const char* value) : FValue(std::string(value)) {}
    Variant(std::string value) : FValue(std::move(value)) {}
    Variant(std::nullptr_t) : FValue(static_cast<TObject*>(nullptr)) {}
    Variant(TObject* value) : FValue(value) {}
    Variant(Bytes value) : FValue(std::move(value)) {}
    Variant(List value) : FValue(std::move(value)) {}
    Variant(TMethodRef value) : FValue(value) {}
    static Variant Ident(std::string name);
    static Variant SetBits(std::uint64_t bits);
    static Variant Strings(const std::vector<std::string>& items);

    // Inspection
    Type GetType() const { return static_cast<Type>(FValue.index()); }
    bool IsEmpty() const { return GetType() == Type::Empty; }
    static const char* TypeName(Type type);

    // Conversion. Numbers, booleans and numeric strings convert into each other; anything
    // else raises EConvertError naming both kinds.
    bool AsBoolean() const;
    std::int64_t AsInteger() const;
    double AsFloat() const;
    std::string AsString() const;
    const std::string& AsIdent() const;
    std::uint64_t AsSet() const;
    TObject* AsObject() const;
    const Bytes& AsBinary() const;
    const List& AsList() const;
    std::vector<std::string> AsStrings() const;
    TMethodRef AsMethod() const;

    // A readable rendering for messages and tests (form-file spelling where there is one).
    std::string ToString() const;

    friend bool operator==(const Variant& a, const Variant& b) { return a.FValue == b.FValue; }

private:
    struct IdentName {
        std::string Name;
        friend bool operator==(const IdentName&, const IdentName&) = default;
    };
    struct SetValue {
        std::uint64_t Bits = 0;
        friend bool operator==(const SetValue&, const SetValue&) = default;
    };
    [[noreturn]] void Mismatch(const char* wanted) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::string, IdentName, SetValue,
                 TObject*, Bytes, List, TMethodRef>
        FValue;
};

} // namespace platform
