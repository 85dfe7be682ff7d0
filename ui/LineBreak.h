#pragma once
// Where a line of wrapped text ends: after the last blank that still fits, or between two
// characters where either is East Asian (Hangul, kana, CJK ideographs, full-width forms), which
// break anywhere. A Latin word that fits on a line of its own is never cut; one longer than a
// whole line is cut at the last character that fits. A surrogate pair is never split.
//
//     const int fits = font->HitTest(rest, width, nullptr);   // the first unit past the width
//     const LineBreak cut = FindLineBreak(rest, length, fits);
//     row = {rest, cut.end};  rest += cut.next;
//
// Header only, no allocation; any thread.

#include <cstdint>

struct LineBreak {
    int end = 0;   // units shown on this line (the blanks at the break left out)
    int next = 0;  // where the next line starts (the blanks at the break skipped); at least 1
};

inline bool IsLineBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// Characters of the scripts written without spaces between words, or broken between any two
// characters: Hangul, kana, CJK ideographs and their punctuation, full-width forms.
inline bool IsEastAsianChar(char16_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) ||   // Hangul Jamo
           (c >= 0x2E80 && c <= 0x303F) ||   // CJK radicals, symbols and punctuation
           (c >= 0x3040 && c <= 0x31FF) ||   // kana, Bopomofo, Hangul compatibility Jamo
           (c >= 0x3400 && c <= 0x4DBF) ||   // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // CJK unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||   // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||   // CJK compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF);     // half- and full-width forms
}

// text holds length units of one line (no line feed), of which the first fits units fit in the
// width (0 < fits < length; a fits outside that range is taken as 1 or length).
inline LineBreak FindLineBreak(const char16_t* text, int length, int fits)
{
    LineBreak cut;
    if (!text || length <= 0)
        return cut;
    if (fits < 1)
        fits = 1;
    if (fits >= length) {
        cut.end = cut.next = length;
        return cut;
    }
    const auto trimmed = [&](int end) {
        while (end > 0 && IsLineBlank(text[end - 1]))
            --end;
        return end;
    };
    // The overflow starts at a blank: the line ends there, the blanks go.
    if (IsLineBlank(text[fits])) {
        cut.end = trimmed(fits);
        cut.next = fits;
        while (cut.next < length && IsLineBlank(text[cut.next]))
            ++cut.next;
        return cut;
    }
    // The last place that may break: after a blank, or beside an East Asian character.
    for (int p = fits; p > 0; --p) {
        const char16_t before = text[p - 1];
        const char16_t after = text[p];
        if (IsLineBlank(before) || IsEastAsianChar(before) || IsEastAsianChar(after)) {
            cut.end = trimmed(p);
            cut.next = p;
            return cut;
        }
    }
    // One word longer than the line: cut at the last character that fits, never inside a pair.
    int at = fits;
    if (at > 1 && text[at] >= 0xDC00 && text[at] <= 0xDFFF && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF)
        --at;
    cut.end = cut.next = at;
    return cut;
}
