// What a misspelt Russian word was likely meant to be: the cost of a slip from the word meant
// to the word typed, weighted by what people mistype, and the words two cheap slips away.

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The cost of typing Typed for Meant: an edit distance whose steps cost what the slip is
// worth. Unstressed vowels (а/о, е/и/я, и/ы, е/э, е/ё), voicing (т/д, з/с, ж/ш, б/п, в/ф, г/к,
// ч/ш), щ for сч, a doubled or single letter and a left-out soft or hard sign are cheap; a key
// beside the meant one and two letters swapped cost less than any other letter; a space that
// splits the word, and a capital the typed word does not have, cost more. 0 for the same word.
double MistypeCost(QStringView Typed, QStringView Meant);

// The words one or two cheap slips from Typed (as MistypeCost counts them), unchecked: those
// a dictionary accepts are candidates Hunspell's own edit-distance search may not reach.
QStringList CheapSlipsFrom(QStringView Typed);

// The words one edit from Typed (a letter of its alphabet changed, added or left out, two
// letters swapped), unchecked: for a long word, a search far quicker than Hunspell's, which
// finds the words a long word's typo was meant to be.
QStringList OneEditFrom(QStringView Typed);
