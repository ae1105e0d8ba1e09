#pragma once

#include <QStringView>
#include <array>
#include <cstddef>

// A tag command frames the selection in its opening and closing tag or, with nothing
// selected, inserts the empty pair as a line of its own.
struct TTagCommand {
    QStringView Opening;
    QStringView Closing;
};

// The tag commands in the order of their controls: tool bar first, then the colour menu.
enum class TTag : std::size_t {
    Code,
    Quote,
    Bold,
    BoldItalic,
    Italic,
    Underlined,
    Strike,
    Left,
    Center,
    Right,
    Color,
    Red,
    Green,
    Blue,
    Orange,
    Yellow,
    Violet,
    Grey,
    Brown,
    LightGreen,
    White,
    Count
};

inline constexpr std::array<TTagCommand, static_cast<std::size_t>(TTag::Count)> TagCommands{{
    {u"[code]", u"[/code]"},
    {u"[quote]", u"[/quote]"},
    {u"[b]", u"[/b]"},
    {u"[b][i]", u"[/i][/b]"},
    {u"[i]", u"[/i]"},
    {u"[u]", u"[/u]"},
    {u"[s]", u"[/s]"},
    {u"[left]", u"[/left]"},
    {u"[center]", u"[/center]"},
    {u"[right]", u"[/right]"},
    {u"[color=]", u"[/color]"},
    {u"[color=red]", u"[/color]"},
    {u"[color=green]", u"[/color]"},
    {u"[color=blue]", u"[/color]"},
    {u"[color=orange]", u"[/color]"},
    {u"[color=yellow]", u"[/color]"},
    {u"[color=purple]", u"[/color]"},
    {u"[color=gray]", u"[/color]"},
    {u"[color=brown]", u"[/color]"},
    {u"[color=Lawngreen]", u"[/color]"},
    {u"[color=White]", u"[/color]"},
}};

constexpr const TTagCommand& TagCommand(TTag Tag)
{
    return TagCommands[static_cast<std::size_t>(Tag)];
}

// A snippet command always inserts its text as a line of its own, selection or not.
enum class TSnippet : std::size_t { Imho, PostScriptum, Count };

inline constexpr std::array<QStringView, static_cast<std::size_t>(TSnippet::Count)> SnippetCommands{
    {
        u"[b][i]ИМХО[/i][/b], ",
        u"[b]P.S.[/b]",
    }};

constexpr QStringView SnippetCommand(TSnippet Snippet)
{
    return SnippetCommands[static_cast<std::size_t>(Snippet)];
}
