// The glyphs of the tool bar and menus, and the program's icon, from the glyph files.

#pragma once

#include <QIcon>

// The glyphs of the tool bar and the drop-down menus, 16 by 16: one SVG file each in
// ui/glyphs, addressed by the file's name without ".svg".
class TImageList {
public:
    QIcon Icon(const char* Name) const;
};

// The program's main icon: window, task bar and application menu.
QIcon MainIcon();
