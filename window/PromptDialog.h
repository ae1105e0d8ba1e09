// The one-line prompt the address and name commands ask with.

#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The one-line prompt: a fixed dialog with the prompt text, an entry and OK and Cancel.
class TPromptDialog : public QDialog {
    Q_OBJECT

public:
    TPromptDialog(QWidget* Parent, const QString& Caption, const QString& Prompt,
                  const QString& Default);

    // The entry's text after OK; the default after Cancel, Esc or the close box.
    QString Answer() const;

    QLabel* PromptLabel = nullptr;
    QLineEdit* Entry = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QString FDefault;
};

// Asks one value modally: the dialog is made for the call and gone when the call returns.
QString PromptText(QWidget* Parent, const QString& Caption, const QString& Prompt,
                   const QString& Default);
