#pragma once

#include <QProxyStyle>

// The platform style with the hint timing of the tool bar: a hint shows after the pointer
// has rested on a button for half a second.
class THintStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint Hint, const QStyleOption* Option = nullptr,
                  const QWidget* Widget = nullptr,
                  QStyleHintReturn* ReturnData = nullptr) const override;
};

// How long a hint stays up, in milliseconds.
inline constexpr int HintDurationMs = 2500;
// How long the pointer rests on a button before its hint shows, in milliseconds.
inline constexpr int HintDelayMs = 500;
