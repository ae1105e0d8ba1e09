#include "ImageList.h"

#include <array>

#include "GlyphEngine.h"

namespace {
// Glyph files in the order of their indexes.
constexpr std::array GlyphFiles{
    "open",         "save",         "quote",       "quote-name",  "quote-date",
    "image",        "link",         "email",       "bold",        "bold-italic",
    "italic",       "underlined",   "strike",      "imho",        "postscript",
    "left",         "center",       "right",       "symbols",     "code",
    "color",        "color-red",    "color-green", "color-blue",  "color-orange",
    "color-yellow", "color-violet", "color-grey",  "color-brown", "color-lightgreen",
    "color-white",
};

QString GlyphFile(const char* Name)
{
    return QStringLiteral(":/glyphs/%1.svg").arg(QLatin1String(Name));
}
}  // namespace

TImageList::TImageList()
{
    FIcons.reserve(GlyphFiles.size());
    for (const char* Name : GlyphFiles) {
        FIcons.push_back(QIcon(new TGlyphEngine(GlyphFile(Name))));
    }
}

QIcon MainIcon() { return QIcon(GlyphFile("tagsmith")); }
