// What the start and the journal tell the user in the notice: saves finished, a post
// restored, a journal that cannot be written, a folder of another user in the way.

#include "StartNotice.h"

#include <QDir>
#include <QLocale>

#include "InterruptedSaves.h"
#include "MainUnit.h"
#include "Notice.h"
#include "PersonalDictionary.h"
#include "RecoveryJournal.h"

// Turns the outcome of recovery at the start, and the journal's later state, into messages in the
// form's notice. RestoreAndTell does the recovery itself and then reports every outcome that
// applies, so one start can give several messages or none. TellWordsLeftAlone looks at the
// dictionary's state once, when called, while TellJournalWrites leaves connections behind that go
// on reporting as the journal's signals arrive.
void RestoreAndTell(TMainForm& Form, TRecoveryJournal& Journal)
{
    // Both recoveries run before the first message, so the order of the messages below does not
    // depend on the order of the work.
    const TInterruptedSaves Saves = FinishInterruptedSaves();
    const TJournal::TTakenOver Restored = Journal.Restore();
    TNotice& Notice = Form.Notice();
    if (!Journal.ForeignFolder().isEmpty()) {
        Notice.Tell(QStringLiteral("Черновики не сохраняются: папка %1 принадлежит другому "
                                   "пользователю")
                        .arg(QDir::toNativeSeparators(Journal.ForeignFolder())));
    }
    // This case and the two after it are tested apart, not as alternatives: with a post restored
    // and Left at 2, both messages are told.
    if (Restored.Restored) {
        Notice.Tell(QStringLiteral("Восстановлен текст, не сохранённый при прошлом завершении (%1)")
                        .arg(QLocale().toString(Restored.WrittenAt, QLocale::ShortFormat)));
    }
    // The count serves only as a yes or no here: one text or several give the same single message.
    if (Restored.TooLarge > 0) {
        Notice.Tell(
            QStringLiteral("Текст, не сохранённый при прошлом завершении, не помещается "
                           "в свободную память. Он сохранён и будет предложен при "
                           "следующем запуске."));
    }
    if (Restored.Left > 0) {
        Notice.Tell(QStringLiteral("Несохранённых текстов, оставленных для следующих запусков: %1")
                        .arg(Restored.Left));
    }
    // One message for each file, since each names its own path; an empty list tells nothing.
    for (const QString& File : Saves.Healed) {
        Notice.Tell(QStringLiteral("Прерванное сохранение отменено, файлу возвращено прежнее "
                                   "содержимое: %1")
                        .arg(QDir::toNativeSeparators(File)));
    }
    for (const QString& Copy : Saves.CopiesKept) {
        Notice.Tell(QStringLiteral("Сохранение файла было прервано, а файл с тех пор изменён; "
                                   "его прежнее содержимое сохранено в %1")
                        .arg(QDir::toNativeSeparators(Copy)));
    }
}

void TellWordsLeftAlone(TMainForm& Form, const TPersonalDictionary& Personal)
{
    if (Personal.WordsFileLeftAlone()) {
        Form.Notice().Tell(QStringLiteral("Файл личного словаря прочитан не целиком и не будет "
                                          "изменён; слова, добавленные сейчас, сохранятся только "
                                          "до выхода: %1")
                               .arg(QDir::toNativeSeparators(Personal.WordsFile())));
    }
}

void TellJournalWrites(TMainForm& Form, TRecoveryJournal& Journal)
{
    TNotice& Notice = Form.Notice();
    // The notice is the connection's context object, so Qt drops the connection when the notice is
    // destroyed and the captured reference is not used after that.
    QObject::connect(
        &Journal, &TRecoveryJournal::CannotWrite, &Notice, [&Notice](const QString& Reason) {
            Notice.Tell(QStringLiteral("Черновик не удаётся записать: %1").arg(Reason));
        });
    QObject::connect(&Journal, &TRecoveryJournal::WritesAgain, &Notice,
                     [&Notice] { Notice.Tell(QStringLiteral("Черновик снова записывается")); });
}
