// The one-line prompt the address and name commands ask with.

#include "PromptDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int MaxAnswerLength = 255;
// The label's wrapping width, in average characters of the dialog's font.
constexpr int LabelWidthCharacters = 44;
constexpr int ButtonWidthCharacters = 12;
constexpr int Margin = 12;
constexpr int Spacing = 8;

// Where the text's first line ends, or -1 when it has one line.
qsizetype FirstLineBreak(const QString& Text)
{
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const char16_t Ch = Text[At].unicode();
        if (Ch == u'\r' || Ch == u'\n' || Ch == u'\u2028' || Ch == u'\u2029') {
            return At;
        }
    }
    return -1;
}

QPushButton* AddButton(QBoxLayout* Row, const QString& Caption, int Width)
{
    auto* Button = new QPushButton(Caption);
    Button->setFixedWidth(Width);
    Row->addWidget(Button);
    return Button;
}
}  // namespace

TPromptDialog::TPromptDialog(QWidget* Parent, const QString& Caption, const QString& Prompt,
                             const QString& Default)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      FDefault(Default)
{
    setWindowTitle(Caption);
    const int AverageChar = fontMetrics().averageCharWidth();
    const int LabelWidth = AverageChar * LabelWidthCharacters;

    PromptLabel = new QLabel(Prompt);
    PromptLabel->setWordWrap(true);
    PromptLabel->setFixedWidth(LabelWidth);
    PromptLabel->setTextFormat(Qt::PlainText);

    Entry = new QLineEdit(Default);
    Entry->setMaxLength(MaxAnswerLength);
    Entry->setFixedWidth(LabelWidth);
    Entry->selectAll();
    // A one-line entry keeps a pasted text up to its first line break.
    connect(Entry, &QLineEdit::textEdited, Entry, [this](const QString& Text) {
        const qsizetype Break = FirstLineBreak(Text);
        if (Break >= 0) {
            const int Caret = qMin(Entry->cursorPosition(), int(Break));
            Entry->setText(Text.left(Break));
            Entry->setCursorPosition(Caret);
        }
    });
    // The label names the entry for a screen reader.
    PromptLabel->setBuddy(Entry);

    auto* Buttons = new QHBoxLayout;
    Buttons->setSpacing(Spacing);
    Buttons->addStretch();
    const int ButtonWidth = AverageChar * ButtonWidthCharacters;
    QPushButton* Ok = AddButton(Buttons, QStringLiteral("OK"), ButtonWidth);
    QPushButton* Cancel = AddButton(Buttons, QStringLiteral("Cancel"), ButtonWidth);
    Buttons->addStretch();
    Ok->setDefault(true);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(Margin, Margin, Margin, Margin);
    Column->setSpacing(Spacing);
    Column->addWidget(PromptLabel);
    Column->addWidget(Entry);
    Column->addSpacing(Spacing);
    Column->addLayout(Buttons);
    Column->setSizeConstraint(QLayout::SetFixedSize);

    Entry->setFocus();
}

QString TPromptDialog::Answer() const
{
    return result() == QDialog::Accepted ? Entry->text() : FDefault;
}

// Centred on the screen, not on the window, once the layout has settled the dialog's size.
void TPromptDialog::showEvent(QShowEvent* Event)
{
    const QScreen* Screen = parentWidget() != nullptr ? parentWidget()->screen() : screen();
    QRect Frame = frameGeometry();
    Frame.moveCenter(Screen->availableGeometry().center());
    move(Frame.topLeft());
    QDialog::showEvent(Event);
}

QString PromptText(QWidget* Parent, const QString& Caption, const QString& Prompt,
                   const QString& Default)
{
    TPromptDialog Dialog(Parent, Caption, Prompt, Default);
    Dialog.exec();
    return Dialog.Answer();
}
