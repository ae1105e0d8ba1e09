// The icon engine that draws the SVG glyphs in the theme's text colour, crisp at any scale.

#include "GlyphEngine.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace {
// How the glyphs write their black.
const QByteArray Black = QByteArrayLiteral("\"#000\"");
}  // namespace

// The file is read once, here, and later drawings start from these bytes. If it cannot be opened,
// FSvg stays empty and the glyph draws as a transparent picture.
TGlyphEngine::TGlyphEngine(QString FileName) : FFileName(std::move(FileName))
{
    QFile File(FFileName);
    if (File.open(QIODevice::ReadOnly)) {
        FSvg = File.readAll();
    }
}

// Asks for the pixmap in device pixels, then labels it with the scale: a 16 by 16 rectangle at
// scale 1.5 is drawn from 24 by 24 pixels.
void TGlyphEngine::paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State)
{
    const qreal Scale = Painter->device()->devicePixelRatioF();
    QPixmap Drawn = pixmap(Rect.size() * Scale, Mode, State);
    Drawn.setDevicePixelRatio(Scale);
    Painter->drawPixmap(Rect, Drawn);
}

// The key holds all that the picture depends on, so a new text colour misses the old entry and
// draws afresh. The state plays no part.
QPixmap TGlyphEngine::pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State)
{
    const QColor Ink = QApplication::palette().color(QPalette::WindowText);
    const QString Key = QStringLiteral("glyph:%1:%2x%3:%4:%5")
                            .arg(FFileName)
                            .arg(Size.width())
                            .arg(Size.height())
                            .arg(int(Mode))
                            .arg(Ink.name());
    QPixmap Drawn;
    if (QPixmapCache::find(Key, &Drawn)) {
        return Drawn;
    }
    QByteArray Svg = FSvg;
    Svg.replace(Black, '"' + Ink.name().toLatin1() + '"');
    QImage Image(Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QSvgRenderer Renderer(Svg);
    QPainter Painter(&Image);
    Renderer.render(&Painter);
    // The painter must be done with the image before the image is converted.
    Painter.end();
    Drawn = QPixmap::fromImage(Image);
    // The style derives the disabled, active or selected look from the normal drawing.
    if (Mode != QIcon::Normal) {
        QStyleOption Option;
        Option.palette = QApplication::palette();
        Drawn = QApplication::style()->generatedIconPixmap(Mode, Drawn, &Option);
    }
    QPixmapCache::insert(Key, Drawn);
    return Drawn;
}

QSize TGlyphEngine::actualSize(const QSize& Size, QIcon::Mode, QIcon::State) { return Size; }

QIconEngine* TGlyphEngine::clone() const { return new TGlyphEngine(FFileName); }

QString TGlyphEngine::key() const { return QStringLiteral("TGlyphEngine"); }
