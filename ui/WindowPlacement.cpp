#include "WindowPlacement.h"

#include <algorithm>
#include <utility>

namespace {
// One direction of the frame: its start and length, fitted into the area's.
std::pair<int, int> Fitted(int Start, int Length, int AreaStart, int AreaLength)
{
    if (Length >= AreaLength) {
        return {AreaStart, AreaLength};
    }
    return {std::clamp(Start, AreaStart, AreaStart + AreaLength - Length), Length};
}
}  // namespace

QRect FittedFrame(const QRect& Described, const QRect& Available)
{
    const auto [Left, Width] =
        Fitted(Described.left(), Described.width(), Available.left(), Available.width());
    const auto [Top, Height] =
        Fitted(Described.top(), Described.height(), Available.top(), Available.height());
    return {Left, Top, Width, Height};
}
