// The open and save dialogs, made anew for each showing, remembering the last name.

#include "DocumentDialog.h"

#include <array>
#include <memory>

namespace {
// The filter entries, each with the extension a name typed without one gets while the entry
// is selected.
struct TDocumentFilter {
    QString Description;
    QString Pattern;
    QString Suffix;

    QString Filter() const { return Description + QStringLiteral(" (") + Pattern + u')'; }
};
const std::array<TDocumentFilter, 2> DocumentFilters{{
    {QStringLiteral("Файлы BB кода"), QStringLiteral("*.bbc"), QStringLiteral("bbc")},
    {QStringLiteral("Текстовые файлы"), QStringLiteral("*.txt"), QStringLiteral("txt")},
}};

// The entry of a filter as the dialog names it: with its details hidden, by its description.
int FilterIndexOf(const QString& Filter)
{
    for (std::size_t Index = 0; Index < DocumentFilters.size(); ++Index) {
        if (Filter == DocumentFilters[Index].Description ||
            Filter == DocumentFilters[Index].Filter()) {
            return int(Index);
        }
    }
    return 0;
}

std::unique_ptr<QFileDialog> MadeDialog(QWidget* Parent, QFileDialog::AcceptMode Mode)
{
    auto Dialog = std::make_unique<QFileDialog>(Parent);
    Dialog->setAcceptMode(Mode);
    // The open dialog takes a name that does not exist: opening it then fails with a message.
    Dialog->setFileMode(QFileDialog::AnyFile);
    QStringList Filters;
    for (const TDocumentFilter& Entry : DocumentFilters) {
        Filters << Entry.Filter();
    }
    Dialog->setNameFilters(Filters);
    // The entries show their descriptions only.
    Dialog->setOption(QFileDialog::HideNameFilterDetails);
    Dialog->setOption(QFileDialog::DontConfirmOverwrite);
    QFileDialog* Shown = Dialog.get();
    QObject::connect(Shown, &QFileDialog::filterSelected, Shown, [Shown](const QString& Filter) {
        Shown->setDefaultSuffix(DocumentFilters[std::size_t(FilterIndexOf(Filter))].Suffix);
    });
    return Dialog;
}
}  // namespace

TDocumentDialog::TDocumentDialog(QWidget* Parent, QFileDialog::AcceptMode Mode)
    : QObject(Parent), FParent(Parent), FMode(Mode)
{
}

bool TDocumentDialog::Execute()
{
    const std::unique_ptr<QFileDialog> Dialog = MadeDialog(FParent, FMode);
    const TDocumentFilter& Selected = DocumentFilters[std::size_t(FilterIndex)];
    Dialog->selectNameFilter(Selected.Filter());
    Dialog->setDefaultSuffix(Selected.Suffix);
    if (!FileName.isEmpty()) {
        Dialog->selectFile(FileName);
    }
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty()) {
        return false;
    }
    FileName = Dialog->selectedFiles().constFirst();
    FilterIndex = FilterIndexOf(Dialog->selectedNameFilter());
    return true;
}
