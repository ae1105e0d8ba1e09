#pragma once

// The editing area as screen readers read it (its text, offsets, caret, selection and the
// words underlined as misspelt), and the places on the screen as the platform's
// accessibility bridge passes them, which the window's controls share.

#include <QAccessibleWidget>

class TBBMemo;

// Positions and sizes as the platform's accessibility bridge passes them on. AT-SPI's clients
// (screen readers, magnifiers, pointer tools) take them in the screen's device pixels, and
// Qt's AT-SPI bridge passes Qt's device-independent ones as they are: half the truth at a
// scale factor of 2. The bridges of Windows and macOS convert them themselves.
qreal BridgeScale(const QWidget* Widget);

// A rectangle on the screen, in Qt's pixels, as the bridge passes it on; the widget tells the
// screen and its scale.
QRect ToBridge(const QRect& Rect, const QWidget* Widget);

// A point on the screen as the bridge passes it in, in Qt's pixels.
QPoint FromBridge(const QPoint& Point, const QWidget* Widget);

// A widget whose place on the screen the bridge passes on in the screen's device pixels; its
// children's places then compare with a point the bridge passes in.
class TWidgetAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QRect rect() const override { return ToBridge(QAccessibleWidget::rect(), widget()); }
};

// The editing area's accessible interface, for the accessibility factory.
QAccessibleInterface* NewEditorAccessible(TBBMemo* Editor);
