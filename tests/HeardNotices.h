// What a screen reader hears of the notice over the editing area, without a reader.

#pragma once

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "Notice.h"

// Takes the place of the accessibility bridge while it lives. A reader on Linux speaks a
// notification each time it starts to show, reading its name when it gets to it: after the
// turn of the event loop that showed it. Heard() gives what each showing would be read as.
class THeardNotices {
public:
    THeardNotices()
    {
        Current = this;
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QAccessible::installUpdateHandler(&Record);
    }
    ~THeardNotices()
    {
        QAccessible::installUpdateHandler(nullptr);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        Current = nullptr;
    }
    THeardNotices(const THeardNotices&) = delete;
    THeardNotices& operator=(const THeardNotices&) = delete;

    // Lets the event loop turn, and gives what was heard since the last call.
    QStringList Take()
    {
        QCoreApplication::processEvents();
        return std::exchange(FHeard, {});
    }

private:
    static void Record(QAccessibleEvent* Event)
    {
        auto* Notice = qobject_cast<TNotice*>(Event->object());
        if (Event->type() != QAccessible::ObjectShow || Notice == nullptr) {
            return;
        }
        QTimer::singleShot(0, Notice, [Notice] {
            if (Current != nullptr) {
                Current->FHeard << QAccessible::queryAccessibleInterface(Notice)->text(
                    QAccessible::Name);
            }
        });
    }

    static inline THeardNotices* Current = nullptr;
    QStringList FHeard;
};
