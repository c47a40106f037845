#pragma once

// Access to a streamed property of a component by a dotted path ("Font.Size"): every name but the
// last is an object-valued property that leads to the next object. Failures (an unknown name, a
// step that is not an object or holds none) raise EPropertyError.

#include <string>

#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/core/variant.h"

namespace tav {

// The object that owns the last property of Path. Path is shortened to that last name.
platform::TObject* ResolvePropertyPath(platform::TObject* Instance, std::string& Path);

platform::TTypeKind GetPropertyKind(platform::TObject* Instance, std::string Path);
platform::Variant GetPropertyValue(platform::TObject* Instance, std::string Path);
void SetPropertyValue(platform::TObject* Instance, std::string Path,
                      const platform::Variant& Value);

} // namespace tav
