#pragma once

// Property reflection: the "published" part of a class, registered once per class in one readable
// block and inherited by subclasses. The form reader, the property-path helpers and the "create a
// component by class name" registry all work from these tables, so a class that registers its
// properties here is readable from form files without further code.
//
//   class TThing : public TComponent {
//       PLATFORM_CLASS(TThing, TComponent)
//   public:
//       static void DefineProperties(TClassBuilder<TThing>& c);
//       ...
//   };
//   // thing.cpp
//   PLATFORM_DEFINE_CLASS(TThing)
//   void TThing::DefineProperties(TClassBuilder<TThing>& c)
//   {
//       c.Integer("Size", &TThing::GetSize, &TThing::SetSize).Default(10);
//       c.Enum("Kind", &TThing::GetKind, &TThing::SetKind);
//       c.Class("Font", &TThing::GetFont, &TThing::SetFont);
//       c.Event("OnClick", &TThing::OnClick);
//       c.Method("Start", &TThing::Start);
//   }
//
// Lookups by name are case-insensitive, as the form files expect.

#include "platform/core/ascii.h"
#include "platform/core/object.h"
#include "platform/core/variant.h"

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class TComponent;
class TClassInfo;

// ---------------------------------------------------------------------------------------------
// Enumerations and sets

// The value names of one enumeration, in ordinal order.
class TEnumInfo {
public:
    TEnumInfo(std::string typeName, std::vector<std::string> names);
    const std::string& TypeName() const { return FTypeName; }
    const std::vector<std::string>& Names() const { return FNames; }
    int Count() const { return static_cast<int>(FNames.size()); }
    // Case-insensitive; -1 when unknown.
    int IndexOf(std::string_view name) const;
    const std::string& NameOf(int ordinal) const;

private:
    std::string FTypeName;
    std::vector<std::string> FNames;
};

// Declares the names of an enumeration next to it (same namespace), in ordinal order; the values
// must run 0, 1, 2, ... as Pascal enumerations do:
//   enum TAlign : std::uint8_t { alNone, alTop };  PLATFORM_ENUM(TAlign, "alNone", "alTop")
#define PLATFORM_ENUM(Type, ...)                                                                   \
    inline const ::platform::TEnumInfo& EnumTypeInfo(Type)                                         \
    {                                                                                              \
        static const ::platform::TEnumInfo info(#Type, {__VA_ARGS__});                             \
        return info;                                                                               \
    }

template <class E> const TEnumInfo& EnumInfoOf() { return EnumTypeInfo(E{}); }
template <class E> const std::string& EnumName(E value)
{
    return EnumInfoOf<E>().NameOf(static_cast<int>(value));
}

// A Pascal-style set of up to 64 enumeration values.
template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values)
    {
        for (E v : values)
            FBits |= Bit(v);
    }
    static constexpr TSet FromBits(std::uint64_t bits)
    {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr std::uint64_t Bits() const { return FBits; }
    constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet& Include(E value)
    {
        FBits |= Bit(value);
        return *this;
    }
    constexpr TSet& Exclude(E value)
    {
        FBits &= ~Bit(value);
        return *this;
    }
    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr std::uint64_t Bit(E v) { return std::uint64_t(1) << static_cast<unsigned>(v); }
    std::uint64_t FBits = 0;
};

template <class T> struct IsTSet : std::false_type {};
template <class E> struct IsTSet<TSet<E>> : std::true_type {
    using Element = E;
};

// ---------------------------------------------------------------------------------------------
// Identifier constants for integer properties (colour names and the like)

// Registers identifiers that an integer property of the given type accepts in form files
// (RegisterIntegerIdents("TColor", {{"clBtnFace", ...}})). Case-insensitive.
void RegisterIntegerIdents(const std::string& typeName,
                           const std::vector<std::pair<std::string, std::int64_t>>& idents);
bool IdentToInt(const std::string& typeName, std::string_view ident, std::int64_t& value);
bool IntToIdent(const std::string& typeName, std::int64_t value, std::string& ident);

// ---------------------------------------------------------------------------------------------
// Property, method and field records

enum class TTypeKind : std::uint8_t {
    Integer,
    Int64,
    Enumeration,
    Boolean,
    Set,
    Float,
    String,
    Class,
    Method,
    Binary,    // raw bytes, written {hex} in form files
    StringList // a list of strings, written ('a' 'b') in form files
};
const char* TypeKindName(TTypeKind kind);

using TClassInfoFn = const TClassInfo& (*)();

