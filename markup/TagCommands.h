// The tag commands' table: each command's opening and closing tags.

#pragma once

#include <QStringView>

// A tag command frames the selection in its opening and closing tag or, with nothing
// selected, inserts the empty pair as a line of its own.
struct TTagCommand {
    QStringView Opening;
    QStringView Closing;
};

// The tag commands of the tool bar and the colour menu.
namespace TagCommands {
inline constexpr TTagCommand Code{u"[code]", u"[/code]"};
inline constexpr TTagCommand Quote{u"[quote]", u"[/quote]"};
inline constexpr TTagCommand Bold{u"[b]", u"[/b]"};
inline constexpr TTagCommand BoldItalic{u"[b][i]", u"[/i][/b]"};
inline constexpr TTagCommand Italic{u"[i]", u"[/i]"};
inline constexpr TTagCommand Underlined{u"[u]", u"[/u]"};
inline constexpr TTagCommand Strike{u"[s]", u"[/s]"};
inline constexpr TTagCommand Left{u"[left]", u"[/left]"};
inline constexpr TTagCommand Center{u"[center]", u"[/center]"};
inline constexpr TTagCommand Right{u"[right]", u"[/right]"};
inline constexpr TTagCommand Color{u"[color=]", u"[/color]"};
inline constexpr TTagCommand Red{u"[color=red]", u"[/color]"};
inline constexpr TTagCommand Green{u"[color=green]", u"[/color]"};
inline constexpr TTagCommand Blue{u"[color=blue]", u"[/color]"};
inline constexpr TTagCommand Orange{u"[color=orange]", u"[/color]"};
inline constexpr TTagCommand Yellow{u"[color=yellow]", u"[/color]"};
inline constexpr TTagCommand Violet{u"[color=purple]", u"[/color]"};
inline constexpr TTagCommand Grey{u"[color=gray]", u"[/color]"};
inline constexpr TTagCommand Brown{u"[color=brown]", u"[/color]"};
inline constexpr TTagCommand LightGreen{u"[color=Lawngreen]", u"[/color]"};
inline constexpr TTagCommand White{u"[color=White]", u"[/color]"};
}  // namespace TagCommands

// A snippet command always inserts its text as a line of its own, selection or not.
namespace SnippetCommands {
inline constexpr QStringView Imho = u"[b][i]ИМХО[/i][/b], ";
inline constexpr QStringView PostScriptum = u"[b]P.S.[/b]";
}  // namespace SnippetCommands
