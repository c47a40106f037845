#pragma once

// One fuzz input for a picture decoder: it loads or raises EInvalidGraphic, and a loaded picture
// renders, also once more after giving back its pixels (decoded again from what was loaded).

#include <cstddef>
#include <cstdint>

#include "platform/core/exceptions.h"

template <class Picture> int DecodePicture(const std::uint8_t* data, std::size_t size)
{
    Picture picture;
    try {
        picture.LoadFromMemory(data, size, "fuzz");
    } catch (const platform::EInvalidGraphic&) {
        return 0;
    }
    picture.Render();
    picture.Compact();
    picture.Render();
    return 0;
}