struct TPropInfo {
    std::string Name;
    TTypeKind Kind = TTypeKind::Integer;
    const TEnumInfo* Enum = nullptr;          // Enumeration and Set
    TClassInfoFn PropClass = nullptr;         // Class
    std::string IdentType;                    // Integer/Int64: table of accepted identifiers
    std::type_index EventType = typeid(void); // Method: std::function type of the event
    std::string EventTypeName;
    std::function<Variant(TObject*)> Getter;
    std::function<void(TObject*, const Variant&)> Setter; // empty: read-only
    bool HasDefault = false;
    Variant Default;
    bool StoredFlag = true;
    std::function<bool(TObject*)> StoredFn;

    bool ReadOnly() const { return !Setter; }
    // Whether a writer would store the value: stored and not equal to the default.
    bool IsStored(TObject* instance) const;
};

// A method registered by name: bindable to an event of the same signature, and callable by name
// when it takes no arguments.
struct TMethodInfo {
    std::string Name;
    std::type_index Signature = typeid(void); // std::function<R(Args...)>
    std::string SignatureName;
    std::function<std::any(TObject*)> Bind; // returns std::function<R(Args...)>
    std::function<void(TObject*)> Invoke;   // set for void() methods
};

// A component field of a form, filled by the reader with the component of the same name.
struct TFieldInfo {
    std::string Name;
    TClassInfoFn FieldClass = nullptr;
    std::function<void(TObject*, TComponent*)> Assign;
};

using TMessageHandler = std::function<void(TObject*, TMessage&)>;

// ---------------------------------------------------------------------------------------------
// Class records

class TClassInfo {
public:
    using Factory = TComponent* (*)(TComponent* owner);

    TClassInfo(std::string name, const TClassInfo* parent, Factory factory);

    const std::string& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const;
    template <class T> bool InheritsFrom() const { return InheritsFrom(T::StaticClass()); }

    // Components with a constructor taking the owner can be created by name.
    bool CanCreate() const { return FFactory != nullptr; }
    TComponent* Create(TComponent* owner) const;

    // Tables, own class first, then the parents. Case-insensitive.
    const TPropInfo* FindProperty(std::string_view name) const;
    const TMethodInfo* FindMethod(std::string_view name) const;
    const TFieldInfo* FindField(std::string_view name) const;
    const TMessageHandler* FindOwnMessageHandler(std::uint32_t msg) const;
    // Every property, the root class's first.
    std::vector<const TPropInfo*> Properties() const;
    const std::deque<TPropInfo>& OwnProperties() const { return FProps; }

    // Used by the builder while the class is being described.
    TPropInfo& AddProperty(TPropInfo info);
    void AddMethod(TMethodInfo info);
    void AddField(TFieldInfo info);
    void AddMessageHandler(std::uint32_t msg, TMessageHandler handler);

private:
    std::string FName;
    const TClassInfo* FParent;
    Factory FFactory;
    std::deque<TPropInfo> FProps;
    std::deque<TMethodInfo> FMethods;
    std::deque<TFieldInfo> FFields;
    std::unordered_map<std::string, const TPropInfo*> FPropIndex;
    std::unordered_map<std::string, const TMethodInfo*> FMethodIndex;
    std::unordered_map<std::string, const TFieldInfo*> FFieldIndex;
    std::unordered_map<std::uint32_t, TMessageHandler> FMessages;
};

// ---------------------------------------------------------------------------------------------
// The class registry

void RegisterClass(const TClassInfo& cls);
// nullptr when no class of that name (case-insensitive) is registered.
const TClassInfo* GetClass(std::string_view name);
// Raises EClassNotFound ("Class TFoo not found").
const TClassInfo& FindClass(std::string_view name);
// Registers classes that are only ever named in form files. Each class registers itself when its
// source file is linked in; a class nothing refers to from code can be dropped by the linker,
// and naming it here keeps it.
template <class... T> void RegisterClasses() { (RegisterClass(T::StaticClass()), ...); }
// Creates a registered component class by name with the given owner.
TComponent* CreateComponent(std::string_view className, TComponent* owner);

// ---------------------------------------------------------------------------------------------
// Access by name and path

const TPropInfo* FindPropInfo(const TObject* instance, std::string_view name);
bool IsPublishedProp(const TObject* instance, std::string_view name);

// A path is one property name or several joined by dots ("Font.Size"); every name before the
// last must be a Class property holding an object. Errors raise EPropertyError naming the path.
struct TPropTarget {
    TObject* Instance = nullptr;
    const TPropInfo* Prop = nullptr;
};
TPropTarget ResolvePropPath(TObject* instance, std::string_view path);
Variant GetPropValue(TObject* instance, std::string_view path);
void SetPropValue(TObject* instance, std::string_view path, const Variant& value);

