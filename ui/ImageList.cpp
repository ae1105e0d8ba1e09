/*
 * Builds icons from resource files; the QIcon owns the engine it is given.
 */
#include "ImageList.h"

#include "GlyphEngine.h"

QIcon TImageList::Icon(const char* Name) const
{
    return QIcon(new TGlyphEngine(QStringLiteral(":/glyphs/%1.svg").arg(QLatin1String(Name))));
}

QIcon MainIcon() { return QIcon(QStringLiteral(":/tagsmith.svg")); }
