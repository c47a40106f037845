#pragma once

// The form writer: the reader's counterpart. It writes a component back in the text form-file
// syntax that ParseForm reads, through the same property reflection, so that reading what it
// wrote gives the same components with the same values and the same handlers.
//
// What is written: every streamed property that is stored and differs from its default
// (properties without a default: strings, binary data and lists when not empty, numbers
// always); sub-objects as dotted paths ("Font.Size"); collections as <item ... end>; references
// to components as their names; events as the names of the handler methods they were bound to
// by name. What cannot be named again (a handler set from code, a reference to an unnamed or
// foreign component) is left out.

#include "platform/core/component.h"

#include <string>

namespace platform {

// The root and, nested by parent, every component it owns.
std::string WriteForm(TComponent* root);

// One component without the components it owns. Handlers are named when they are methods of
// handlerRoot, and component references when the component is handlerRoot or one it owns.
std::string WriteComponent(TComponent* component, TComponent* handlerRoot);

} // namespace platform