// Brings a value into the canonical form of the property's kind (enumeration and boolean names,
// set names, identifier constants, range checks). Raises EPropertyError when it does not fit.
Variant CoercePropValue(const TPropInfo& prop, const Variant& value);
void SetPropValue(TObject* instance, const TPropInfo& prop, const Variant& value);

// Methods by name.
const TMethodInfo* FindMethod(const TObject* instance, std::string_view name);
TMethodRef MethodByName(TObject* instance, std::string_view name); // Info is null when unknown
void CallMethod(TObject* instance, std::string_view name);

// Set values as text: "[a, b]".
std::string SetToString(const TEnumInfo& info, std::uint64_t bits);
std::uint64_t StringToSet(const TEnumInfo& info, std::string_view text);

// ---------------------------------------------------------------------------------------------
// The builder used in DefineProperties

class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo& info) : FInfo(info) {}
    template <class V> TPropBuilder& Default(V value)
    {
        FInfo.HasDefault = true;
        if constexpr (std::is_enum_v<V>)
            FInfo.Default = Variant(static_cast<std::int64_t>(value));
        else if constexpr (IsTSet<V>::value)
            FInfo.Default = Variant::SetBits(value.Bits());
        else
            FInfo.Default = Variant(value);
        return *this;
    }
    TPropBuilder& NoDefault()
    {
        FInfo.HasDefault = false;
        return *this;
    }
    TPropBuilder& Stored(bool stored)
    {
        FInfo.StoredFlag = stored;
        return *this;
    }
    template <class T> TPropBuilder& Stored(bool (T::*fn)() const)
    {
        FInfo.StoredFn = [fn](TObject* o) { return (static_cast<T*>(o)->*fn)(); };
        return *this;
    }
    // The identifier table that integer values may be written with (RegisterIntegerIdents).
    TPropBuilder& Idents(std::string typeName)
    {
        FInfo.IdentType = std::move(typeName);
        return *this;
    }
    TPropInfo& Info() { return FInfo; }

private:
    TPropInfo& FInfo;
};

namespace detail {
template <class T, class G> auto CallGetter(const G& get, TObject* o)
{
    return std::invoke(get, static_cast<T*>(o));
}
template <class T, class S, class V> void CallSetter(const S& set, TObject* o, V&& value)
{
    if constexpr (std::is_member_object_pointer_v<S>)
        static_cast<T*>(o)->*set = std::forward<V>(value);
    else
        std::invoke(set, static_cast<T*>(o), std::forward<V>(value));
}
template <class T, class G>
using GetterResult = std::remove_cvref_t<std::invoke_result_t<const G&, T*>>;

template <class F> struct MemberFn;
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...)> {
    using Signature = R(A...);
    static constexpr bool IsVoid = sizeof...(A) == 0;
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};

template <class T, class F, class R, class... A>
std::function<R(A...)> BindMember(F pm, T* target, R (*)(A...))
{
    return [pm, target](A... args) -> R { return (target->*pm)(std::forward<A>(args)...); };
}

// A handler bound by name keeps the name's record, so that a writer can name it again.
template <class Sig> struct NamedHandler;
template <class R, class... A> struct NamedHandler<R(A...)> {
    std::function<R(A...)> Fn;
    TMethodRef Ref;
    R operator()(A... args) const { return Fn(std::forward<A>(args)...); }
};
} // namespace detail

