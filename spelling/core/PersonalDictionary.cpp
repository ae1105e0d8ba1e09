#include "PersonalDictionary.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// Marks, by its presence, that the user turned spelling off.
const char* const CheckingOffFile = "/spelling-off";

// Writes the bytes to the file atomically: a temporary file beside it, renamed over it.
bool WriteAtomically(const QString& Name, const QByteArray& Bytes)
{
    QSaveFile File(Name);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size() && File.commit();
}
}  // namespace

TPersonalDictionary::TPersonalDictionary(const QString& Folder) : FFolder(Folder)
{
    FCheckingOn = !QFile::exists(FFolder + QLatin1String(CheckingOffFile));
    QFile File(WordsFile());
    if (!File.open(QIODevice::ReadOnly)) {
        return;
    }
    QStringDecoder Utf8(QStringDecoder::Utf8);
    const QString Text = Utf8.decode(File.readAll());
    if (Utf8.hasError()) {
        return;
    }
    for (const QStringView Line : QStringView(Text).split(u'\n')) {
        const QString Word = Line.trimmed().toString();
        if (!Word.isEmpty() && !Word.contains(u' ')) {
            FAdded.insert(Word);
        }
    }
}

QString TPersonalDictionary::WordsFile() const { return FFolder + QStringLiteral("/words.txt"); }

bool TPersonalDictionary::Accepts(const QString& Word) const
{
    return FAdded.contains(Word) || FIgnored.contains(Word);
}

void TPersonalDictionary::Add(const QString& Word)
{
    FAdded.insert(Word);
    QStringList Words(FAdded.begin(), FAdded.end());
    Words.sort();
    QDir().mkpath(FFolder);
    WriteAtomically(WordsFile(), (Words.join(u'\n') + u'\n').toUtf8());
}

void TPersonalDictionary::Ignore(const QString& Word) { FIgnored.insert(Word); }

void TPersonalDictionary::SetCheckingOn(bool On)
{
    FCheckingOn = On;
    const QString Marker = FFolder + QLatin1String(CheckingOffFile);
    if (On) {
        QFile::remove(Marker);
    } else {
        QDir().mkpath(FFolder);
        WriteAtomically(Marker, QByteArray());
    }
}
