// The window's described place and size, fitted to the screen's available area.

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where the main window's frame goes in a screen's available area: where it was described
// if all of it fits there; otherwise moved as little as needed to be all on the screen; in a
// direction where even that cannot be, as large as the area, the window taking the loss.
QRect FittedFrame(const QRect& Described, const QRect& Available);

// Where a window's frame goes when other windows of the program already stand at some
// places: moved down and right by Step (a title bar's height) until its top-left corner is
// at none of them, starting again from the area's top-left corner where it would leave the
// area.
QRect CascadedFrame(const QRect& Fitted, const QList<QPoint>& Taken, int Step,
                    const QRect& Available);
