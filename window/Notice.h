// The notice over the editing area: what happened, without a question and without the focus.

#pragma once

#include <QLabel>
#include <QTimer>

// A notice over the bottom of the editing area: lines that tell what happened, with no question
// and without taking the focus, over the text rather than in the window's layout. It goes
// after some seconds, at the first key typed in the area, or at a click on it; screen
// readers announce it as a notification, once for the lines told together.
class TNotice : public QLabel {
    Q_OBJECT

public:
    explicit TNotice(QWidget& Over);

    // Adds a line to the notice and shows it, for the seconds a reader needs for its lines.
    void Tell(const QString& Line);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    void Place();
    void Announce();
    void AnnounceUnheard();
    void Close();

    QWidget& FOver;
    QTimer FShown;
    QTimer FUnheardTold;
    QStringList FLines;
    bool FAnnouncedThisTurn = false;
    bool FUnheard = false;
    bool FWindowWasActive = false;
};
