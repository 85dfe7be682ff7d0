// The field encodings of the protocols: prices, bounded text fields and the name and title
// checks.

#include "core/PacketBuffer.h"
#include "net/ProtocolFields.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Compares the field encoders and the name checks with bytes and result codes spelled out by hand.
// The price and text tests write into a PacketBuffer and copy its unread bytes, which leaves the
// read position alone, so the price test can decode the same buffer afterwards. The name tests run
// with a word filter installed for the length of one test and walk tables of texts, one expected
// code to a row.
std::vector<std::uint8_t> Bytes(PacketBuffer& buffer)
{
    return std::vector<std::uint8_t>(buffer.ReadPointer(), buffer.ReadPointer() + buffer.UnreadSize());
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // Lowest byte first: E8 03 00 80 gives 0x800003E8. The top byte is cast before its shift
    // because a byte promotes to int, which 0x80 << 24 does not fit. Nothing checks the range
    // here, so the caller asserts the size first.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

TEST(PriceFieldTest, FlagsTravelInBit31AndAmountsInTheLowBits)
{
    PacketBuffer buffer(32);
    Price price;
    price.money = 1000;
    price.cash = 5;
    price.locked = true;
    price.available = true;
    WritePriceRecord(price, buffer);
    Price free;
    free.available = false;
    WritePriceRecord(free, buffer);
    // An amount beyond 31 bits loses its high bit rather than setting a flag.
    Price huge;
    huge.money = static_cast<std::int32_t>(0x80000001u);
    huge.available = false;
    WritePriceRecord(huge, buffer);

    const std::vector<std::uint8_t> bytes = Bytes(buffer);
    ASSERT_EQ(bytes.size(), 24u);
    // 1000 is 0x3E8 and locked adds bit 31 of the money word; the cash word carries available the
    // same way, so 5 becomes 0x80000005.
    EXPECT_EQ(U32At(bytes, 0), 0x800003E8u);
    EXPECT_EQ(U32At(bytes, 4), 0x80000005u);
    EXPECT_EQ(U32At(bytes, 8), 0u);
    EXPECT_EQ(U32At(bytes, 12), 0u);
    EXPECT_EQ(U32At(bytes, 16), 1u);

    Price read;
    ReadPriceRecord(read, buffer);
    EXPECT_EQ(read.money, 1000);
    EXPECT_EQ(read.cash, 5);
    EXPECT_TRUE(read.locked);
    EXPECT_TRUE(read.available);
    // Decoded into the same Price, so flags left true by the first record must be cleared.
    ReadPriceRecord(read, buffer);
    EXPECT_EQ(read.money, 0);
    EXPECT_FALSE(read.locked);
    EXPECT_FALSE(read.available);
    ReadPriceRecord(read, buffer);
    EXPECT_EQ(read.money, 1);
    EXPECT_FALSE(read.locked);
    EXPECT_FALSE(buffer.HasError());

    // Bit 31 and all amount bits set.
    PacketBuffer full(8);
    full.WriteUint32(0xFFFFFFFFu);
    full.WriteUint32(0x7FFFFFFFu);
    ReadPriceRecord(read, full);
    EXPECT_EQ(read.money, 0x7FFFFFFF);
    EXPECT_TRUE(read.locked);
    EXPECT_EQ(read.cash, 0x7FFFFFFF);
    EXPECT_FALSE(read.available);
}

TEST(TextFieldTest, AFieldWithoutTerminatorSendsItsWholeCapacity)
{
    const char16_t full[3] = {u'a', u'b', u'c'};
    const char16_t shortText[8] = u"xy";
    const char narrow[4] = {'1', '2', '3', '4'};
    PacketBuffer buffer(64);
    WriteWideField(buffer, full, 3);
    WriteWideField(buffer, shortText, 8);
    WriteWideField(buffer, nullptr, 8);
    WriteNarrowField(buffer, narrow, 4);
    // Counts are 16-bit, low byte first, and count characters, not bytes; a null text is a count
    // of zero.
    const std::vector<std::uint8_t> expected = {3, 0, 'a', 0, 'b', 0, 'c', 0, 2, 0, 'x', 0, 'y', 0,
                                                0, 0, 4, 0, '1', '2', '3', '4'};
    EXPECT_EQ(Bytes(buffer), expected);

    // No room for the whole text: nothing but the error flag, not even the count.
    PacketBuffer tiny(7);
    // Needs 2 + 3 * 2 = 8 bytes and has 7; the narrow text below needs 2 + 4 = 6 and has 5. The
    // count alone would fit both, so the room must be checked for the whole field before anything
    // is written.
    WriteWideField(tiny, full, 3);
    EXPECT_TRUE(tiny.HasError());
    EXPECT_EQ(tiny.UnreadSize(), 0u);
    PacketBuffer narrowTiny(5);
    WriteNarrowField(narrowTiny, narrow, 4);
    EXPECT_TRUE(narrowTiny.HasError());
    EXPECT_EQ(narrowTiny.UnreadSize(), 0u);
}

bool RefuseBadWords(const char16_t* text)
{
    // The filter answers true for a text that may pass.
    return std::u16string(text).find(u"bad") == std::u16string::npos;
}

struct NameCase {
    std::u16string text;
    int expected;
};

class NameCheckTest : public ::testing::Test {
protected:
    // The filter stays set beyond the test that installs it, hence the reset to null in the
    // destructor.
    NameCheckTest() { SetNameFilter(&RefuseBadWords); }
    ~NameCheckTest() override { SetNameFilter(nullptr); }
};

TEST_F(NameCheckTest, PlayerNames)
{
    // The first character settles the script: "1a" fails on it as a script, while "a1" has begun
    // as Latin and fails as a bad character.
    const NameCase cases[] = {
        {u"", kNameEmpty},
        {u"abcdefghijkL", kNameOk},           // 12 Latin letters
        {u"abcdefghijklm", kNameTooLong},     // 13
        {u"a1", kNameBadCharacter},
        {u"ab cd", kNameBadCharacter},
        {u"1a", kNameScriptNotAllowed},
        {u" ab", kNameScriptNotAllowed},      // a leading space only starts a title
        {u"\uAC00\uAC01\u1100\u3131\uFFA5", kNameOk},
        {u"\uAC00a", kNameBadCharacter},      // Korean then Latin
        {u"\uFFA5\uAC00", kNameOk},           // a half-width Hangul letter starts a Korean name
        {std::u16string(10, u'\uAC00'), kNameOk},
        {std::u16string(11, u'\uAC00'), kNameTooLong},
        {u"\uAC00 \uAC00", kNameBadCharacter},
        {u"mybadname", kNameForbidden},
        {u"abcdefghijklmbad", kNameTooLong},  // the length decides before the filter
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(ValidatePlayerName(c.text.c_str()), c.expected) << "case " << (&c - cases);
    EXPECT_EQ(ValidatePlayerName(nullptr), kNameEmpty);
}

TEST_F(NameCheckTest, RoomTitles)
{
    // A Latin title may hold one space, at its front, while a Korean one may hold them between
    // syllables.
    const NameCase cases[] = {
        {u" abc", kNameOk},
        {u"a bc", kNameBadCharacter},
        {u"  ab", kNameBadCharacter},
        {u"\uAC00 \uAC01 \uAC02", kNameOk},   // Korean with spaces
        {u"\uAC00 a", kNameBadCharacter},
        {std::u16string(20, u'x'), kNameOk},
        {std::u16string(21, u'x'), kNameTooLong},
        {std::u16string(11, u'\uAC00'), kNameTooLong},
        {u"1st", kNameScriptNotAllowed},
        {u"badroom", kNameForbidden},
        {u"", kNameEmpty},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(ValidateRoomTitle(c.text.c_str()), c.expected) << "case " << (&c - cases);
}

TEST_F(NameCheckTest, AForeignScriptIsLoggedWithTheName)
{
    LogCapture log;
    EXPECT_EQ(ValidatePlayerName(u"1a"), kNameScriptNotAllowed);
    EXPECT_EQ(ValidatePlayerName(u"\u00E9t\u00E9"), kNameScriptNotAllowed);
    EXPECT_TRUE(log.Has("1a contains language not allowed")) << log.All();
    // The log line carries the name in UTF-8, where U+00E9 is the bytes C3 A9.
    EXPECT_TRUE(log.Has("\xC3\xA9t\xC3\xA9 contains language not allowed")) << log.All();
}

}  // namespace
