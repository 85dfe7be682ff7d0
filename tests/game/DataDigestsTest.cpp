// The price digests of a car and of the staff over data/rules.

#include "game/DataDigests.h"

#include "RulesTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks the digests made from the prices of cars and staff. The makers gather one fixed-size
// record per counted item into a table and digest it, and the table makers let a test look at
// single bytes. The car tests edit the loaded data in memory and make the digest again: a counted
// price must change it, anything else must not. Hex turns the bytes into text so that a mismatch
// can be read.
std::string Hex(const std::uint8_t digest[kDataDigestSize])
{
    std::string text;
    char byte[3];
    for (int i = 0; i < kDataDigestSize; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        text += byte;
    }
    return text;
}

class DataDigestsTest : public RulesDataTest {
protected:
    // A failed call is reported but does not stop the test; the digest starts zeroed, so the
    // returned text is defined even then.
    std::string CarDigest(int carId)
    {
        std::uint8_t digest[kDataDigestSize] = {};
        EXPECT_TRUE(MakeCarDataDigest(carId, digest));
        return Hex(digest);
    }
};

TEST_F(DataDigestsTest, ACarWithoutCountedPartsIsItsOwnRecord)
{
    // Car 101 at 20,000 money and 10 cash; its rim and the global rocket do not count.
    EXPECT_EQ(CarDigest(101), "079929f3c12900485b42424854f02fde");
    Node("car.plain.rim.spoke")->SetInt("money", 1);
    Node("part.rocket.boost")->SetInt("money", 1);
    Node("car.plain")->SetBool("locked", true);
    EXPECT_EQ(CarDigest(101), "079929f3c12900485b42424854f02fde");
    // One more cash is enough to change the digest, while the lock flag and the uncounted parts
    // above left it alone.
    Node("car.plain")->SetInt("cash", 11);
    EXPECT_NE(CarDigest(101), "079929f3c12900485b42424854f02fde");
    std::uint8_t digest[kDataDigestSize];
    EXPECT_FALSE(MakeCarDataDigest(0, digest));
    EXPECT_FALSE(MakeCarDataDigest(-3, digest));
}

TEST_F(DataDigestsTest, EveryCountedPartsPriceCountsAndOnlyItsLowSixteenBitsOfId)
{
    std::vector<std::uint8_t> table;
    ASSERT_TRUE(MakeCarDigestTable(102, table));
    // The car, the tyres slick, wet, giant (ids 1, 2, 65637) and the paints red, blue, gold; the
    // transmission gear1 is a default without data (not available), the ecu chip not counted.
    ASSERT_EQ(table.size(), 7u * kDigestRecordSize);
    // Records are ten bytes long, so offset 30 starts the fourth: car, slick, wet, giant. 65637 -
    // 65536 = 101 fills the low byte and leaves the high byte 0.
    EXPECT_EQ(table[30], 101);   // 65637 & 0xFFFF
    EXPECT_EQ(table[31], 0);
    const std::string before = CarDigest(102);
    Node("car.alpha.tire.wet")->SetString("money", "60%");
    const std::string changed = CarDigest(102);
    EXPECT_NE(changed, before);
    Node("car.alpha.tire.wet")->SetBool("locked", true);
    EXPECT_EQ(CarDigest(102), changed);
    Node("part.ecu.chip")->SetInt("money", 1);
    EXPECT_EQ(CarDigest(102), changed);
}

TEST_F(DataDigestsTest, TheStaffTableHasEveryMemberInTypeAndIdOrder)
{
    std::vector<std::uint8_t> table;
    ASSERT_TRUE(MakeStaffDigestTable(table));
    ASSERT_EQ(table.size(), 3u * kDigestRecordSize);
    // Race queen 1 (8,000 / 10) first.
    EXPECT_EQ(table[0], 1);
    // Money is stored low byte first: 64 + 31 * 256 = 8000.
    EXPECT_EQ(table[2] | table[3] << 8, 8000);
    EXPECT_EQ(table[6], 10);
    // The removed node belongs to the caller, hence the delete. The catalog still names engineer1,
    // and a member without data fails the whole digest instead of being skipped.
    delete Node("staff")->RemoveChildNamed("engineer1");
    std::uint8_t digest[kDataDigestSize];
    EXPECT_FALSE(MakeStaffDataDigest(digest));
    EXPECT_TRUE(log.Has("Cannot find staff data[staff.engineer1]"));
}

TEST(StaffDigestTest, NoStaffIsTheDigestOfNothingAndTooManyFail)
{
    LogCapture log;
    std::filesystem::create_directories("staff257/Data");
    {
        std::ofstream ids("staff257/Data/id.g");
        std::ofstream staff("staff257/Data/staff.g");
        ids << "driver\n";
        // One more than the 256 members that are allowed.
        for (int i = 1; i <= 257; ++i) {
            ids << "    " << i << " d" << i << "\n";
            staff << "d" << i << "\n    price\n        money " << i << "\n";
        }
    }
    std::uint8_t digest[kDataDigestSize];
    // With no ids there is no staff, which succeeds and gives the MD5 of zero bytes.
    IdCatalog::Clear();
    ASSERT_TRUE(MakeStaffDataDigest(digest));
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");

    // The resource manager comes first because the catalog is loaded through it; the teardown
    // below runs in reverse.
    CreateResourceManager("staff257");
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot("staff257/Data");
    EXPECT_FALSE(MakeStaffDataDigest(digest));
    EXPECT_TRUE(log.Has("Too many staff[256]"));
    DestroyDataRoot();
    DestroyResourceManager();
    IdCatalog::Clear();
}

}  // namespace
