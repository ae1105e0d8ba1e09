// The window's described place and size, fitted to the screen's available area.

#include "WindowPlacement.h"

#include <algorithm>
#include <utility>

namespace {
// As many places as a cascade tries before it settles on one taken already.
constexpr int CascadeTries = 64;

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

QRect CascadedFrame(const QRect& Fitted, const QList<QPoint>& Taken, int Step,
                    const QRect& Available)
{
    QRect Frame = Fitted;
    for (int Try = 0; Try < CascadeTries && Taken.contains(Frame.topLeft()); ++Try) {
        Frame.translate(Step, Step);
        if (!Available.contains(Frame)) {
            Frame.moveTopLeft(Available.topLeft());
        }
    }
    return Frame;
}
