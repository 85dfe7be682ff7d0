// The start-up's data loaders: the chat commands and words, the client conditions and the
// presentation data, over the game's own data and small fixtures. (The input configuration is the
// driving controls', tested with the car.)

#include "game/AbuseFilter.h"
#include "game/ClientConditions.h"
#include "game/GameRules.h"
#include "game/SlashCommandTable.h"
#include "game/PresentationData.h"
#include "car/looks/CarParticles.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "net/ProtocolFields.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Ties the process's resource manager to a block, so that it is destroyed even when a failed
// ASSERT leaves the test early.
class ResourceScope {
public:
    explicit ResourceScope(const char* prefix) { CreateResourceManager(prefix); }
    ~ResourceScope() { DestroyResourceManager(); }
};

TEST(SlashCommandTableTest, AlternativesMapToTheirCommandInAnyLetterCase)
{
    LogCapture log;
    ResourceScope resources(TestSourcePath("/data"));
    // The table belongs to the process, not to this test, so it is emptied before the load and
    // again at the end.
    SlashCommandTable::Clear();
    ASSERT_TRUE(SlashCommandTable::Load("Data/slashCommands.g"));
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"TELL")), u"whisper");
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"귓")), u"whisper");
    // Only the listed alternatives are keys. The command's own name is not found unless the file
    // lists it as an alternative too, which this fixture does not.
    EXPECT_EQ(SlashCommandTable::FindCommand(u"whisper"), nullptr);
    EXPECT_EQ(SlashCommandTable::FindCommand(nullptr), nullptr);
    // "W" under another command was taken already by "w".
    EXPECT_TRUE(log.Has("W string is already in another command."));
    // The first command to claim a string keeps it. The later "W" is reported and dropped, and
    // lookups still lead to whisper.
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"w")), u"whisper");
    EXPECT_TRUE(log.Has("empty cmd has no alternative string."));
    EXPECT_FALSE(SlashCommandTable::Load("Data/missing.g"));
    SlashCommandTable::Clear();
}

TEST(SlashCommandTableTest, ShippedCommandsKnowEveryCommandTheChatHandles)
{
    LogCapture log;
    // Here the game's own asset folder is read in place of the fixtures, so an edit to the shipped
    // command file can fail this test.
    ResourceScope resources(GameSourcePath("/Asset"));
    SlashCommandTable::Clear();
    ASSERT_TRUE(SlashCommandTable::Load("Data/slashCommands.g"));
    EXPECT_FALSE(log.Contains("already in another command")) << log.All();
    EXPECT_FALSE(log.Contains("has no alternative")) << log.All();
    for (const char16_t* command : {u"whisper", u"reply", u"who", u"where", u"renameTitle", u"ban", u"kick", u"invite",
                                    u"follow", u"addFriend", u"addMute", u"delFriend", u"delMute", u"all", u"club"}) {
        // Each command answers to its own name typed in any case, as the English alternative.
        std::u16string upper(command);
        // Only a to z are raised, which is enough for these names: "renameTitle" is looked up as
        // "RENAMETITLE" and must come back in its original spelling.
        for (char16_t& c : upper)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
        const char16_t* found = SlashCommandTable::FindCommand(upper.c_str());
        // The test must stop on null here, since the next line builds a string from the pointer.
        // The names are plain ASCII, so narrowing them for the message loses nothing.
        ASSERT_NE(found, nullptr) << std::string(upper.begin(), upper.end());
        EXPECT_EQ(std::u16string(found), command);
    }
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"TELL")), u"whisper");
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"\uADD3")), u"whisper");   // Korean
    SlashCommandTable::Clear();
}

