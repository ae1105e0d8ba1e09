// Bytes of a document file: load, save, load again. The second load must equal the first,
// and saving the loaded text again must give the same bytes.

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

#include "DocumentText.h"
#include "LineBreaks.h"

namespace {
// The text the editor holds after loading the bytes, as its document keeps it.
QString Load(const QByteArray& Bytes)
{
    QString Text = ToParagraphSeparators(DecodeDocument(Bytes));
    QTextDocument Document;
    QTextCursor(&Document).insertText(Text);
    return Document.toRawText();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const QString First = Load(Bytes);
    const QByteArray Saved = EncodeDocument(First);
    const QString Second = Load(Saved);
    if (Second != First || EncodeDocument(Second) != Saved) {
        std::abort();
    }
    return 0;
}
