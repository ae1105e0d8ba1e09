// TMainForm, the window: its control table, tool bar, menus and a click handler for each
// control.

#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

#include "DatedQuote.h"
#include "Framing.h"
#include "ImageList.h"
#include "ReplacedTexts.h"
#include "TagCommands.h"

struct TPromptedCommand;
struct TControlRow;
class QAction;
class TBBMemo;
class TNotice;
class TDocumentDialog;
class THintStyle;
class TPopupMenu;
class TToolBar;

// The main window: the tool bar with its drop-down menus above the editing area. Every tool
// button and menu entry shows one action, made from its row of the control table; the action
// runs one click handler, which takes the clicked control, ignores it and returns nothing.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    // Quotations are dated by the clock in the regional formats, which must outlive the
    // window; whoever owns them keeps them up to date.
    TMainForm(const TRegionalFormats& Formats, TClock Clock, QWidget* Parent = nullptr);
    TMainForm(TRegionalFormats&&, TClock, QWidget* = nullptr) = delete;

    // The editing area.
    TBBMemo& Memo() const { return *BBMemo; }

    // Stands the window clear of the places where other instances' windows stand, cascaded
    // down and right from its described place.
    void StandClearOf(const QList<QPoint>& Taken);

    // The notice over the editing area.
    TNotice& Notice() const { return *FNotice; }

    // Wraps the selection in the opening and the closing text.
    void FrameString(const QString& Opening, const QString& Closing);

    // The click handlers; the control table names one for each control that runs a command.
    using THandler = void (TMainForm::*)(QObject*);
    void OpenButtonClick(QObject* Sender);
    void SaveButtonClick(QObject* Sender);
    void CodeButtonClick(QObject* Sender);
    void QuoteButtonClick(QObject* Sender);
    void QuoteNameClick(QObject* Sender);
    void QuoteDateClick(QObject* Sender);
    void ImageButtonClick(QObject* Sender);
    void LinkButtonClick(QObject* Sender);
    void EMailButtonClick(QObject* Sender);
    void BoldClick(QObject* Sender);
    void BoldItalicButtonClick(QObject* Sender);
    void ItalicButtonClick(QObject* Sender);
    void UnderlinedButtonClick(QObject* Sender);
    void StrikeButtonClick(QObject* Sender);
    void ImhoButtonClick(QObject* Sender);
    void PostScriptumButtonClick(QObject* Sender);
    void LeftButtonClick(QObject* Sender);
    void CenterButtonClick(QObject* Sender);
    void RightButtonClick(QObject* Sender);
    void ColorButtonClick(QObject* Sender);
    void RedButtonClick(QObject* Sender);
    void GreenButtonClick(QObject* Sender);
    void BlueButtonClick(QObject* Sender);
    void OrangeButtonClick(QObject* Sender);
    void YellowButtonClick(QObject* Sender);
    void VioletButtonClick(QObject* Sender);
    void GreyButtonClick(QObject* Sender);
    void BrownButtonClick(QObject* Sender);
    void LightGreenButtonClick(QObject* Sender);
    void WhiteButtonClick(QObject* Sender);
    // Every entry of the symbols menu: types the symbol its caption begins with.
    void SymbolClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Puts the window at its described place and size where that fits on the screen, and
    // otherwise fits it to the screen.
    void PlaceOnScreen();
    void CreateControls();
    QAction* CreateAction(const TControlRow& Row);
    void AddToolButton(const TControlRow& Row, QAction* Action, TPopupMenu* Menu);
    void AddSeparator(const TControlRow& Row);
    TPopupMenu* CreateMenu(const char* Name);
    void ForgetHoverWhenMenuCloses(QWidget* Owner, TPopupMenu* Menu);
    TFrameString Framer();
    void RunTag(const TTagCommand& Tag);
    void RunPrompted(const TPromptedCommand& Command);
    void RunSnippet(QStringView Snippet);
    // Remembers the file the window opened or saved last, with its text.
    void Remember(const QString& File);
    // Keeps the editor's text before an open replaces it, unless it is empty or the text of
    // the file the window last opened or saved; the kept copy, or none.
    QString KeepTextBeforeOpen() const;
    // Keeps an existing file's bytes before a save replaces them, unless it is the file the
    // window last opened or saved; the kept copy, or none.
    QString KeepFileBeforeSave(const QString& File) const;
    // Tells what an open or a save did, with the copy of what it replaced.
    void TellDone(const QString& Done, const QString& File, const QString& KeptWhat,
                  const QString& Kept);

    const TRegionalFormats& FFormats;
    const TClock FClock;
    TImageList MainMenuImages;
    THintStyle* HintStyle = nullptr;
    TToolBar* ToolBar = nullptr;
    TBBMemo* BBMemo = nullptr;
    TNotice* FNotice = nullptr;
    TDocumentDialog* OpenDialog = nullptr;
    TDocumentDialog* SaveDialog = nullptr;
    bool FFirstFrameAwaited = false;
    QList<QPoint> FTaken;
    // What an open or a save replaces is kept here, where the slip can be undone.
    TReplacedTexts FReplaced;
    // The file the window opened or saved last (its canonical path).
    QString FLastFile;
};
