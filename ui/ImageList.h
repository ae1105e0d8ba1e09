#pragma once

#include <QIcon>
#include <vector>

// The glyphs of the tool bar and the drop-down menus, 16 by 16, addressed by index.
class TImageList {
public:
    TImageList();
    const QIcon& Icon(int Index) const { return FIcons.at(static_cast<std::size_t>(Index)); }

private:
    std::vector<QIcon> FIcons;
};

// The program's main icon: window, task bar and application menu.
QIcon MainIcon();
