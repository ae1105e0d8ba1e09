// The tool bar's hints: shown after 500 ms, for 2,500 ms.

#pragma once

#include <QProxyStyle>

// The platform style with the tool bar's own measures: a hint shows after the pointer has
// rested on a button for half a second, and a drop-down button's arrow part is 14 pixels
// wide whatever the style's own width.
class THintStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint Hint, const QStyleOption* Option = nullptr,
                  const QWidget* Widget = nullptr,
                  QStyleHintReturn* ReturnData = nullptr) const override;
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option = nullptr,
                    const QWidget* Widget = nullptr) const override;
};

// The width of a drop-down button's arrow part, in pixels.
inline constexpr int DropDownArrowWidth = 14;

// How long a hint stays up, in milliseconds.
inline constexpr int HintDurationMs = 2500;
// How long the pointer rests on a button before its hint shows, in milliseconds.
inline constexpr int HintDelayMs = 500;
