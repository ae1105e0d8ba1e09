// The commands that ask for an address or a name first: images, links, e-mail and the named
// quotation.

#pragma once

#include <QString>
#include <array>
#include <functional>

#include "EditorOperations.h"
#include "Framing.h"

// One prompt: the dialog's caption, its prompt text and the answer it offers.
struct TPrompt {
    QStringView Caption;
    QStringView Text;
    QStringView Default;
};

// Asks one prompt modally; cancelling yields the default.
using TPromptText =
    std::function<QString(const QString& Caption, const QString& Prompt, const QString& Default)>;

// A command that composes its markup from answers. Framing mode frames the selection in
// Head + answer + Tail and Closing (asking the first prompt only if AsksWhenFraming); line
// mode asks its prompts in order and inserts Head + first answer + Tail + second answer +
// Closing as a line of its own.
struct TPromptedCommand {
    QStringView Head;
    QStringView Tail;
    QStringView Closing;
    bool AsksWhenFraming;
    std::array<const TPrompt*, 2> LinePrompts;
};

// The web address and the e-mail address that the link and e-mail prompts offer.
inline constexpr QStringView DefaultWebAddress = u"http://www.quorvi.ru/";
inline constexpr QStringView DefaultEMailAddress = u"info@quorvi.ru";

namespace Prompts {
inline constexpr TPrompt QuoteName{u"Имя", u"Введите желаемое имя:", u"Vestrel"};
inline constexpr TPrompt ImageAddress{u"Изображение", u"Введите адрес изображения:", u"http://"};
inline constexpr TPrompt LinkAddress{u"Ссылка", u"Введите URL адрес:", DefaultWebAddress};
inline constexpr TPrompt LinkText{u"Ссылка", u"Введите текст ссылки:", u"Quorvi"};
inline constexpr TPrompt EMailAddress{u"EMail", u"Введите адрес EMail:", DefaultEMailAddress};
inline constexpr TPrompt EMailText{u"EMail", u"Введите текст ссылки:", u"Vestrel"};
}  // namespace Prompts

namespace PromptedCommands {
inline constexpr TPromptedCommand QuoteName{
    u"[quote=", u"]", u"[/quote]", true, {&Prompts::QuoteName, nullptr}};
inline constexpr TPromptedCommand Image{
    u"[img]", u"", u"[/img]", false, {&Prompts::ImageAddress, nullptr}};
inline constexpr TPromptedCommand Link{
    u"[url=", u"]", u"[/url]", true, {&Prompts::LinkAddress, &Prompts::LinkText}};
inline constexpr TPromptedCommand EMail{
    u"[email=", u"]", u"[/email]", true, {&Prompts::EMailAddress, &Prompts::EMailText}};
}  // namespace PromptedCommands

// Runs the command: every prompt closes before the editor changes, and line mode reads the
// caret's line only after the last prompt.
void RunPromptedCommand(TEditorOperations& Editor, const TFrameString& Frame,
                        const TPromptText& PromptText, const TPromptedCommand& Command);
