// Runs work once a window's first frame is on the screen.

#pragma once

#include <functional>

class QWindow;

// Runs actions at a window's first frame: AtFrame as the window is first exposed, before it
// draws itself (the window manager's frame is known by then); AfterFrame once that frame is
// drawn, for work that must not delay it. Either may be empty.
void OnFirstFrame(QWindow& Window, std::function<void()> AtFrame, std::function<void()> AfterFrame);