// Every chat and community text of both languages is there and takes the values the session
// formats it with: a text that does not match them would show raw.
TEST(ChatTextsTest, BothLanguagesHaveEveryChatTextWithItsValues)
{
    // A text key and the number of string values the caller passes to it. The number must be 0, 1
    // or 2, because the formatting below treats everything else as two.
    struct Key {
        const char* key;
        int texts;   // %s values
    };
    const Key keys[] = {
        {"str_chat_quota_exceed", 0}, {"str_unknown_slash_cmd", 1}, {"str_server_notice", 0},
        {"str_format_whisper_from", 2}, {"str_format_whisper_to", 2}, {"str_cannot_find_player", 1},
        {"str_mute_message", 1}, {"str_invite_succeeded", 1}, {"str_user_location_lobby", 2},
        {"str_user_location_race_room", 2}, {"str_must_in_channel", 0}, {"str_impossible", 0},
        {"str_already_in_channel", 0}, {"str_friend_login", 1}, {"str_friend_logout", 1},
        {"str_join_lobby_msg", 1}, {"str_join_channel", 1}, {"str_exit_channel", 1}, {"str_ch_owner_changed", 1},
        {"str_change_chpassword", 0}, {"str_change_chprivate", 0}, {"str_change_chpublic", 0}, {"str_on_join", 0},
        {"str_cannot_add_anymore", 0}, {"str_already_exist", 0}, {"str_already_exist_mute", 0},
        {"str_already_exist_friend", 0}, {"str_player_in_racing", 0}, {"str_player_reject", 0},
        {"str_player_has_club", 0}, {"str_not_exist", 0}, {"str_rejected_from_club", 0},
        {"str_removed_from_club", 0}, {"str_joined_from_club", 0}, {"str_join_club_fail", 0},
        {"str_create_club_fail", 0}, {"str_create_club_okay", 0}, {"str_disband_club", 0},
        {"lobby_garage", 0}, {"lobby_race_room", 0}, {"str_chat_macro_1", 0}, {"str_chat_macro_8", 0},
    };
    for (const char* language : {"Data/string/english.g", "Data/string/korean.g"}) {
        SCOPED_TRACE(language);
        LogCapture log;
        // Without this, a key missing from the Korean file could be answered by the English entry
        // left from the round before.
        ClearStringTable();
        {
            // The resource manager is needed only while the file is read. The table outlives it,
            // and the lookups below run after it is gone.
            ResourceScope resources(GameSourcePath("/Asset"));
            ASSERT_TRUE(LoadStringTable(language));
        }
        for (const Key& k : keys) {
            EXPECT_TRUE(HasStringTableEntry(k.key)) << k.key;
            char16_t line[256];
            // The number of arguments has to follow the row, because the format itself comes from
            // the data file. A negative result means the text could not be formatted with these
            // values.
            const int written = k.texts == 0 ? SafeSwprintf(line, 256, LookupString(k.key))
                                : k.texts == 1 ? SafeSwprintf(line, 256, LookupString(k.key), u"Ann")
                                               : SafeSwprintf(line, 256, LookupString(k.key), u"Ann", u"hi");
            EXPECT_GE(written, 0) << k.key;
        }
        EXPECT_TRUE(log.Errors().empty()) << log.All();
    }
    ClearStringTable();
}

// The particle depends on the value put in, not on the text, so one Korean format has to yield
// different endings for different names. The English rows show that texts without particles pass
// their values through unchanged.
TEST(GameDataTest, QuestionsAboutANamePutTheParticleThatFitsItsLastSound)
{
    struct Case {
        const char* language;
        const char* key;
        const char16_t* first;
        const char16_t* second;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"Data/string/korean.g", "str_confirm_buy_fmt", u"\ub2c8\ud2b8\ub85c", nullptr,
         u"\ub2c8\ud2b8\ub85c\ub97c \uc0ac\uc2dc\uaca0\uc2b5\ub2c8\uae4c?"},   // a vowel: object particle 2
        {"Data/string/korean.g", "str_confirm_buy_fmt", u"\ubd80\uc2a4\ud130 \ud329", nullptr,
         u"\ubd80\uc2a4\ud130 \ud329\uc744 \uc0ac\uc2dc\uaca0\uc2b5\ub2c8\uae4c?"},   // a final consonant
        {"Data/string/korean.g", "str_warn_car_class_chg", u"L1", u"L2",
         u"\uc774 \ubd80\ud488\uc73c\ub85c \ub4f1\uae09 L1\uc774 L2\uac00 \ub429\ub2c8\ub2e4."},   // 1 is read with a consonant, 2 without
        {"Data/string/english.g", "str_confirm_buy_fmt", u"Nitro", nullptr, u"Buy Nitro?"},
        {"Data/string/english.g", "str_warn_car_class_chg", u"L1", u"L2", u"Class L1 becomes L2 with this part."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        LogCapture log;
        ClearStringTable();
        {
            ResourceScope resources(GameSourcePath("/Asset"));
            ASSERT_TRUE(LoadStringTable(c.language));
        }
        char16_t line[256];
        // A null second marks a text with one value, and only the values a row really has are
        // handed to the formatter.
        if (c.second)
            SafeSwprintfPositional(line, 256, LookupString(c.key), c.first, c.second);
        else
            SafeSwprintfPositional(line, 256, LookupString(c.key), c.first);
        EXPECT_EQ(std::u16string(line), std::u16string(c.expected));
        EXPECT_TRUE(log.Errors().empty()) << log.All();
    }
    ClearStringTable();
}

