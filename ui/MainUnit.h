#pragma once

#include <QWidget>

#include "DatedQuote.h"
#include "Framing.h"
#include "ImageList.h"
#include "TagCommands.h"

struct TPromptedCommand;
class QAction;
class QFrame;
class QToolButton;
class TBBMemo;
class TDocumentDialog;
class THintStyle;
class TPopupMenu;
class TToolBar;

// The main window: the tool bar with its drop-down menus above the editing area. Every tool
// button and menu entry runs one click handler; the handlers take the clicked control,
// ignore it and return nothing.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* Parent = nullptr);

    // Wraps the selection in the opening and the closing text.
    void FrameString(const QString& Opening, const QString& Closing);

    // The open and save commands past their dialogs.
    void LoadDocument(const QString& FileName);
    void SaveDocument(const QString& FileName);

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

    // The clock that dates quotations.
    TClock Clock = [] { return QDateTime::currentDateTime(); };

    TToolBar* ToolBar = nullptr;
    QToolButton* QuoteButton = nullptr;
    TImageList MainMenuImages;
    TBBMemo* BBMemo = nullptr;
    QToolButton* OpenButton = nullptr;
    TDocumentDialog* OpenDialog = nullptr;
    QToolButton* SaveButton = nullptr;
    TDocumentDialog* SaveDialog = nullptr;
    TPopupMenu* QuoteMenu = nullptr;
    QAction* QuoteName = nullptr;
    QAction* QuoteDate = nullptr;
    QFrame* Separator1 = nullptr;
    QToolButton* ImageButton = nullptr;
    QFrame* Separator2 = nullptr;
    QToolButton* LinkButton = nullptr;
    QToolButton* EMailButton = nullptr;
    QFrame* Separator3 = nullptr;
    QToolButton* Bold = nullptr;
    QToolButton* BoldItalicButton = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* UnderlinedButton = nullptr;
    QToolButton* StrikeButton = nullptr;
    QToolButton* ImhoButton = nullptr;
    QToolButton* PostScriptumButton = nullptr;
    QFrame* Separator4 = nullptr;
    QToolButton* LeftButton = nullptr;
    QToolButton* CenterButton = nullptr;
    QToolButton* RightButton = nullptr;
    QFrame* Separator5 = nullptr;
    QToolButton* SymbolsButton = nullptr;
    TPopupMenu* SymbolsMenu = nullptr;
    QToolButton* CodeButton = nullptr;
    QToolButton* ColorButton = nullptr;
    TPopupMenu* ColorsMenu = nullptr;
    QAction* RedButton = nullptr;
    QAction* GreenButton = nullptr;
    QAction* BlueButton = nullptr;
    QAction* OrangeButton = nullptr;
    QAction* YellowButton = nullptr;
    QAction* VioletButton = nullptr;
    QAction* GreyButton = nullptr;
    QAction* BrownButton = nullptr;
    QAction* LightGreenButton = nullptr;
    QAction* WhiteButton = nullptr;

    // Rows of the tables from which the tool bar and the menus are made.
    using THandler = void (TMainForm::*)(QObject*);
    struct TToolItem;
    struct TMenuEntry;

private:
    void CreateMenus();
    void CreateToolBar();
    void ForgetHoverWhenMenuCloses(QToolButton* Button);
    void AddToolItem(const TToolItem& Item);
    void FillMenu(TPopupMenu* Menu, const TMenuEntry* First, const TMenuEntry* Last);
    // Runs the handler for the clicked control; a failure goes to the error box.
    void Run(THandler Handler, QObject* Sender);
    TFrameString Framer();
    void RunTag(TTag Tag);
    void RunPrompted(const TPromptedCommand& Command);
    void RunSnippet(TSnippet Snippet);

    THintStyle* HintStyle = nullptr;
};
