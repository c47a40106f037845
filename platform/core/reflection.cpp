/*
 * Provides the runtime type information behind reading properties by name. It converts enumeration
 * and set values to and from names, and keeps tables of named integer constants per type name.
 * Class records hold properties, methods, fields and message handlers, and these are looked up
 * case-insensitively from the class up through its parents. A global registry creates components
 * by class name. Dotted property paths are accessed through ResolvePropPath and CoercePropValue: a
 * write resolves the path, converts the Variant to the property's kind, then calls the setter. The
 * registry and the constant tables are each guarded by their own mutex.
 */
#include "platform/core/reflection.h"

#include "platform/core/component.h"
#include "platform/core/exceptions.h"

#include <limits>
#include <map>
#include <mutex>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Enumerations

TEnumInfo::TEnumInfo(std::string typeName, std::vector<std::string> names)
    : FTypeName(std::move(typeName)), FNames(std::move(names))
{}

// The match ignores case, and the first match wins. The result is -1 when the name is not found.
int TEnumInfo::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < FNames.size(); ++i)
        if (SameText(FNames[i], name))
            return static_cast<int>(i);
    return -1;
}

const std::string& TEnumInfo::NameOf(int ordinal) const
{
    // A static empty string lets an out-of-range ordinal return a valid reference.
    static const std::string unknown;
    if (ordinal < 0 || ordinal >= Count())
        return unknown;
    return FNames[static_cast<std::size_t>(ordinal)];
}

// Bit i stands for the name at ordinal i, and bits at or beyond Count or 64 are ignored. With
// names A, B, C, bits 0b101 give "[A, C]" and 0 gives "[]".
std::string SetToString(const TEnumInfo& info, std::uint64_t bits)
{
    std::string out = "[";
    for (int i = 0; i < info.Count() && i < 64; ++i) {
        if (bits & (std::uint64_t(1) << i)) {
            // The check is true only after a name has followed the opening bracket, so a comma
            // appears only between names.
            if (out.size() > 1)
                out += ", ";
            out += info.NameOf(i);
        }
    }
    return out + "]";
}

namespace {
// Only space, tab, CR and LF count as whitespace.
std::string Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

std::uint64_t SetBit(const TEnumInfo& info, std::string_view name)
{
    int index = info.IndexOf(name);
    // Unknown names and ordinals of 64 or more throw, since neither can be given a bit in the
    // 64-bit set.
    if (index < 0 || index >= 64)
        throw EPropertyError("'" + std::string(name) + "' is not a value of " + info.TypeName());
    return std::uint64_t(1) << index;
}
} // namespace

