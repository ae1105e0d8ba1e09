// The notice over the editing area: what happened, without a question and without the focus.

#include "Notice.h"

#include <QEvent>
#include <QKeyEvent>

namespace {
// How long a notice stays: a few seconds, and more for every line.
constexpr int ShownMs = 8000;
constexpr int ShownPerLineMs = 4000;
// The room left between the notice and the area's edges.
constexpr int Margin = 6;
// After the window becomes active, how long a screen reader is left to say the window and the
// focus before a notice that came while the window was not active is announced.
constexpr int AfterActivationMs = 500;
}  // namespace

TNotice::TNotice(QWidget& Over) : QLabel(Over.parentWidget()), FOver(Over)
{
    setObjectName(QStringLiteral("Notice"));
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setFrameShape(QFrame::Box);
    setMargin(Margin);
    hide();
    FShown.setSingleShot(true);
    connect(&FShown, &QTimer::timeout, this, &TNotice::Close);
    FUnheardTold.setSingleShot(true);
    connect(&FUnheardTold, &QTimer::timeout, this, &TNotice::AnnounceUnheard);
    FOver.installEventFilter(this);
    window()->installEventFilter(this);
}

void TNotice::Tell(const QString& Line)
{
    FLines << Line;
    setText(FLines.join(u'\n'));
    Place();
    FShown.start(ShownMs + ShownPerLineMs * int(FLines.size()));
    if (!FWindowWasActive) {
        FUnheard = true;
    } else if (!FAnnouncedThisTurn) {
        Announce();
    }
    show();
    raise();
}

// Screen readers on Linux speak a notification as it starts to show, reading what it says
// when they get to it, after the lines told in the same turn of the event loop: so the notice
// is shown anew once a turn, and lines told together are heard together, once.
void TNotice::Announce()
{
    hide();
    show();
    FAnnouncedThisTurn = true;
    QTimer::singleShot(0, this, [this] { FAnnouncedThisTurn = false; });
}

// A reader does not hear what shows before the window is first active, since it does not know
// the window yet: a notice told before then is announced once the window is active and the
// reader has said it and its focus.
void TNotice::AnnounceUnheard()
{
    if (FUnheard && isVisible() && window()->isActiveWindow()) {
        FUnheard = false;
        Announce();
    }
}

void TNotice::Place()
{
    const int Width = FOver.width() - 2 * Margin;
    setFixedWidth(Width);
    setFixedHeight(heightForWidth(Width));
    // At the bottom: a restored post and the place where writing begins are at the top.
    move(FOver.geometry().bottomLeft() + QPoint(Margin, 1 - Margin - height()));
}

void TNotice::Close()
{
    FShown.stop();
    FUnheard = false;
    FLines.clear();
    hide();
}

bool TNotice::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == window()) {
        if (Event->type() == QEvent::WindowActivate) {
            FWindowWasActive = true;
            if (FUnheard) {
                FUnheardTold.start(AfterActivationMs);
            }
        }
    } else if (isVisible()) {
        if (Event->type() == QEvent::KeyPress) {
            Close();
        } else if (Event->type() == QEvent::Resize || Event->type() == QEvent::Move) {
            Place();
        }
    }
    return QLabel::eventFilter(Watched, Event);
}

void TNotice::mousePressEvent(QMouseEvent* Event)
{
    Close();
    QLabel::mousePressEvent(Event);
}
