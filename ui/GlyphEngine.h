#pragma once

#include <QIconEngine>

// Draws a glyph from its SVG file at any size, with its black strokes in the palette's text
// colour: black on a light theme, as drawn, and light on a dark one, so that the glyph stays
// readable on every theme. Every other colour of the glyph stays as drawn.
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
