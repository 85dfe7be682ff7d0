// Car grades, repair prices, decal location part types, the last-ten counts, state group digits
// and the guide state.

#include "car/CarGrade.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "net/ProtocolRecords.h"
#include "game/session/SessionHelpers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace {

// These tests check session lookups and text parsers against small data sets or literal inputs.
// The resource manager, id catalog and data root outlive a single call, so tests that need them
// set them up first and tear them down at the end. Tests on this fixture get the manager and
// catalog from its constructor and create a data root only when prices are read from one. The
// remaining tests work on local objects, apart from the one that loads the game's own assets.
class SessionDataTest : public ::testing::Test {
protected:
    SessionDataTest()
    {
        CreateResourceManager(TestSourcePath("/data/session"));
        IdCatalog::Load("Data/id.g");
    }
    ~SessionDataTest() override
    {
        // This also runs after the decal test, which creates no data root itself.
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
    }
};

TEST_F(SessionDataTest, RepairPricesComeFromTheDataOrTheBuiltInTable)
{
    // No data root node: the built-in table.
    CreateDataRoot(TestSourcePath("/data/bare"));
    // Indexed by grade: 6 and 7 are valid grades with a price of 0, the same answer as for -1
    // below.
    const int defaults[] = {3000, 5000, 8000, 10000, 20000, 20000, 0, 0};
    for (int grade = 0; grade < 8; ++grade)
        EXPECT_EQ(GetRepairPrice(grade), defaults[grade]) << grade;
    EXPECT_EQ(GetRepairPrice(-1), 0);
    Price price;
    // Non-default values show which fields the call writes: cash is reset to 0, locked survives.
    price.cash = 7;
    price.locked = true;
    // 37.5 is a percentage: 8000 * 37.5 / 100 = 3000.
    ComputeRepairCost(2, 37.5f, price);
    EXPECT_EQ(price.money, 3000);
    EXPECT_EQ(price.cash, 0);
    EXPECT_TRUE(price.locked);   // flags are left as they were
    // 3000 * 33.33 / 100 is about 999.9, and the fraction is dropped, not rounded.
    ComputeRepairCost(0, 33.33f, price);
    EXPECT_EQ(price.money, 999);  // truncated
    // Converting NaN to an integer is undefined in C++, so a damage value that is not a number has
    // to end as a price of 0.
    ComputeRepairCost(0, std::numeric_limits<float>::quiet_NaN(), price);
    EXPECT_EQ(price.money, 0);

    // "reward.repairPrice": its keys by grade name, 0 for a grade without one.
    CreateDataRoot(TestSourcePath("/data/session/Data"));
    EXPECT_EQ(GetRepairPrice(0), 1000);
    // The built-in 5000 is not used to fill the gap: once the node exists, it alone decides.
    EXPECT_EQ(GetRepairPrice(1), 0);
    EXPECT_EQ(GetRepairPrice(2), 2500);
    EXPECT_EQ(GetRepairPrice(6), 0);
    ComputeRepairCost(2, 50.0f, price);
    EXPECT_EQ(price.money, 1250);
}

TEST_F(SessionDataTest, ADecalLocationBelongsToBodyOrToThePartTypeItNames)
{
    EXPECT_STREQ(GetDecalLocationPartType(1), "body");
    // "wing_hood" holds two part type names: the first in id order wins.
    EXPECT_STREQ(GetDecalLocationPartType(2), "hood");
    // No part type is a null pointer, not an empty string, so callers must check before reading
    // the text.
    EXPECT_EQ(GetDecalLocationPartType(3), nullptr);
    EXPECT_STREQ(GetDecalLocationPartType(4), "mirror");
    EXPECT_EQ(GetDecalLocationPartType(99), nullptr);
}

TEST(DecalLocationTest, TheGamesLocationsBelongToThePartTypesTheyName)
{
    CreateResourceManager(GameSourcePath("/Asset"));
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    const std::pair<int, const char*> cases[] = {
        {0, "body"}, {5, "bonnet"}, {8, "wing"}, {13, "mirror"}, {15, "headlight"}, {19, "roofRack"},
    };
    for (const auto& [location, partType] : cases)
        EXPECT_STREQ(GetDecalLocationPartType(location), partType) << location;
    DestroyResourceManager();
    IdCatalog::Clear();
}

TEST(CarGradeHelperTest, NamesAndTheLastTenResults)
{
    EXPECT_EQ(CarGradeFromName("l1"), 6);
    EXPECT_STREQ(CarGradeName(5), "F");

    PlayerInfoStat stat;
    // Matching is by exact lower-case letter: c is found at positions 0, 4 and 9, while C, x and z
    // count for nothing. The text fills ten characters plus the terminator.
    std::strcpy(stat.last10, "cdebcxzzCc");
    // Starting at -1 shows that the counts are assigned, not added to what the caller passed.
    int c = -1, d = -1, e = -1, b = -1;
    CountLastTenResults(stat, c, d, e, b);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(b, 1);
    std::strcpy(stat.last10, "");
    CountLastTenResults(stat, c, d, e, b);
    EXPECT_EQ(c + d + e + b, 0);
}