// The lists are told apart by position alone: the first child of the root holds the name words,
// the second the chat words. A file with a single list therefore fills the name words and leaves
// the chat words empty.
TEST(AbuseFilterTest, TheTwoListsComeFromTheFirstTwoRootChildren)
{
    LogCapture log;
    ResourceScope resources(TestSourcePath("/data"));
    AbuseFilter filter;
    ASSERT_TRUE(filter.Load("Data/abuse.g"));
    EXPECT_EQ(filter.NameWordCount(), 2u);
    EXPECT_EQ(filter.ChatWordCount(), 1u);
    std::u16string line = u"so bad";
    EXPECT_TRUE(filter.MaskWords(line));
    // Each masked character becomes one star, so the line keeps its length.
    EXPECT_EQ(line, u"so ***");
    AbuseFilter single;
    ASSERT_TRUE(single.Load("Data/abuseOneList.g"));
    EXPECT_EQ(single.NameWordCount(), 1u);
    EXPECT_EQ(single.ChatWordCount(), 0u);
    EXPECT_FALSE(single.Load("Data/missing.g"));
    // A failed load also drops the words that were there: the count falls from 1 to 0.
    EXPECT_EQ(single.NameWordCount(), 0u);
}

// The scan goes from left to right and carries on behind each masked word. In "abcd" both "ab" and
// "abc" start at the first letter; the shorter one is masked, no word starts at "c", and the
// result is "**cd". The return value says whether anything was masked.
TEST(AbuseFilterTest, MaskWordsMasksTheShortestWordAtEachPlaceWhateverTheCase)
{
    AbuseFilter filter;
    filter.AddChatWord(u"bad");
    filter.AddChatWord(u"ab");
    filter.AddChatWord(u"abc");
    filter.AddChatWord(u"\uBC14\uBCF4");   // a Korean word
    struct Case {
        const char16_t* text;
        const char16_t* masked;
        bool changed;
    };
    const Case cases[] = {
        {u"this is BAD", u"this is ***", true},
        {u"badbad", u"******", true},
        {u"abcd", u"**cd", true},
        {u"good", u"good", false},
        {u"", u"", false},
        {u"ba", u"ba", false},
        {u"[A]: \uBC14\uBCF4!", u"[A]: **!", true},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        EXPECT_EQ(filter.MaskWords(text), c.changed) << std::string(text.begin(), text.end());
        EXPECT_EQ(text, c.masked);
    }
    // The cast picks the overload for a raw character buffer. A null buffer counts as a line with
    // nothing to mask.
    EXPECT_FALSE(filter.MaskWords(static_cast<char16_t*>(nullptr)));
    // Longer than the folding buffer on the stack: the words past it are found too.
    std::u16string longLine(300, u'x');
    // The word starts at index 300 and is written in mixed case, so both the folding and the
    // position must hold for a long line.
    longLine += u"BaD";
    EXPECT_TRUE(filter.MaskWords(longLine));
    EXPECT_EQ(longLine.substr(300), u"***");
    // Without words nothing is masked.
    AbuseFilter empty;
    std::u16string text = u"bad";
    EXPECT_FALSE(empty.MaskWords(text));
}

