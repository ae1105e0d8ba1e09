#pragma once

#include <QRect>

// Where the main window's frame goes in a screen's available area: where it was described
// if all of it fits there; otherwise moved as little as needed to be all on the screen; in a
// direction where even that cannot be, as large as the area, the window taking the loss.
QRect FittedFrame(const QRect& Described, const QRect& Available);
