#pragma once

// Small pieces shared by the custom-drawn controls.

#include <array>
#include <string>

namespace tav {

// Visual styles whose form colour the controls may copy as is ("Windows" is the plain look).
inline const std::array<std::string, 2> FormColorStyles = {"Windows", "Mountain_Mist"};

// True when Text equals one element of List (exact, case-sensitive).
template <class List> bool StringInArray(const std::string& Text, const List& List_)
{
    for (const auto& item : List_)
        if (item == Text)
            return true;
    return false;
}

// The name of the active visual style; this platform draws only the plain look.
std::string ActiveStyleName();

} // namespace tav
