// The glyphs of the tool bar and menus, and the program's icon, from the glyph files.

#include "ImageList.h"

#include "GlyphEngine.h"

QIcon TImageList::Icon(const char* Name) const
{
    return QIcon(new TGlyphEngine(QStringLiteral(":/glyphs/%1.svg").arg(QLatin1String(Name))));
}

// Drawn by the glyphs' own engine (the icon writes no "#000", so it keeps its colours): a
// QIcon made from the file name would load Qt's SVG icon plugin at every start.
QIcon MainIcon() { return QIcon(new TGlyphEngine(QStringLiteral(":/tagsmith.svg"))); }
