// The tool bar's hints: shown after 500 ms, for 2,500 ms.

#include "HintStyle.h"

// Answers the wake-up delay alone. How long a hint stays up is set on each button, from
// HintDurationMs.
int THintStyle::styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                          QStyleHintReturn* ReturnData) const
{
    if (Hint == SH_ToolTip_WakeUpDelay) {
        return HintDelayMs;
    }
    return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
}

// Fixes the arrow part's width, so the rest of a drop-down button's fixed width stays its face.
int THintStyle::pixelMetric(PixelMetric Metric, const QStyleOption* Option,
                            const QWidget* Widget) const
{
    if (Metric == PM_MenuButtonIndicator) {
        return DropDownArrowWidth;
    }
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
}
