// Any bytes of a document file, loaded into the editor and saved by the open and save
// commands' own functions:
// - the saved bytes are the editor's whole text in UTF-8, written in one pass, so no line
//   break is saved as the editor's paragraph separator (U+2029), while a U+2029 of the file
//   saves back as itself;
// - the saved bytes are valid UTF-8 and every line break is CR LF;
// - the text the editor gives after loading has no lone CR or LF;
// - UTF-8 without zero bytes, CR or LF saves back byte for byte;
// - loading what was saved gives the same text again.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "BBMemo.h"
#include "DocumentFiles.h"

namespace {
TBBMemo* Memo = nullptr;
QTemporaryDir* Folder = nullptr;

[[noreturn]] void Fail(const char* Property)
{
    std::fprintf(stderr, "property broken: %s\n", Property);
    std::abort();
}

void WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size()) {
        Fail("the fuzzer could not write its input file");
    }
}

QByteArray ReadFile(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        Fail("the saved file cannot be read");
    }
    return File.readAll();
}

bool IsUtf8(QByteArrayView Bytes)
{
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString Text = Decoder.decode(Bytes);  // decoding happens on conversion to text
    Q_UNUSED(Text);
    return !Decoder.hasError();
}

// True when every CR is followed by LF and every LF follows a CR.
bool OnlyCrLfBreaks(QByteArrayView Bytes)
{
    for (qsizetype I = 0; I < Bytes.size(); ++I) {
        const bool Cr = Bytes[I] == '\r';
        const bool Lf = Bytes[I] == '\n';
        if ((Cr && (I + 1 == Bytes.size() || Bytes[I + 1] != '\n')) ||
            (Lf && (I == 0 || Bytes[I - 1] != '\r'))) {
            return false;
        }
    }
    return true;
}

bool OnlyCrLfBreaks(const QString& Text) { return OnlyCrLfBreaks(QByteArrayView(Text.toUtf8())); }

// Loads the file into the editor and saves it again; gives the saved bytes.
QByteArray LoadAndSave(const QByteArray& Bytes)
{
    const QString In = Folder->filePath(QStringLiteral("in.bbc"));
    const QString Out = Folder->filePath(QStringLiteral("out.bbc"));
    WriteFile(In, Bytes);
    LoadDocument(*Memo, In);
    SaveDocument(*Memo, Out);
    return ReadFile(Out);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    // Every input is written and saved once: on shared memory where there is one.
    Folder = QDir(QStringLiteral("/dev/shm")).exists()
                 ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz_document-XXXXXX"))
                 : new QTemporaryDir;
    Memo = new TBBMemo;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const QByteArray Saved = LoadAndSave(Bytes);
    const QString Loaded = Memo->WholeText();
    if (!OnlyCrLfBreaks(Loaded)) {
        Fail("the loaded text has a lone CR or LF");
    }
    if (Saved != Loaded.toUtf8()) {
        Fail("the saved bytes are not the editor's text in UTF-8");
    }
    if (!IsUtf8(Saved)) {
        Fail("the saved bytes are not UTF-8");
    }
    if (!OnlyCrLfBreaks(QByteArrayView(Saved))) {
        Fail("the saved bytes have a line break other than CR LF");
    }
    const bool Plain = !Bytes.contains('\0') && !Bytes.contains('\r') && !Bytes.contains('\n');
    if (Plain && IsUtf8(Bytes) && Saved != Bytes) {
        Fail("UTF-8 without line breaks did not save back byte for byte");
    }
    if (LoadAndSave(Saved) != Saved || Memo->WholeText() != Loaded) {
        Fail("loading the saved file did not give the same text");
    }
    return 0;
}
