#pragma once

// The rounded-rectangle record.

#include <cstdint>

#include "platform/core/types.h"

namespace tav {

struct TRoundRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Size of the ellipse that rounds each corner.
    std::int32_t RoundTL = 0, RoundTR = 0, RoundBL = 0, RoundBR = 0;
    // Free for the caller; nothing here reads it.
    std::uint32_t Tag = 0;

    static TRoundRect Create(const platform::TRect& Rect, std::int32_t Roundness);

    platform::TRect Rect() const { return {Left, Top, Right, Bottom}; }
    void SetRect(const platform::TRect& r)
    {
        Left = r.Left;
        Top = r.Top;
        Right = r.Right;
        Bottom = r.Bottom;
    }
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    // Mean of the four corner sizes, rounded half to even.
    std::int32_t RoundX() const;
    std::int32_t RoundY() const;
    void SetRoundness(std::int32_t Value);
};

} // namespace tav
