#pragma once

// The form reader: builds a form's components from its form file. The root object of the file is
// the form instance passed in; every nested object is created by its registered class name, owned
// by the root, attached to the enclosing object through SetParentComponent when it has a parent,
// filled through the property reflection and bound to the form's handler methods by name. While
// it works, every component it touches is in csLoading + csReading; Loaded runs on each
// (root first) once all properties and references are in place.
//
// A file that does not fit (syntax, unknown class or property, a value of the wrong kind, a
// handler the form does not have) is refused with "file:line: what" and leaves nothing behind:
// every component created so far is freed and the form's component fields are cleared again.

#include "platform/core/component.h"

#include <string>
#include <string_view>

namespace platform {

struct TFormReadResult {
    bool Ok = false;
    std::string Error;
};

TFormReadResult ReadForm(TComponent* root, std::string_view text, const std::string& fileName);

// The same for a component streamed on its own (a menu item inside its menu's data): handler
// names and component references are looked up in handlerRoot, the form that holds it.
TFormReadResult ReadComponent(TComponent* root, std::string_view text, const std::string& fileName,
                              TComponent* handlerRoot);

// The same, raising EReadError with the message.
void LoadForm(TComponent* root, std::string_view text, const std::string& fileName);

// Reads a form file from disk (tools and tests); a file that cannot be read is an error too.
TFormReadResult ReadFormFile(TComponent* root, const std::string& path);

// Reads an embedded form file (form_resources.h). Without a name, the root's class name without
// its leading T ("TGameForm" reads "GameForm").
void LoadFormResource(TComponent* root, std::string_view resourceName = {});

} // namespace platform
