/*
 * Gives option objects a check for a named reflected property and an Assign that copies same-named
 * writable properties from another option object; any other source goes to the base Assign.
 */
#include "tav/standin_tmpersistent.h"

namespace tav {

PLATFORM_DEFINE_CLASS(TMPersistent)

bool TMPersistent::HasProperty(const std::string& Name) const
{
    return platform::FindPropInfo(this, Name) != nullptr;
}

void TMPersistent::Assign(const platform::TPersistent* Source)
{
    auto* source = dynamic_cast<const TMPersistent*>(Source);
    if (!source) {
        platform::TPersistent::Assign(Source);
        return;
    }
    auto* from = const_cast<TMPersistent*>(source);
    for (const platform::TPropInfo* prop : from->ClassType().Properties()) {
        const platform::TPropInfo* mine = platform::FindPropInfo(this, prop->Name);
        // Skips properties this class lacks or cannot write, and source properties without a
        // getter.
        if (!mine || mine->ReadOnly() || !prop->Getter)
            continue;
        // Object-valued properties are assigned into the existing object instead of replacing the
        // pointer.
        if (mine->Kind == platform::TTypeKind::Class) {
            auto* target = dynamic_cast<platform::TPersistent*>(mine->Getter(this).AsObject());
            auto* value = dynamic_cast<platform::TPersistent*>(prop->Getter(from).AsObject());
            if (target && value)
                target->Assign(value);
            continue;
        }
        platform::SetPropValue(this, *mine, prop->Getter(from));
    }
}

} // namespace tav
