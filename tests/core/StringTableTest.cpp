#include "core/ConfigValue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearStringTable();
        ClearConfigValues();
        CreateResourceManager(TestSourcePath("/fixtures"));
    }
    void TearDown() override
    {
        DestroyResourceManager();
        ClearStringTable();
        ClearConfigValues();
    }

    // The output starts as ">" so that the expected texts also prove that expansion appends to
    // what is already there instead of replacing it.
    std::u16string Expand(const char* text)
    {
        std::u16string out = u">";
        ExpandStringVariables(&out, text);
        return out;
    }

    LogCapture logs;
};

TEST_F(StringTableTest, LoadsEntriesAndLogsOnesWithoutText)
{
    ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    EXPECT_EQ(std::u16string(LookupString("str_ok")), u"OK");
    EXPECT_EQ(std::u16string(LookupString("str_korean")), u"\uac00\ub098");
    EXPECT_EQ(std::u16string(LookupString("str_c")), u"after the bad one");
    EXPECT_FALSE(HasStringTableEntry("str_b"));
    // Comparing the whole list proves that the entry without text costs exactly one line and does
    // not stop the load: str_c, which follows it, was still found.
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Bad string table entry 'str_b'"});

    // A second file replaces the keys both define and keeps the others.
    ASSERT_TRUE(LoadStringTable("Data/string/second.g"));
    EXPECT_EQ(std::u16string(LookupString("str_ok")), u"Fine");
    EXPECT_EQ(std::u16string(LookupString("str_new")), u"new text");
    EXPECT_EQ(std::u16string(LookupString("str_name")), u"Tarvenne");

    // A file that does not parse adds nothing; a missing one is refused.
    EXPECT_FALSE(LoadStringTable("Data/string/broken.g"));
    EXPECT_EQ(std::u16string(LookupString("str_ok")), u"Fine");
    EXPECT_FALSE(HasStringTableEntry("str_broken"));
    EXPECT_FALSE(LoadStringTable("Data/string/none.g"));
}

TEST_F(StringTableTest, MissingKeyIsLoggedOnceAndShownAsItself)
{
    EXPECT_EQ(std::u16string(LookupString("str_none")), u"str_none");
    EXPECT_EQ(std::u16string(LookupString("str_none")), u"str_none");
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Missing string table entry 'str_none'"});
    // The failed lookup leaves an entry behind with the key as its text, so the key now counts as
    // present and the second lookup logged nothing.
    EXPECT_TRUE(HasStringTableEntry("str_none"));
    EXPECT_EQ(LookupString(nullptr), nullptr);

    ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    EXPECT_EQ(std::u16string(LookupStringf("str_%s", "name")), u"Tarvenne");
    EXPECT_TRUE(HasStringTableEntryf("str_%s", "ok"));
    EXPECT_FALSE(HasStringTableEntryf("str_%d", 7));
    EXPECT_EQ(LookupStringf(nullptr), nullptr);
    EXPECT_FALSE(HasStringTableEntryf(nullptr));
}

TEST_F(StringTableTest, ExpansionCases)
{
    ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    logs.Clear();
    // Without braces a name ends at '!', '.' or the next '$' but takes in '-'. So "$str_ok-$str_x"
    // looks up 'str_ok-', which is missing and shown as itself, and then str_x, giving
    // "str_ok-X!".
    struct Case {
        const char* text;
        std::u16string expected;
        const char* logged;  // null when nothing is logged
    } cases[] = {
        {"Hello $str_name!", u">Hello Tarvenne!", nullptr},
        {"a${str_x}b", u">aX!b", nullptr},
        {"a${str_x", u">a", "Open curly brace not closed in 'a${str_x'"},
        {"cost: 5$", u">cost: 5", "'$' at end of 'cost: 5$'"},
        {"$$", u">$", "Missing string table entry '$'"},
        {"", u">", nullptr},
        {"$str_price.", u">${str_x} costs $str_ok.", nullptr},  // looked-up texts are not expanded again
        {"$str_ok-$str_x", u">str_ok-X!", "Missing string table entry 'str_ok-'"},
        {"\xea\xb0\x80 $str_ok", u">\uac00 OK", nullptr},
    };
    for (const Case& c : cases) {
        // This empties only the captured lines. The table still remembers missing keys it has
        // reported, so two cases sharing an unknown key would not both log it.
        logs.Clear();
        EXPECT_EQ(Expand(c.text), c.expected) << c.text;
        if (c.logged) {
            EXPECT_EQ(logs.Lines(), std::vector<std::string>{c.logged}) << c.text;
        } else {
            EXPECT_TRUE(logs.Lines().empty()) << c.text << "\n" << logs.All();
        }
    }
}

TEST_F(StringTableTest, LanguageFallsBackToEnglish)
{
    // No korean table loads from the fixtures, so the loader takes the english one and also writes
    // that name back into the config value.
    DeclareConfigString("language", "korean");
    ASSERT_TRUE(LoadLanguageStringTable());
    EXPECT_STREQ(GetConfigValue("language")->GetString(), "english");
    EXPECT_EQ(std::u16string(LookupString("str_ok")), u"OK");

    GetConfigValue("language")->SetString("second");
    ASSERT_TRUE(LoadLanguageStringTable());
    EXPECT_STREQ(GetConfigValue("language")->GetString(), "second");

    // A language that names a path is not followed.
    GetConfigValue("language")->SetString("../string/second");
    logs.Clear();
    ASSERT_TRUE(LoadLanguageStringTable());
    EXPECT_STREQ(GetConfigValue("language")->GetString(), "english");
    ASSERT_FALSE(logs.Lines().empty());
    EXPECT_EQ(logs.Lines().front(), "StringTable: bad language name; language=../string/second");

    // The old manager goes before the new one is made. Under this root even the english table
    // cannot be loaded, so the last fallback fails and the call returns false.
    DestroyResourceManager();
    CreateResourceManager(TestSourcePath("/fixtures/Empty"));
    logs.Clear();
    EXPECT_FALSE(LoadLanguageStringTable());
    ASSERT_FALSE(logs.Lines().empty());  // the resource layer reports each file it could not map first
    EXPECT_EQ(logs.Lines().back(), "Can't load default string table.");
}

}  // namespace
