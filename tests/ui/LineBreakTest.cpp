// Where wrapped lines break: after blanks between Latin words, between any two characters of East
// Asian text, inside a word only when it is longer than the line, never inside a surrogate pair.

#include "ui/LineBreak.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BreakCase {
    std::u16string text;
    int fits;
    std::u16string line;  // what the line shows
    std::u16string rest;  // where the next line starts
};

TEST(LineBreakTest, BreaksAtBlanksAndBetweenEastAsianCharacters)
{
    const BreakCase cases[] = {
        // Latin: the word that does not fit moves down whole.
        {u"enter shows the list", 8, u"enter", u"shows the list"},
        {u"enter shows the list", 6, u"enter", u"shows the list"},   // only the blank fits after the word
        {u"enter shows the list", 5, u"enter", u"shows the list"},   // the overflow starts at the blank
        {u"enter  shows", 5, u"enter", u"shows"},                    // every blank of the break goes
        {u"enter shows the list", 13, u"enter shows", u"the list"},
        {u"a b", 1, u"a", u"b"},
        {u"\tab cd", 4, u"\tab", u"cd"},
        // A word longer than the line is cut where the line ends.
        {u"supercalifragilistic", 5, u"super", u"califragilistic"},
        {u"x supercalifragilistic", 8, u"x", u"supercalifragilistic"},
        {u"abc", 0, u"a", u"bc"},                                    // at least one unit a line
        {u"abc", 3, u"abc", u""},
        // East Asian text breaks between characters, and beside Latin text.
        {u"\uD55C\uAD6D\uC5B4\uD14D\uC2A4\uD2B8", 2, u"\uD55C\uAD6D", u"\uC5B4\uD14D\uC2A4\uD2B8"},
        {u"Hello \uC138\uACC4\uC785\uB2C8\uB2E4", 8, u"Hello \uC138\uACC4", u"\uC785\uB2C8\uB2E4"},
        {u"abc\u65E5\u672C", 4, u"abc\u65E5", u"\u672C"},
        {u"abcdef\u65E5\u672C", 4, u"abcd", u"ef\u65E5\u672C"},        // no break before: cut
        {u"\u3053\u3093\u306B\u3061\u306F", 3, u"\u3053\u3093\u306B", u"\u3061\u306F"},
        {u"\uFF21\uFF22\uFF23", 1, u"\uFF21", u"\uFF22\uFF23"},
        // A surrogate pair stays whole.
        {u"ab\U0001F600cd", 3, u"ab", u"\U0001F600cd"},
    };
    for (const BreakCase& c : cases) {
        const LineBreak cut = FindLineBreak(c.text.data(), static_cast<int>(c.text.size()), c.fits);
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " fits " + std::to_string(c.fits));
        ASSERT_GE(cut.next, 1);
        ASSERT_LE(cut.end, cut.next);
        EXPECT_EQ(c.text.substr(0, static_cast<std::size_t>(cut.end)), c.line);
        EXPECT_EQ(c.text.substr(static_cast<std::size_t>(cut.next)), c.rest);
    }
    EXPECT_EQ(FindLineBreak(nullptr, 3, 1).next, 0);
    EXPECT_EQ(FindLineBreak(u"", 0, 1).next, 0);
}

}  // namespace