// A name is refused for one of two reasons: it holds a character outside the permitted set, or a
// name word occurs anywhere in it in any letter case. Chat words play no part, which is why
// "idiotRacer" passes although "idiot" is on the chat list.
TEST(AbuseFilterTest, IsNameCleanRefusesJamoCharactersOutsideEucKrAndNameWords)
{
    AbuseFilter filter;
    filter.AddNameWord(u"admin");
    filter.AddChatWord(u"idiot");
    struct Case {
        const char16_t* name;
        bool clean;
    };
    const Case cases[] = {
        {u"Racer", true},
        {u"", true},
        {u"\uD55C\uAE00", true},         // Hangul syllables of KS X 1001
        {u"SuperADMIN", false},
        {u"idiotRacer", true},             // a chat word only
        {u"a\uFFA5", false},              // halfwidth Hangul letter
        {u"\u1100", false},
        {u"\u3131", false},              // compatibility jamo, though EUC-KR holds it
        {u"\u3165", false},
        {u"\uB620", false},              // a syllable only CP949 has
        {u"\u00E9t\u00E9", false},      // Latin-1 letters EUC-KR lacks
    };
    for (const Case& c : cases) {
        // The name is a bare pointer, so its length is measured for the message. Characters beyond
        // one byte are cut there, which affects the printed text only.
        EXPECT_EQ(filter.IsNameClean(c.name), c.clean) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
    // Null passes like the empty name.
    EXPECT_TRUE(filter.IsNameClean(nullptr));
    AbuseFilter empty;
    EXPECT_TRUE(empty.IsNameClean(u"admin"));
    // The character rules do not depend on the word lists, so even a filter without words refuses
    // a halfwidth Hangul letter.
    EXPECT_FALSE(empty.IsNameClean(u"\uFFA5"));
}

// Name validation reaches the word list through a function pointer. The hook is first asked
// directly, against the process's own filter, and then installed with SetNameFilter so that
// ValidatePlayerName gives the same verdict as kNameForbidden.
TEST(AbuseFilterTest, TheNameChecksAskTheProcesssFilter)
{
    LogCapture log;
    ResourceScope resources(TestSourcePath("/data"));
    ASSERT_TRUE(gAbuseFilter.Load("Data/abuse.g"));
    EXPECT_FALSE(IsNameCleanHook(u"SuperAdmin"));
    EXPECT_FALSE(IsNameCleanHook(u"\uC6B4\uC601\uC790\uB2D8"));
    EXPECT_TRUE(IsNameCleanHook(u"badRacer"));   // a chat word only
    SetNameFilter(&IsNameCleanHook);
    EXPECT_EQ(ValidatePlayerName(u"SuperAdmin"), kNameForbidden);
    EXPECT_EQ(ValidatePlayerName(u"Racer"), kNameOk);
    // The installed hook is process-wide too. It is taken out again so that later tests validate
    // names without this word list.
    SetNameFilter(nullptr);
    // The process's filter is left empty, as a start-up without the file leaves it.
    EXPECT_FALSE(gAbuseFilter.Load("Data/missing.g"));
}

// Cleans up the process-wide data that these tests load, also after a failed ASSERT. No test
// creates everything that is released here: the one with bad conditions makes no resource manager,
// for example, so each release call has to cope with having nothing to do. The log is a member and
// goes last, after the destructor's body.
class DataRootTest : public ::testing::Test {
protected:
    ~DataRootTest() override
    {
        ClearClientConditions();
        FreePresentationData();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
    }
    LogCapture log;
};

TEST_F(DataRootTest, TheGamesClientConditionsLoad)
{
    // The track point condition names its course through the catalogue.
    ResourceScope resources(GameSourcePath("/Asset"));
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    ASSERT_TRUE(LoadClientConditions());
    // This is a reference to the list that owns the descriptions, so it is good only until the
    // fixture clears the conditions.
    const std::vector<std::unique_ptr<ConditionDesc>>& conditions = GetClientConditions();
    ASSERT_EQ(conditions.size(), 10u);
    EXPECT_EQ(conditions[0]->id, 1);
    EXPECT_EQ(conditions[0]->type, 0);   // keepSpeed
    EXPECT_EQ(conditions[9]->type, 7);   // lifespan
}

TEST_F(DataRootTest, BadOrMissingClientConditionsStopStartUp)
{
    // Each folder brings one fault: an unknown type in condition 2, an id of zero, and no file at
    // all. The data root is replaced between the steps while the log keeps growing, so every step
    // looks for its own message.
    CreateDataRoot(TestSourcePath("/data/conditions/badType"));
    EXPECT_FALSE(LoadClientConditions());
    EXPECT_TRUE(log.Has("invalid client condition 2; type=flyAway"));
    CreateDataRoot(TestSourcePath("/data/conditions/badId"));
    EXPECT_FALSE(LoadClientConditions());
    EXPECT_TRUE(log.Has("invalid client condition zero"));
    CreateDataRoot(TestSourcePath("/data/empty"));
    EXPECT_FALSE(LoadClientConditions());
    EXPECT_TRUE(log.Has("Can't find clientConditions.g"));
}

TEST_F(DataRootTest, TheCourseListLoadsTheFirstCatalogCourse)
{
    CreateResourceManager(GameSourcePath("/Asset"));
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    // The course names come from the catalogue and the course data from the data root, so both
    // must be in place before this call.
    InitPresentationData();
    CourseList* courses = GetCourseList();
    ASSERT_NE(courses, nullptr);
    // The names keep the catalogue's order, and the first of them decides which course
    // GetFirstCourse returns.
    EXPECT_EQ(courses->GetNames(), (std::vector<std::string>{"course.harbourLoop", "course.pineValley", "course.nightCity",
                                                             "course.jumpField", "course.Random"}));
    ASSERT_NE(courses->GetFirstCourse(), nullptr);
    EXPECT_STREQ(courses->GetFirstCourse()->GetName(), "course.harbourLoop");
    EXPECT_STREQ(courses->GetFirstCourse()->GetFolder(), "Course/HarbourLoop");
    EXPECT_EQ(courses->GetFirstCourse()->GetMaxLaps(), 3);

    // Create hands over a new decal that the caller must delete, hence the unique_ptr. An unknown
    // kind such as 3 gives null. The casts below also fail on null, so they cover both a missing
    // decal and one of the wrong class.
    std::unique_ptr<CarDecal> number(GetDecalFactoryMap()->Create(1));
    std::unique_ptr<CarDecal> sponsor(GetDecalFactoryMap()->Create(2));
    EXPECT_NE(dynamic_cast<CarNumberDecal*>(number.get()), nullptr);
    EXPECT_NE(dynamic_cast<CarSponsorDecal*>(sponsor.get()), nullptr);
    EXPECT_EQ(GetDecalFactoryMap()->Create(3), nullptr);

    EXPECT_EQ(GetParticleTypeSettings(1).material, "material.fx.dust");
    EXPECT_TRUE(GetParticleTypeSettings(1).spread);
    EXPECT_FLOAT_EQ(GetParticleTypeSettings(0).alphaRate, -0.8f);
    // The first argument is the surface and the second the particle type. A surface outside the
    // table, such as 99, gives a ratio of 0 and so throws no particles.
    EXPECT_FLOAT_EQ(GetSurfaceParticleRatio(3, 0), 0.6f);   // gravel throws pebbles
    EXPECT_FLOAT_EQ(GetSurfaceParticleRatio(1, 0), 0.0f);   // road does not
    EXPECT_FLOAT_EQ(GetSurfaceParticleRatio(99, 0), 0.0f);
}

TEST_F(DataRootTest, ACatalogWithoutCourseDataGivesNoCourseAndSaysSo)
{
    // The catalogue names course 7 but the data root is empty. The course list must still exist,
    // since it is used without a null check; it merely has no first course, and the log names the
    // id that failed.
    CreateResourceManager(TestSourcePath("/data"));
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot(TestSourcePath("/data/empty"));
    InitPresentationData();
    EXPECT_EQ(GetCourseList()->GetFirstCourse(), nullptr);
    EXPECT_TRUE(log.Has("failed to find course data; courseId=7"));
}

}  // namespace
