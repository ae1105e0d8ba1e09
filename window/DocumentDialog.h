// The open and save dialogs, made anew for each showing, remembering the last name.

#pragma once

#include <QFileDialog>
#include <QObject>

// A file dialog for documents: BB code files and text files. It remembers, for the run, the
// name confirmed last and the filter entry chosen with it, and starts from them; a cancelled
// dialog remembers what it did before. The platform's dialog is made anew for every
// showing, so that nothing typed into a cancelled one, and none of its popups, outlives it.
class TDocumentDialog : public QObject {
    Q_OBJECT

public:
    TDocumentDialog(QWidget* Parent, QFileDialog::AcceptMode Mode);

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();

    // The full name confirmed last; empty until a name is confirmed.
    QString FileName;
    // The filter entry confirmed last, counted from 0.
    int FilterIndex = 0;

private:
    QWidget* FParent;
    QFileDialog::AcceptMode FMode;
};