template <class T> class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : FInfo(info) {}

    // Setters may be omitted (nullptr) for read-only properties. Getters and setters are member
    // functions, data members or callables taking T*.
    template <class G, class S = std::nullptr_t>
    TPropBuilder Integer(std::string name, G get, S set = nullptr)
    {
        return Scalar<std::int32_t>(std::move(name), TTypeKind::Integer, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder Int64(std::string name, G get, S set = nullptr)
    {
        return Scalar<std::int64_t>(std::move(name), TTypeKind::Int64, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder Boolean(std::string name, G get, S set = nullptr)
    {
        return Scalar<bool>(std::move(name), TTypeKind::Boolean, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder Float(std::string name, G get, S set = nullptr)
    {
        return Scalar<double>(std::move(name), TTypeKind::Float, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder String(std::string name, G get, S set = nullptr)
    {
        return Scalar<std::string>(std::move(name), TTypeKind::String, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder Binary(std::string name, G get, S set = nullptr)
    {
        return Scalar<std::vector<std::uint8_t>>(std::move(name), TTypeKind::Binary, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder Strings(std::string name, G get, S set = nullptr)
    {
        return Scalar<std::vector<std::string>>(std::move(name), TTypeKind::StringList, get, set);
    }

    // The enumeration's names come from PLATFORM_ENUM, or are given here.
    template <class G, class S = std::nullptr_t>
    TPropBuilder Enum(std::string name, G get, S set = nullptr)
    {
        using E = detail::GetterResult<T, G>;
        return Enum(std::move(name), get, set, EnumInfoOf<E>());
    }
    template <class G, class S>
    TPropBuilder Enum(std::string name, G get, S set, const TEnumInfo& names)
    {
        using E = detail::GetterResult<T, G>;
        TPropInfo p = Base(std::move(name), TTypeKind::Enumeration);
        p.Enum = &names;
        p.Getter = [get](TObject* o) {
            return Variant(static_cast<std::int64_t>(detail::CallGetter<T>(get, o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Setter = [set](TObject* o, const Variant& v) {
                detail::CallSetter<T>(set, o, static_cast<E>(v.AsInteger()));
            };
        return TPropBuilder(FInfo.AddProperty(std::move(p)));
    }

    // Getter returns TSet<E>; E's names come from PLATFORM_ENUM.
    template <class G, class S = std::nullptr_t>
    TPropBuilder Set(std::string name, G get, S set = nullptr)
    {
        using SetType = detail::GetterResult<T, G>;
        using E = typename IsTSet<SetType>::Element;
        TPropInfo p = Base(std::move(name), TTypeKind::Set);
        p.Enum = &EnumInfoOf<E>();
        p.Getter = [get](TObject* o) {
            return Variant::SetBits(detail::CallGetter<T>(get, o).Bits());
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Setter = [set](TObject* o, const Variant& v) {
                detail::CallSetter<T>(set, o, SetType::FromBits(v.AsSet()));
            };
        return TPropBuilder(FInfo.AddProperty(std::move(p)));
    }

    // A sub-object (Font, Margins) or a reference to another component. The getter returns C*.
    template <class G, class S = std::nullptr_t>
    TPropBuilder Class(std::string name, G get, S set = nullptr)
    {
        using Ptr = detail::GetterResult<T, G>;
        using C = std::remove_pointer_t<Ptr>;
        TPropInfo p = Base(std::move(name), TTypeKind::Class);
        p.PropClass = &C::StaticClass;
        p.Getter = [get](TObject* o) {
            return Variant(static_cast<TObject*>(detail::CallGetter<T>(get, o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Setter = [set](TObject* o, const Variant& v) {
                detail::CallSetter<T>(set, o, dynamic_cast<C*>(v.AsObject()));
            };
        return TPropBuilder(FInfo.AddProperty(std::move(p)));
    }

    // An event: a std::function data member, bound in form files to a handler method by name.
    template <class Sig, class U>
    TPropBuilder Event(std::string name, std::function<Sig> U::*member)
    {
        static_assert(std::is_base_of_v<U, T>);
        using Fn = std::function<Sig>;
        TPropInfo p = Base(std::move(name), TTypeKind::Method);
        p.EventType = typeid(Fn);
        p.EventTypeName = p.EventType.name();
        // A handler set from code rather than by name reads as a reference without a name.
        p.Getter = [member](TObject* o) {
            const Fn& slot = static_cast<T*>(o)->*member;
            if (!slot)
                return Variant();
            if (const auto* named = slot.template target<detail::NamedHandler<Sig>>())
                return Variant(named->Ref);
            return Variant(TMethodRef{});
        };
        p.Setter = [member](TObject* o, const Variant& v) {
            Fn& slot = static_cast<T*>(o)->*member;
            if (v.IsEmpty()) {
                slot = nullptr;
                return;
            }
            TMethodRef ref = v.AsMethod();
            if (ref.Info)
                slot = detail::NamedHandler<Sig>{std::any_cast<Fn>(ref.Info->Bind(ref.Data)), ref};
            else
                slot = nullptr;
        };
        return TPropBuilder(FInfo.AddProperty(std::move(p)));
    }

    // A method reachable by name: bindable to events of the same signature, callable by name
    // when it takes no arguments.
    template <class F> void Method(std::string name, F pm)
    {
        using Traits = detail::MemberFn<F>;
        using Fn = std::function<typename Traits::Signature>;
        TMethodInfo m;
        m.Name = std::move(name);
        m.Signature = typeid(Fn);
        m.SignatureName = m.Signature.name();
        m.Bind = [pm](TObject* o) {
            return std::any(Fn(detail::BindMember(
                pm, static_cast<T*>(o),
                static_cast<std::add_pointer_t<typename Traits::Signature>>(nullptr))));
        };
        if constexpr (Traits::IsVoid)
            m.Invoke = [pm](TObject* o) { (static_cast<T*>(o)->*pm)(); };
        FInfo.AddMethod(std::move(m));
    }

    // A message handler for one message number.
    void Message(std::uint32_t msg, void (T::*handler)(TMessage&))
    {
        FInfo.AddMessageHandler(
            msg, [handler](TObject* o, TMessage& m) { (static_cast<T*>(o)->*handler)(m); });
    }

    // A form's component field, filled with the component of the same name when the form is read.
    template <class C, class U> void Field(std::string name, C* U::*member)
    {
        static_assert(std::is_base_of_v<U, T>);
        TFieldInfo f;
        f.Name = std::move(name);
        f.FieldClass = &C::StaticClass;
        f.Assign = [member](TObject* o, TComponent* c) {
            static_cast<T*>(o)->*member = dynamic_cast<C*>(c);
        };
        FInfo.AddField(std::move(f));
    }

private:
    TPropInfo Base(std::string name, TTypeKind kind)
    {
        TPropInfo p;
        p.Name = std::move(name);
        p.Kind = kind;
        return p;
    }
    template <class V, class G, class S>
    TPropBuilder Scalar(std::string name, TTypeKind kind, G get, S set)
    {
        TPropInfo p = Base(std::move(name), kind);
        p.Getter = [get](TObject* o) { return ToVariant(V(detail::CallGetter<T>(get, o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Setter = [set](TObject* o, const Variant& v) {
                detail::CallSetter<T>(set, o, FromVariant<V>(v));
            };
        return TPropBuilder(FInfo.AddProperty(std::move(p)));
    }
    template <class V> static Variant ToVariant(const V& value)
    {
        if constexpr (std::is_same_v<V, std::vector<std::string>>)
            return Variant::Strings(value);
        else
            return Variant(value);
    }
    template <class V> static V FromVariant(const Variant& v)
    {
        if constexpr (std::is_same_v<V, bool>)
            return v.AsBoolean();
        else if constexpr (std::is_integral_v<V>)
            return static_cast<V>(v.AsInteger());
        else if constexpr (std::is_same_v<V, double>)
            return v.AsFloat();
        else if constexpr (std::is_same_v<V, std::string>)
            return v.AsString();
        else if constexpr (std::is_same_v<V, std::vector<std::uint8_t>>)
            return v.AsBinary();
        else
            return v.AsStrings();
    }

    TClassInfo& FInfo;
};

namespace detail {
template <class T>
concept HasOwnDefineProperties = requires(TClassBuilder<T>& b)
{
    T::DefineProperties(b);
};

template <class T> TComponent* Construct(TComponent* owner) { return new T(owner); }

template <class T> const TClassInfo& MakeClassInfo(const char* name)
{
    TClassInfo::Factory factory = nullptr;
    // Only components: a persistent whose constructor takes its owning persistent would also
    // accept a TComponent* and must not be created by name.
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TComponent, T> &&
                  std::is_constructible_v<T, TComponent*>)
        factory = &Construct<T>;
    static TClassInfo info(name, &T::inherited::StaticClass(), factory);
    if constexpr (HasOwnDefineProperties<T>) {
        TClassBuilder<T> builder(info);
        T::DefineProperties(builder);
    }
    RegisterClass(info);
    return info;
}
} // namespace detail

// In the class body, first thing: declares the class record and `inherited`.
#define PLATFORM_CLASS(Class, Parent)                                                              \
public:                                                                                            \
    using inherited = Parent;                                                                      \
    static const ::platform::TClassInfo& StaticClass();                                            \
    const ::platform::TClassInfo& ClassType() const override { return StaticClass(); }             \
                                                                                                   \
private:

// In the class's source file: defines the record and registers the class by name at start-up.
#define PLATFORM_DEFINE_CLASS(Class)                                                               \
    const ::platform::TClassInfo& Class::StaticClass()                                             \
    {                                                                                              \
        static const ::platform::TClassInfo& info =                                                \
            ::platform::detail::MakeClassInfo<Class>(#Class);                                      \
        return info;                                                                               \
    }                                                                                              \
    [[maybe_unused]] static const bool PlatformRegistered_##Class = (Class::StaticClass(), true);

} // namespace platform
