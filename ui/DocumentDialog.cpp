#include "DocumentDialog.h"

namespace {
const QStringList DocumentFilters{QStringLiteral("Файлы BB кода (*.bbc)"),
                                  QStringLiteral("Текстовые файлы (*.txt)")};
}  // namespace

TDocumentDialog::TDocumentDialog(QWidget* Parent, AcceptMode Mode) : QFileDialog(Parent)
{
    setAcceptMode(Mode);
    // The open dialog takes a name that does not exist: opening it then fails with a message.
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(DocumentFilters);
    setDefaultSuffix(QStringLiteral("bbc"));
    setOption(QFileDialog::DontConfirmOverwrite);
}

bool TDocumentDialog::Execute()
{
    selectNameFilter(DocumentFilters.at(FilterIndex));
    selectFile(FileName);
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) {
        return false;
    }
    FileName = selectedFiles().constFirst();
    FilterIndex = qMax(0, int(DocumentFilters.indexOf(selectedNameFilter())));
    return true;
}
