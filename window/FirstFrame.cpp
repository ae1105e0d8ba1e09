// Runs work once a window's first frame is on the screen.

#include "FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {
class TFirstFrame : public QObject {
public:
    TFirstFrame(QWindow& Window, std::function<void()> AtFrame, std::function<void()> AfterFrame)
        : QObject(&Window), FAtFrame(std::move(AtFrame)), FAfterFrame(std::move(AfterFrame))
    {
        Window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Expose && static_cast<QWindow*>(Watched)->isExposed()) {
            Watched->removeEventFilter(this);
            if (FAtFrame) {
                FAtFrame();
            }
            // The window draws itself while it handles this event; the rest follows.
            QTimer::singleShot(0, this, [this] {
                if (FAfterFrame) {
                    FAfterFrame();
                }
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> FAtFrame;
    std::function<void()> FAfterFrame;
};
}  // namespace

void OnFirstFrame(QWindow& Window, std::function<void()> AtFrame, std::function<void()> AfterFrame)
{
    new TFirstFrame(Window, std::move(AtFrame), std::move(AfterFrame));
}
