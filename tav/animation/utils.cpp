/*
 * Reads and writes a property named by a dotted path through reflection. ResolvePropertyPath walks
 * every name before the last dot, trims Path to the final name and returns the object that owns
 * it. The three accessors then look that name up on the returned owner. Lookup failures raise
 * EPropertyError with the name involved.
 */
#include "tav/animation/utils.h"

#include "platform/core/exceptions.h"

namespace tav {

using platform::EPropertyError;
using platform::TObject;
using platform::TPropInfo;

namespace {

const TPropInfo& FindOrRaise(TObject* instance, const std::string& name)
{
    // Only reachable with a null Instance: the path walk raises before passing on an unassigned
    // object.
    if (!instance) {
        throw EPropertyError("No object to find property " + name + " on");
    }
    const TPropInfo* prop = platform::FindPropInfo(instance, name);
    if (!prop) {
        throw EPropertyError("Property " + name + " does not exist in " + instance->ClassName());
    }
    return *prop;
}

} // namespace

TObject* ResolvePropertyPath(TObject* Instance, std::string& Path)
{
    TObject* current = Instance;
    // Each pass cuts the leading name and its dot, so "Font.Style.Size" becomes "Style.Size", then
    // "Size". A path without a dot returns Instance unchanged.
    for (auto dot = Path.find('.'); dot != std::string::npos; dot = Path.find('.')) {
        const std::string name = Path.substr(0, dot);
        Path.erase(0, dot + 1);
        const TPropInfo& prop = FindOrRaise(current, name);
        // An intermediate step must be a readable class-kind property, or there is no object to
        // continue from.
        if (prop.Kind != platform::TTypeKind::Class || !prop.Getter) {
            throw EPropertyError("Property " + name + " does not hold an object");
        }
        current = prop.Getter(current).AsObject();
        if (!current) {
            throw EPropertyError("Property " + name + " is not assigned");
        }
    }
    return current;
}

platform::TTypeKind GetPropertyKind(TObject* Instance, std::string Path)
{
    // Path is a by-value copy, so the trimming here never reaches the caller's string.
    TObject* owner = ResolvePropertyPath(Instance, Path);
    return FindOrRaise(owner, Path).Kind;
}

platform::Variant GetPropertyValue(TObject* Instance, std::string Path)
{
    TObject* owner = ResolvePropertyPath(Instance, Path);
    const TPropInfo& prop = FindOrRaise(owner, Path);
    if (!prop.Getter) {
        throw EPropertyError("Property " + Path + " cannot be read");
    }
    return prop.Getter(owner);
}

void SetPropertyValue(TObject* Instance, std::string Path, const platform::Variant& Value)
{
    TObject* owner = ResolvePropertyPath(Instance, Path);
    platform::SetPropValue(owner, FindOrRaise(owner, Path), Value);
}

} // namespace tav