TEST(StateGroupEntryTest, DigitsAreReadPastTheEndAsZeroAndPaddedWhenSet)
{
    LogCapture log;
    StateGroupEntry entry;
    // Items are numbered from 1, so item 1 is the first character.
    entry.digits = "12";
    EXPECT_EQ(entry.GetState(1), 1);
    EXPECT_EQ(entry.GetState(2), 2);
    EXPECT_EQ(entry.GetState(3), 0);
    EXPECT_EQ(entry.GetState(0), 0);
    EXPECT_EQ(entry.GetState(-4), 0);

    // The result tells whether anything changed. Item 5 already reads as 0, so the text is not
    // padded.
    EXPECT_FALSE(entry.SetState(5, 0));
    EXPECT_EQ(entry.digits, "12");
    // Items 3 and 4 are filled with zeros to reach item 5: "12" becomes "12003".
    EXPECT_TRUE(entry.SetState(5, 3));
    EXPECT_EQ(entry.digits, "12003");
    EXPECT_FALSE(entry.SetState(5, 3));
    EXPECT_TRUE(entry.SetState(1, 0));
    EXPECT_EQ(entry.digits, "02003");

    // Items below 1 and digits beyond 9 are refused.
    entry.groupId = 4;
    EXPECT_FALSE(entry.SetState(0, 1));
    EXPECT_FALSE(entry.SetState(2, 10));
    EXPECT_FALSE(entry.SetState(2, -1));
    EXPECT_EQ(entry.digits, "02003");
    EXPECT_TRUE(log.Has("StateGroupEntry: state out of range; group=4 item=0 state=1")) << log.All();
}

TEST(GuideStateTest, WholeWordsAreCopiedAndExtraWordsDropped)
{
    LogCapture log;
    GuideState guide;
    // Bit 100 is bit 4 of word 3 (3 * 32 + 4), beyond the two words the text below supplies.
    guide.Bits().Set(100);
    // Eight bytes: words 0x04030201 and 0x08070605; words 2 and 3 keep their bits.
    guide.SetFromText("AQIDBAUGBwg=");
    // The base64 bytes 01 to 08 are read low byte first.
    EXPECT_EQ(guide.Bits().Words()[0], 0x04030201u);
    EXPECT_EQ(guide.Bits().Words()[1], 0x08070605u);
    EXPECT_TRUE(guide.Bits().Test(100));
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    // 24 bytes: the first 16 kept, the truncation reported with 192 and 128 bits.
    const char* text24 = "EQAAACIAAAAzAAAARAAAAFUAAABmAAAA";
    // 24 bytes are six words, of which 0x55 and 0x66 do not fit in the four held.
    GuideState full;
    full.SetFromText(text24);
    EXPECT_EQ(full.Bits().Words()[0], 0x11u);
    EXPECT_EQ(full.Bits().Words()[1], 0x22u);
    EXPECT_EQ(full.Bits().Words()[3], 0x44u);
    EXPECT_TRUE(log.Has(std::string("guideState(") + text24 +
                        ") contains more bits (192 / 128), additional bits are truncated"))
        << log.All();

    // Three bytes are no whole word: nothing changes.
    GuideState partial;
    // This decodes to FF FF 00; copying a partial word would leave 0xFFFF in word 0.
    partial.SetFromText("//8A");
    EXPECT_EQ(partial.Bits().Words()[0], 0u);
}

TEST(GuideStateTest, ATextOfAnyLengthStaysInsideTheBuffer)
{
    LogCapture log;
    // Four slashes decode to three FF bytes, so 400 give 300 bytes, or 2400 bits.
    const std::string text(400, '/');
    GuideState guide;
    guide.SetFromText(text.c_str());
    for (std::uint32_t word : guide.Bits().Words())
        EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_TRUE(log.Contains("contains more bits (2400 / 128)")) << log.All();
    // Null and empty text leave the state alone rather than clearing it, so the bits set above
    // remain.
    guide.SetFromText(nullptr);
    guide.SetFromText("");
    EXPECT_TRUE(guide.Bits().IsFull());
}

TEST(LocationStringKeyTest, TheTwoLobbiesHaveKeysAndOtherLocationsNone)
{
    const struct {
        std::uint32_t location;
        // An unknown location yields an empty string, never null, in these cases, unlike the decal
        // lookup.
        const char* key;
    } cases[] = {{0, "lobby_garage"}, {1, "lobby_race_room"}, {2, ""}, {0xFFFFFFFFu, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(LocationStringKey(c.location), c.key) << c.location;
}

}  // namespace