std::uint64_t StringToSet(const TEnumInfo& info, std::string_view text)
{
    std::string body = Trim(text);
    // Brackets are required after trimming, so "A, B" is rejected but " [A] " is accepted.
    if (body.size() < 2 || body.front() != '[' || body.back() != ']')
        throw EPropertyError("Invalid set value " + body + " (expected [a, b])");
    body = body.substr(1, body.size() - 2);
    std::uint64_t bits = 0;
    std::size_t start = 0;
    // The "<=" lets the item after the last comma be read, including an empty one at the end of
    // the body.
    while (start <= body.size()) {
        std::size_t comma = body.find(',', start);
        std::string item = Trim(std::string_view(body).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start));
        // An empty item is accepted only as the whole body: "[]" and "[ ]" give 0, while "[,A]"
        // and "[A,]" throw. Duplicates such as "[A, A]" just set the same bit again.
        if (item.empty()) {
            if (comma != std::string::npos || bits != 0)
                throw EPropertyError("Invalid set value [" + body + "]");
        } else {
            bits |= SetBit(info, item);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return bits;
}

// ---------------------------------------------------------------------------------------------
// Identifier constants

namespace {
struct IdentTable {
    // A later registration of a name overwrites its value, so IdentToInt returns the newest value.
    std::map<std::string, std::int64_t> ByName; // lower-case keys
    // emplace never overwrites, so IntToIdent returns the first name registered for a value.
    std::map<std::int64_t, std::string> ByValue;
};
std::mutex& IdentMutex()
{
    static std::mutex m;
    return m;
}
std::map<std::string, IdentTable>& IdentTables()
{
    static std::map<std::string, IdentTable> tables;
    return tables;
}
} // namespace

// Type names are lower-cased as well, so the type name is looked up case-insensitively.
void RegisterIntegerIdents(const std::string& typeName,
                           const std::vector<std::pair<std::string, std::int64_t>>& idents)
{
    std::lock_guard lock(IdentMutex());
    IdentTable& table = IdentTables()[LowerCase(typeName)];
    for (const auto& [name, value] : idents) {
        table.ByName[LowerCase(name)] = value;
        table.ByValue.emplace(value, name);
    }
}

// On false the output is not touched. This happens when the type has no table or the name is
// unknown.
bool IdentToInt(const std::string& typeName, std::string_view ident, std::int64_t& value)
{
    std::lock_guard lock(IdentMutex());
    auto t = IdentTables().find(LowerCase(typeName));
    if (t == IdentTables().end())
        return false;
    auto it = t->second.ByName.find(LowerCase(ident));
    if (it == t->second.ByName.end())
        return false;
    value = it->second;
    return true;
}

bool IntToIdent(const std::string& typeName, std::int64_t value, std::string& ident)
{
    std::lock_guard lock(IdentMutex());
    auto t = IdentTables().find(LowerCase(typeName));
    if (t == IdentTables().end())
        return false;
    auto it = t->second.ByValue.find(value);
    if (it == t->second.ByValue.end())
        return false;
    ident = it->second;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Records

const char* TypeKindName(TTypeKind kind)
{
    switch (kind) {
    case TTypeKind::Integer:
        return "Integer";
    case TTypeKind::Int64:
        return "Int64";
    case TTypeKind::Enumeration:
        return "Enumeration";
    case TTypeKind::Boolean:
        return "Boolean";
    case TTypeKind::Set:
        return "Set";
    case TTypeKind::Float:
        return "Float";
    case TTypeKind::String:
        return "String";
    case TTypeKind::Class:
        return "Class";
    case TTypeKind::Method:
        return "Method";
    case TTypeKind::Binary:
        return "Binary";
    case TTypeKind::StringList:
        return "String list";
    }
    return "?";
}

// Stored is false when StoredFlag is off, when StoredFn says no, or when the current value equals
// the default. A property with HasDefault but no Getter is always stored.
bool TPropInfo::IsStored(TObject* instance) const
{
    if (!StoredFlag)
        return false;
    if (StoredFn && !StoredFn(instance))
        return false;
    if (HasDefault && Getter && Getter(instance) == Default)
        return false;
    return true;
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, Factory factory)
    : FName(std::move(name)), FParent(parent), FFactory(factory)
{}

// The comparison is by address of the class record, and a class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (c == &other)
            return true;
    return false;
}

// Classes registered without a factory cannot be created by name and throw EClassNotFound.
TComponent* TClassInfo::Create(TComponent* owner) const
{
    if (!FFactory)
        throw EClassNotFound("Class " + FName + " cannot be created by name");
    return FFactory(owner);
}

// The nearest class wins, so a redeclared property shadows its parent's. FindMethod and FindField
// search the same way.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const
{
    std::string key = LowerCase(name);
    for (const TClassInfo* c = this; c; c = c->FParent) {
        auto it = c->FPropIndex.find(key);
        if (it != c->FPropIndex.end())
            return it->second;
    }
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const
{
    std::string key = LowerCase(name);
    for (const TClassInfo* c = this; c; c = c->FParent) {
        auto it = c->FMethodIndex.find(key);
        if (it != c->FMethodIndex.end())
            return it->second;
    }
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const
{
    std::string key = LowerCase(name);
    for (const TClassInfo* c = this; c; c = c->FParent) {
        auto it = c->FFieldIndex.find(key);
        if (it != c->FFieldIndex.end())
            return it->second;
    }
    return nullptr;
}

// Only this class's own handlers are searched. TObject::DispatchFrom does the walk up through the
// parents.
const TMessageHandler* TClassInfo::FindOwnMessageHandler(std::uint32_t msg) const
{
    auto it = FMessages.find(msg);
    return it == FMessages.end() ? nullptr : &it->second;
}

// The list is rebuilt on each call. The parent's order is kept, a redeclared property takes its
// parent's slot, and new properties are appended. For example, a parent with [A, B] and a child
// declaring B and C give [A, B (child's), C].
std::vector<const TPropInfo*> TClassInfo::Properties() const
{
    std::vector<const TPropInfo*> out;
    if (FParent)
        out = FParent->Properties();
    for (const TPropInfo& p : FProps) {
        // A redeclared property replaces the parent's entry in place.
        bool replaced = false;
        for (auto& existing : out)
            if (SameText(existing->Name, p.Name)) {
                existing = &p;
                replaced = true;
            }
        if (!replaced)
            out.push_back(&p);
    }
    return out;
}

TPropInfo& TClassInfo::AddProperty(TPropInfo info)
{
    std::string key = LowerCase(info.Name);
    FProps.push_back(std::move(info));
    // Adding the same name again points the lookup at the later entry.
    FPropIndex[key] = &FProps.back();
    return FProps.back();
}

void TClassInfo::AddMethod(TMethodInfo info)
{
    std::string key = LowerCase(info.Name);
    FMethods.push_back(std::move(info));
    FMethodIndex[key] = &FMethods.back();
}

void TClassInfo::AddField(TFieldInfo info)
{
    std::string key = LowerCase(info.Name);
    FFields.push_back(std::move(info));
    FFieldIndex[key] = &FFields.back();
}

void TClassInfo::AddMessageHandler(std::uint32_t msg, TMessageHandler handler)
{
    // A second handler for the same message replaces the first.
    FMessages[msg] = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}
std::map<std::string, const TClassInfo*>& Registry()
{
    static std::map<std::string, const TClassInfo*> classes;
    return classes;
}
} // namespace

void RegisterClass(const TClassInfo& cls)
{
    std::lock_guard lock(RegistryMutex());
    // The registry stores the record's address, so the record must stay alive for as long as it
    // can be looked up. A later class with the same name, in any case, replaces the earlier one.
    Registry()[LowerCase(cls.Name())] = &cls;
}

// GetClass returns nullptr when the name is unknown, whereas FindClass throws EClassNotFound.
const TClassInfo* GetClass(std::string_view name)
{
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(LowerCase(name));
    return it == Registry().end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::string_view name)
{
    if (const TClassInfo* cls = GetClass(name))
        return *cls;
    throw EClassNotFound("Class " + std::string(name) + " not found");
}

TComponent* CreateComponent(std::string_view className, TComponent* owner)
{
    const TClassInfo& cls = FindClass(className);
    // The class is checked before its factory runs, so a registered class that is not a component
    // never gets created here.
    if (!cls.InheritsFrom(TComponent::StaticClass()))
        throw EClassNotFound("Class " + cls.Name() + " is not a component");
    return cls.Create(owner);
}

// ---------------------------------------------------------------------------------------------
// Access by name

const TPropInfo* FindPropInfo(const TObject* instance, std::string_view name)
{
    return instance ? instance->ClassType().FindProperty(name) : nullptr;
}

bool IsPublishedProp(const TObject* instance, std::string_view name)
{
    return FindPropInfo(instance, name) != nullptr;
}

// For "Font.Size", each segment is found on the current object. Every segment but the last must be
// a Class-kind property whose value is a non-null object, and that object becomes the next one
// searched. The result pairs the object that owns the last segment with that segment's property.
TPropTarget ResolvePropPath(TObject* instance, std::string_view path)
{
    if (!instance)
        throw EPropertyError("No object to read property " + std::string(path) + " from");
    TObject* current = instance;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = path.find('.', start);
        // A length of npos takes the rest of the path, so the last segment needs no trailing dot.
        std::string_view name =
            path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        const TPropInfo* prop = current->ClassType().FindProperty(name);
        if (!prop)
            throw EPropertyError("Property " + std::string(name) + " does not exist in " +
                                 current->ClassName());
        if (dot == std::string_view::npos)
            return {current, prop};
        if (prop->Kind != TTypeKind::Class)
            throw EPropertyError("Property " + std::string(path.substr(0, dot)) +
                                 " is not an object, so " + std::string(path) +
                                 " cannot be reached");
        TObject* next = prop->Getter(current).AsObject();
        if (!next)
            throw EPropertyError("Property " + std::string(path.substr(0, dot)) +
                                 " is not assigned, so " + std::string(path) +
                                 " cannot be reached");
        current = next;
        start = dot + 1;
    }
}

Variant GetPropValue(TObject* instance, std::string_view path)
{
    TPropTarget target = ResolvePropPath(instance, path);
    // A property without a getter is write-only, so reading it throws instead of returning a
    // value.
    if (!target.Prop->Getter)
        throw EPropertyError("Property " + std::string(path) + " is write-only");
    return target.Prop->Getter(target.Instance);
}

void SetPropValue(TObject* instance, std::string_view path, const Variant& value)
{
    TPropTarget target = ResolvePropPath(instance, path);
    SetPropValue(target.Instance, *target.Prop, value);
}

void SetPropValue(TObject* instance, const TPropInfo& prop, const Variant& value)
{
    // A property without a setter is read-only, which is checked before any coercion, so only
    // writable properties see conversion errors.
    if (!prop.Setter)
        throw EPropertyError("Property " + prop.Name + " is read-only");
    Variant coerced = CoercePropValue(prop, value);
    prop.Setter(instance, coerced);
}

namespace {
[[noreturn]] void BadValue(const TPropInfo& prop, const Variant& value, const std::string& why)
{
    throw EPropertyError("Invalid value " + value.ToString() + " for property " + prop.Name + " (" +
                         why + ")");
}

// Integers pass through unchanged. Identifiers and strings are first looked up in the IdentType
// constant table, and only strings fall back to numeric parsing. With narrow, the value must lie
// between the int32 minimum and the uint32 maximum.
std::int64_t CoerceInteger(const TPropInfo& prop, const Variant& value, bool narrow)
{
    std::int64_t v = 0;
    switch (value.GetType()) {
    case Variant::Type::Integer:
        v = value.AsInteger();
        break;
    case Variant::Type::Ident:
    case Variant::Type::String:
        if (prop.IdentType.empty() || !IdentToInt(prop.IdentType, value.AsIdent(), v)) {
            if (value.GetType() == Variant::Type::String) {
                // C++ callers may pass numbers as text; form files never do (strings are quoted).
                try {
                    v = value.AsInteger();
                    break;
                } catch (const EConvertError&) {
                }
            }
            BadValue(prop, value,
                     prop.IdentType.empty()
                         ? "integer expected"
                         : "integer or " + prop.IdentType + " constant expected");
        }
        break;
    default:
        BadValue(prop, value, "integer expected");
    }
    if (narrow) {
        // 32-bit properties also take unsigned 32-bit values ($FF00000F), as colour values are.
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
            BadValue(prop, value, "out of the 32-bit range");
        // Values above the int32 maximum wrap into the negative range. For example, $FF00000F
        // (4278190095) is stored as -16777201.
        v = std::int32_t(std::uint32_t(v));
    }
    return v;
}
} // namespace

// Converts value to the Variant form that the property's kind expects, or throws EPropertyError
// naming the value, the property and the reason. Each case returns a value or throws.
Variant CoercePropValue(const TPropInfo& prop, const Variant& value)
{
    using VT = Variant::Type;
    VT t = value.GetType();
    switch (prop.Kind) {
    case TTypeKind::Integer:
        return Variant(CoerceInteger(prop, value, true));
    case TTypeKind::Int64:
        return Variant(CoerceInteger(prop, value, false));
    case TTypeKind::Enumeration: {
        // An integer must be an ordinal from 0 to Count-1. A name, in any case, is turned into its
        // ordinal.
        if (t == VT::Integer) {
            std::int64_t v = value.AsInteger();
            if (v < 0 || v >= prop.Enum->Count())
                BadValue(prop, value, "out of range of " + prop.Enum->TypeName());
            return Variant(v);
        }
        if (t == VT::Ident || t == VT::String) {
            int index = prop.Enum->IndexOf(value.AsIdent());
            if (index < 0)
                BadValue(prop, value, "not a value of " + prop.Enum->TypeName());
            return Variant(index);
        }
        BadValue(prop, value, prop.Enum->TypeName() + " value expected");
    }
    case TTypeKind::Boolean:
        if (t == VT::Boolean)
            return value;
        // Of the integers, only 0 and 1 are accepted. The names True and False are accepted in any
        // case.
        if (t == VT::Integer && (value.AsInteger() == 0 || value.AsInteger() == 1))
            return Variant(value.AsInteger() == 1);
        if (t == VT::Ident || t == VT::String) {
            if (SameText(value.AsIdent(), "True"))
                return Variant(true);
            if (SameText(value.AsIdent(), "False"))
                return Variant(false);
        }
        BadValue(prop, value, "True or False expected");
    case TTypeKind::Set: {
        if (t == VT::Set || t == VT::Integer) {
            std::uint64_t bits = value.AsSet();
            // The mask has the lowest Count bits set, for example 0b111 for three names, so bits
            // 0b1000 would be rejected. With 64 or more names every bit is allowed.
            std::uint64_t all = prop.Enum->Count() >= 64
                                    ? ~std::uint64_t(0)
                                    : (std::uint64_t(1) << prop.Enum->Count()) - 1;
            if (bits & ~all)
                BadValue(prop, value, "not a set of " + prop.Enum->TypeName());
            return Variant::SetBits(bits);
        }
        // Errors from StringToSet and SetBit are thrown again through BadValue, so the message
        // also names the property.
        try {
            if (t == VT::String)
                return Variant::SetBits(StringToSet(*prop.Enum, value.AsString()));
            if (t == VT::List) {
                std::uint64_t bits = 0;
                for (const Variant& item : value.AsList()) {
                    if (item.GetType() != VT::Ident && item.GetType() != VT::String)
                        BadValue(prop, value, "set of " + prop.Enum->TypeName() + " expected");
                    bits |= SetBit(*prop.Enum, item.AsIdent());
                }
                return Variant::SetBits(bits);
            }
        } catch (const EPropertyError& e) {
            BadValue(prop, value, e.what());
        }
        BadValue(prop, value, "set of " + prop.Enum->TypeName() + " expected");
    }
    case TTypeKind::Float:
        // Integers are widened to Float. Strings are parsed, and a string that does not parse
        // falls through to the error.
        if (t == VT::Float || t == VT::Integer)
            return Variant(value.AsFloat());
        if (t == VT::String) {
            try {
                return Variant(value.AsFloat());
            } catch (const EConvertError&) {
            }
        }
        BadValue(prop, value, "number expected");
    case TTypeKind::String:
        if (t == VT::String)
            return value;
        BadValue(prop, value, "string expected");
    case TTypeKind::Class: {
        // An Empty value and the identifier nil, in any case, both give a null object.
        if (t == VT::Empty || (t == VT::Ident && SameText(value.AsIdent(), "nil")))
            return Variant(nullptr);
        if (t == VT::Object) {
            TObject* o = value.AsObject();
            // A null object is accepted. A non-null object must inherit from PropClass when the
            // property names a class.
            if (o && prop.PropClass && !o->InheritsFrom(prop.PropClass()))
                BadValue(prop, value, prop.PropClass().Name() + " expected");
            return value;
        }
        BadValue(prop, value, "object expected");
    }
    case TTypeKind::Method: {
        if (t == VT::Empty || (t == VT::Ident && SameText(value.AsIdent(), "nil")))
            return Variant();
        if (t == VT::Method) {
            TMethodRef ref = value.AsMethod();
            // A reference without method info is accepted as it is. One with info must have the
            // event's exact signature.
            if (ref.Info && ref.Info->Signature != prop.EventType)
                BadValue(prop, value,
                         "handler " + ref.Info->Name + " does not fit the event's parameters");
            return value;
        }
        BadValue(prop, value, "handler method expected");
    }
    case TTypeKind::Binary:
        if (t == VT::Binary)
            return value;
        BadValue(prop, value, "binary data expected");
    case TTypeKind::StringList:
        // Every item must be a string. Identifiers and numbers in the list are rejected.
        if (t == VT::List) {
            for (const Variant& item : value.AsList())
                if (item.GetType() != VT::String)
                    BadValue(prop, value, "list of strings expected");
            return value;
        }
        // An Empty value becomes an empty list rather than an error.
        if (t == VT::Empty)
            return Variant(Variant::List{});
        BadValue(prop, value, "list of strings expected");
    }
    // This is reached only for a kind the switch does not handle.
    BadValue(prop, value, "unsupported property kind");
}

const TMethodInfo* FindMethod(const TObject* instance, std::string_view name)
{
    return instance ? instance->ClassType().FindMethod(name) : nullptr;
}

TMethodRef MethodByName(TObject* instance, std::string_view name)
{
    // An unknown name gives a reference with null Info instead of throwing.
    return {instance, FindMethod(instance, name)};
}

void CallMethod(TObject* instance, std::string_view name)
{
    const TMethodInfo* m = FindMethod(instance, name);
    if (!m)
        throw EPropertyError("Method " + std::string(name) + " does not exist in " +
                             (instance ? instance->ClassName() : std::string("nil")));
    // Only methods that carry an Invoke can be called by name. Any other method throws instead of
    // being called.
    if (!m->Invoke)
        throw EPropertyError("Method " + m->Name + " takes arguments and cannot be called by name");
    m->Invoke(instance);
}

} // namespace platform
