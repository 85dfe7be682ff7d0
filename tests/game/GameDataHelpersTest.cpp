// Item and quest keys, quest rewards, the name tables, player names and time stamps.

#include "game/GameDataHelpers.h"

#include "RulesTestSupport.h"

#include <cstdlib>

namespace {

// An unlock's type is the car's number times 100 plus the part's number. SetPart(12, 7, ...) gives
// 12 * 100 + 7 = 1207, and a whole car leaves the part's place at zero, 1200, so neither kind can
// pass for the other.
TEST(ItemInfoTest, UnlocksOfCarsAndPartsAreToldApart)
{
    ItemInfo part;
    part.SetPart(12, 7, 3, 0);
    EXPECT_EQ(part.group, 0);
    EXPECT_EQ(part.type, 1207);
    EXPECT_EQ(part.code, 3);
    EXPECT_TRUE(part.IsPart(12, 7, 3));
    EXPECT_FALSE(part.IsCar(12));
    ItemInfo car;
    car.SetCar(12, 1);
    EXPECT_TRUE(car.IsCar(12));
    EXPECT_FALSE(car.IsPart(12, 7, 3));
    EXPECT_EQ(car.type, 1200);
}

TEST(ItemInfoTest, SavedKeysReadBackAndAMissingGroupIsSaid)
{
    LogCapture log;
    ItemInfo item;
    item.SetPart(5, 21, 2, 9);
    DataNode node("item");
    item.Save(&node);
    ItemInfo back;
    back.Load(&node);
    EXPECT_EQ(back.type, 521);
    EXPECT_EQ(back.flag, 9);
    EXPECT_TRUE(log.Lines().empty());
    DataNode bare("item");
    bare.SetInt("type", 3);
    // back still holds the item loaded above, so a group of -1 shows that Load overwrites the old
    // group when the key is missing and does not keep it.
    back.Load(&bare);
    EXPECT_EQ(back.group, -1);
    EXPECT_TRUE(log.Has("Invalid ItemInfo data"));
}

// The first argument fills the upper 16 bits and the second the lower 16. A low half that is too
// wide reads back cut to its lowest 16 bits, so 0xFFFFFFFF comes back as 0xFFFF.
TEST(ItemKeyTest, HalvesPackAndUnpack)
{
    const std::uint32_t key = ItemKeyMake(0xABCD, 0x1234);
    EXPECT_EQ(key, 0xABCD1234u);
    EXPECT_EQ(ItemKeyHigh(key), 0xABCDu);
    EXPECT_EQ(ItemKeyLow(key), 0x1234u);
    EXPECT_EQ(ItemKeyLow(ItemKeyMake(1, 0xFFFFFFFF)), 0xFFFFu);
}

// The name lookups are case-sensitive and have a fallback for unknown or null names: 0 for medals,
// 1 for channel types. "race" also gives 1, so a caller cannot tell that name from an unknown one
// by the result.
TEST(NameTablesTest, MedalsChannelTypesAndLocations)
{
    EXPECT_EQ(MedalFromName("gold"), 3);
    EXPECT_EQ(MedalFromName("silver"), 2);
    EXPECT_EQ(MedalFromName("bronze"), 1);
    EXPECT_EQ(MedalFromName("Gold"), 0);
    EXPECT_EQ(MedalFromName(nullptr), 0);
    EXPECT_EQ(ChannelTypeFromName("timeAttack"), 2);
    EXPECT_EQ(ChannelTypeFromName("TimeAttack"), 1);
    EXPECT_EQ(ChannelTypeFromName("race"), 1);
    EXPECT_EQ(ChannelTypeFromName(nullptr), 1);
    EXPECT_EQ(std::u16string(StatusText(7)), u"unknown");
    EXPECT_EQ(std::u16string(UserNameErrorText(0)), u"");
    EXPECT_EQ(std::u16string(ClubNameErrorText(6)), u"");
}

TEST(PlayerNameTest, MatchesInAnyLetterCase)
{
    const PlayerName name(u"AbC");
    EXPECT_EQ(std::u16string(name.Get()), u"abc");
    EXPECT_TRUE(name.Matches(u"aBc"));
    EXPECT_FALSE(name.Matches(u"abd"));
    CommunityMember member;
    // copy writes the three characters and adds no terminator of its own.
    std::u16string(u"ABC").copy(member.name, 3);
    EXPECT_TRUE(name.Matches(member));
    // A long name keeps 16 characters.
    EXPECT_EQ(std::u16string(PlayerName(u"abcdefghijklmnopqrst").Get()).size(), 16u);
}

// Runs each time stamp test in UTC and then puts the process's time zone back, so that the
// expected digits do not depend on the machine and other tests see the zone they started with.
class TimestampTest : public ::testing::Test {
protected:
    TimestampTest()
    {
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        // The value is copied because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (tz)
            oldTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~TimestampTest() override
    {
        // An unset TZ and an empty one mean different things, so hadTz decides between restoring
        // and removing it. tzset then makes the C library read the variable again.
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadTz = false;
    std::string oldTz;
};

TEST_F(TimestampTest, AMomentGoesToFourteenDigitsAndBack)
{
    std::tm moment = {};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and appears as "03" in the
    // text. timegm takes the fields as UTC.
    moment.tm_year = 2009 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 7;
    moment.tm_hour = 8;
    moment.tm_min = 5;
    moment.tm_sec = 9;
    const std::time_t t = timegm(&moment);
    char text[kTimeStampSize];
    MakeTimestamp(text, t);
    EXPECT_STREQ(text, "20090307080509");
    EXPECT_EQ(ParseTimestamp(text), t);
    // Only 14 characters are read.
    EXPECT_EQ(ParseTimestamp("20090307080509999"), t);
}

TEST_F(TimestampTest, AShortOrBadStampIsZeroAndSaid)
{
    LogCapture log;
    // Exactly as many bytes as the text, so a read past its end would be seen by the sanitizer.
    const char shortText[] = {'2', '0', '0', '9', '0', '3', '0', '7', '\0'};
    EXPECT_EQ(ParseTimestamp(shortText), 0);
    EXPECT_EQ(ParseTimestamp("2009030708050x"), 0);
    EXPECT_EQ(ParseTimestamp(nullptr), 0);
    // One error for each refused stamp: eight digits only, a letter in the fourteenth place, and
    // null.
    EXPECT_EQ(log.Errors().size(), 3u);
}

class QuestRulesTest : public RulesDataTest {};

TEST_F(QuestRulesTest, QuestKeysComeFromTheCatalogue)
{
    // A quest key is an item key with both halves in use, here 0x10001. Zero is the answer for an
    // unknown or null name, and a quest without a car reward gives -1.
    const std::uint32_t key = QuestKeyFromName("tutorialQuest.firstRace");
    EXPECT_EQ(ItemKeyHigh(key), 1u);
    EXPECT_EQ(ItemKeyLow(key), 1u);
    EXPECT_STREQ(QuestNameFromKey(key), "tutorialQuest.firstRace");
    EXPECT_EQ(QuestKeyFromName("x"), 0u);
    EXPECT_EQ(QuestKeyFromName(nullptr), 0u);
    EXPECT_TRUE(QuestHasSubQuest(QuestKeyFromName("tutorialQuest.sub")));
    EXPECT_FALSE(QuestHasSubQuest(key));
    EXPECT_EQ(QuestRewardCar(key), 102);
    EXPECT_EQ(QuestRewardCar(QuestKeyFromName("tutorialQuest.sub")), -1);
}

TEST_F(QuestRulesTest, LicenceNamesAndIds)
{
    EXPECT_EQ(LicenseIdFromName("tutorial"), 0);
    EXPECT_EQ(LicenseIdFromName("beginner"), 1);
    EXPECT_EQ(LicenseIdFromName("astronaut"), 6);
    // 6 is the id for every name not in the table and for null, and LicenseName turns it back into
    // "unknown".
    EXPECT_EQ(LicenseIdFromName(nullptr), 6);
    EXPECT_STREQ(LicenseName(2), "expert");
    EXPECT_STREQ(LicenseName(6), "unknown");
}

TEST_F(QuestRulesTest, QuestRewardEntries)
{
    // One reward entry and what it must parse to. kind is compared for refused entries too, while
    // words counts only when ok is true. For a part the words are 0, car, part type and part id: a
    // wet tire for car.alpha gives {0, 102, 1, 2}, and a car or id left out stays 0.
    struct Case {
        const char* text;
        bool ok;
        int kind;
        int words[4];   // payload 0..3
        const char* line;
    };
    const Case cases[] = {
        {"money 500", true, 1, {500, 0, 0, 0}, nullptr},
        {"money 0", false, 1, {0, 0, 0, 0}, nullptr},
        {"car car.alpha", true, 3, {102, 0, 2, 0}, nullptr},
        {"car car.none", false, 3, {-1, 0, 2, 0}, nullptr},
        {"part\n    type tire\n    car car.alpha\n    id wet", true, 4, {0, 102, 1, 2}, nullptr},
        {"part\n    type tire", true, 4, {0, 0, 1, 0}, nullptr},
        {"part\n    type wing\n    id wet", false, 4, {0, 0, 0, 0}, "unknown part type wing"},
        {"part\n    type tire\n    id soft", false, 4, {0, 0, 0, 0}, "unknown part id soft for partType tire"},
        {"unlockCar car.sport", true, 5, {103, 0, 0, 0}, nullptr},
        {"unlockPart\n    type paint\n    car car.alpha\n    id gold", true, 6, {0, 102, 21, 3}, nullptr},
        {"quest tutorialQuest.sub", true, 7, {0x20001, 0, 0, 0}, nullptr},
        {"quest nothing", false, 7, {0, 0, 0, 0}, nullptr},
        {"upgradePoint 3", true, 8, {3, 0, 0, 0}, nullptr},
        {"trophy 1", false, 0, {0, 0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        DataNode doc("reward");
        // A text that does not parse ends the test here, because the reward read below is the
        // document's first child.
        ASSERT_TRUE(doc.ParseText(c.text)) << c.text;
        RewardRecord reward;
        EXPECT_EQ(ParseQuestReward(doc.FirstChild(), reward), c.ok) << c.text;
        EXPECT_EQ(reward.kind, c.kind) << c.text;
        if (c.ok) {
            EXPECT_EQ(reward.reason, 1) << c.text;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(reward.payload[i], c.words[i]) << c.text << " word " << i;
        }
        if (c.line) {
            // The log keeps the lines of all earlier rows, so a row's expected line has to name
            // something that no other row mentions.
            EXPECT_TRUE(log.Has(c.line)) << c.text;
        }
    }
}

}  // namespace
