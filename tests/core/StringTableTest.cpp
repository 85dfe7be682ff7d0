#include "core/ConfigValue.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CapturingHandler : public LogHandler {
public:
    explicit CapturingHandler(std::vector<std::string>* lines) : LogHandler(3), lines_(lines) {}
    void Write(int, const char*, int, const char* text) override { lines_->push_back(text); }

private:
    std::vector<std::string>* lines_;
};

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearStringTable();
        ClearConfigValues();
        CreateResourceManager(TEST_SOURCE_DIR "/fixtures");
        AddLogHandler(new CapturingHandler(&lines));
    }
    void TearDown() override
    {
        RemoveLogHandlers();
        DestroyResourceManager();
        ClearStringTable();
        ClearConfigValues();
    }

    std::u16string Expand(const char* text)
    {
        std::u16string out = u">";
        ExpandStringVariables(&out, text);
        return out;
    }

    std::vector<std::string> lines;
};

TEST_F(StringTableTest, LoadsEntriesAndLogsOnesWithoutText)
{
    ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    EXPECT_EQ(std::u16string(LookupString("str_ok")), u"OK");
    EXPECT_EQ(std::u16string(LookupString("str_korean")), u"\uac00\ub098");
    EXPECT_EQ(std::u16string(LookupString("str_c")), u"after the bad one");
    EXPECT_FALSE(HasStringTableEntry("str_b"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Bad string table entry 'str_b'\n");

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
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Missing string table entry 'str_none'\n");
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
    lines.clear();
    struct Case {
        const char* text;
        std::u16string expected;
        const char* logged;  // null when nothing is logged
    } cases[] = {
        {"Hello $str_name!", u">Hello Tarvenne!", nullptr},
        {"a${str_x}b", u">aX!b", nullptr},
        {"a${str_x", u">a", "Open curly brace not closed in 'a${str_x'\n"},
        {"cost: 5$", u">cost: 5", "'$' at end of 'cost: 5$'\n"},
        {"$$", u">$", "Missing string table entry '$'\n"},
        {"", u">", nullptr},
        {"$str_price.", u">${str_x} costs $str_ok.", nullptr},  // looked-up texts are not expanded again
        {"$str_ok-$str_x", u">str_ok-X!", "Missing string table entry 'str_ok-'\n"},
        {"\xea\xb0\x80 $str_ok", u">\uac00 OK", nullptr},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(Expand(c.text), c.expected) << c.text;
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u) << c.text;
            EXPECT_EQ(lines[0], c.logged);
        } else {
            EXPECT_TRUE(lines.empty()) << c.text;
        }
    }
}

TEST_F(StringTableTest, LanguageFallsBackToEnglish)
{
    DeclareConfigString("language", "korean");
    ASSERT_TRUE(LoadLanguageStringTable());
    EXPECT_STREQ(GetConfigValue("language")->GetString(), "english");
    EXPECT_EQ(std::u16string(LookupString("str_ok")), u"OK");

    GetConfigValue("language")->SetString("second");
    ASSERT_TRUE(LoadLanguageStringTable());
    EXPECT_STREQ(GetConfigValue("language")->GetString(), "second");

    // A language that names a path is not followed.
    GetConfigValue("language")->SetString("../string/second");
    lines.clear();
    ASSERT_TRUE(LoadLanguageStringTable());
    EXPECT_STREQ(GetConfigValue("language")->GetString(), "english");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "StringTable: bad language name; language=../string/second\n");

    DestroyResourceManager();
    CreateResourceManager(TEST_SOURCE_DIR "/fixtures/Empty");
    lines.clear();
    EXPECT_FALSE(LoadLanguageStringTable());
    ASSERT_FALSE(lines.empty());  // the resource layer reports each file it could not map first
    EXPECT_EQ(lines.back(), "Can't load default string table.\n");
}

}  // namespace
