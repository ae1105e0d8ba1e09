/*
 * Asks the user for a document's name in a file dialog that is built when first needed and then
 * kept, with the last accepted name and filter offered again on the next run.
 */
#include "DocumentDialog.h"

namespace {
const QStringList DocumentFilters{QStringLiteral("Файлы BB кода (*.bbc)"),
                                  QStringLiteral("Текстовые файлы (*.txt)")};
}  // namespace

TDocumentDialog::TDocumentDialog(QWidget* Parent, QFileDialog::AcceptMode Mode)
    : QObject(Parent), FParent(Parent), FMode(Mode)
{
}

QFileDialog& TDocumentDialog::Dialog()
{
    if (FDialog == nullptr) {
        FDialog = new QFileDialog(FParent);
        FDialog->setAcceptMode(FMode);
        // The open dialog takes a name that does not exist: opening it then fails with a
        // message.
        FDialog->setFileMode(QFileDialog::AnyFile);
        FDialog->setNameFilters(DocumentFilters);
        FDialog->setDefaultSuffix(QStringLiteral("bbc"));
        FDialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return *FDialog;
}

bool TDocumentDialog::Execute()
{
    QFileDialog& Shown = Dialog();
    Shown.selectNameFilter(DocumentFilters.at(FilterIndex));
    Shown.selectFile(FileName);
    // A cancelled run leaves FileName and FilterIndex as they were.
    if (Shown.exec() != QDialog::Accepted || Shown.selectedFiles().isEmpty()) {
        return false;
    }
    FileName = Shown.selectedFiles().constFirst();
    // A filter that is not in the list gives -1, stored as 0 so that DocumentFilters.at stays in
    // range next time.
    FilterIndex = qMax(0, int(DocumentFilters.indexOf(Shown.selectedNameFilter())));
    return true;
}
