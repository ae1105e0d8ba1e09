// The icon engine that draws the SVG glyphs in the theme's text colour, crisp at any scale.

#pragma once

#include <QIconEngine>

// Draws a glyph from its SVG file at any size, with the black it writes "#000" in the
// palette's text colour: black on a light theme, as drawn, and light on a dark one, so that
// strokes drawn on the tool bar itself stay readable on every theme. Black written
// "#000000" (strokes on the glyph's own light paper) and every other colour stay as drawn.
class TGlyphEngine : public QIconEngine {
public:
    explicit TGlyphEngine(QString FileName);

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override;
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override;
    QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QString FFileName;
    QByteArray FSvg;
};
