/*
 * Checks the byte layout, overrun handling and compaction of PacketBuffer, then the word storage
 * of BitSet. The buffer tests write fields into a buffer of chosen capacity, compare the unread
 * bytes with a literal list, and read the fields back in the order they were written. An overrun
 * sets an error flag that refuses later calls until ClearError, so a test that goes on with the
 * same buffer clears it first. The fixture captures the log, because some failures must log one
 * line and others none.
 */
#include "core/BitSet.h"
#include "core/PacketBuffer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PacketBufferTest : public ::testing::Test {
protected:
    // Copies the unread bytes without consuming them, so a test can compare the layout and still
    // read the fields afterwards.
    static std::vector<std::uint8_t> Unread(const PacketBuffer& buffer)
    {
        return std::vector<std::uint8_t>(buffer.ReadPointer(), buffer.ReadPointer() + buffer.UnreadSize());
    }

    // Built anew with the fixture for each test.
    LogCapture logs;
};

TEST_F(PacketBufferTest, FieldsAreLittleEndian)
{
    PacketBuffer buffer(64);
    buffer.WriteUint8(0xAB);
    buffer.WriteUint16(0x1234);
    buffer.WriteUint32(0xDEADBEEF);
    // -2 is 0xFFFE in two's complement, so it goes out as FE FF. The float 1.0 is 0x3F800000 and
    // goes out as 00 00 80 3F.
    buffer.WriteInt16(-2);
    buffer.WriteFloat(1.0f);
    EXPECT_EQ(Unread(buffer), (std::vector<std::uint8_t>{0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0x00,
                                                         0x00, 0x80, 0x3F}));
    EXPECT_EQ(buffer.ReadUint8(), 0xAB);
    EXPECT_EQ(buffer.ReadUint16(), 0x1234);
    EXPECT_EQ(buffer.ReadUint32(), 0xDEADBEEFu);
    EXPECT_EQ(buffer.ReadInt16(), -2);
    EXPECT_EQ(buffer.ReadFloat(), 1.0f);
    EXPECT_FALSE(buffer.HasError());
    EXPECT_EQ(buffer.UnreadSize(), 0u);
}

TEST_F(PacketBufferTest, EveryOverrunSetsTheStickyFlagAndYieldsZero)
{
    PacketBuffer buffer(6);
    buffer.WriteUint32(7);
    buffer.WriteUint32(8);  // 4 more do not fit in the 2 left
    EXPECT_TRUE(buffer.HasError());
    EXPECT_EQ(buffer.UnreadSize(), 4u);
    buffer.WriteUint8(1);  // would fit, but the flag refuses it
    EXPECT_EQ(buffer.UnreadSize(), 4u);
    EXPECT_EQ(buffer.ReadUint32(), 0u);  // refused too, though 4 bytes are unread
    EXPECT_EQ(buffer.Reserve(1), nullptr);
    buffer.ClearError();
    // The refused calls moved nothing, so the value written before the overrun is still the next
    // one to read.
    EXPECT_EQ(buffer.ReadUint32(), 7u);

    // One row for each way of reading, with the result widened to 32 bits so one loop can expect 0
    // from them all. The "bytes" row fills its array with ones first, so a 0 shows that the failed
    // read cleared the output.
    struct Read {
        const char* name;
        std::uint32_t (*read)(PacketBuffer&);
    } reads[] = {
        {"u8", [](PacketBuffer& b) -> std::uint32_t { return b.ReadUint8(); }},
        {"u16", [](PacketBuffer& b) -> std::uint32_t { return b.ReadUint16(); }},
        {"u32", [](PacketBuffer& b) -> std::uint32_t { return b.ReadUint32(); }},
        {"i32", [](PacketBuffer& b) -> std::uint32_t { return static_cast<std::uint32_t>(b.ReadInt32()); }},
        {"float", [](PacketBuffer& b) -> std::uint32_t { return b.ReadFloat() != 0.0f; }},
        {"bytes", [](PacketBuffer& b) -> std::uint32_t { char c[3] = {1, 1, 1}; b.ReadBytes(c, 3); return c[0] | c[2]; }},
        {"skip", [](PacketBuffer& b) -> std::uint32_t { return b.Skip(1); }},
    };
    for (const Read& read : reads) {
        // A new buffer for each row: with a shared one, the flag left by the first failure would
        // refuse the later reads and hide what they do themselves.
        PacketBuffer empty(8);
        EXPECT_EQ(read.read(empty), 0u) << read.name;
        EXPECT_TRUE(empty.HasError()) << read.name;
    }
    PacketBuffer one(8);
    one.WriteUint8(5);
    EXPECT_EQ(one.ReadUint16(), 0u);
    EXPECT_TRUE(one.HasError());
    EXPECT_EQ(one.UnreadSize(), 1u);  // nothing was consumed
}

TEST_F(PacketBufferTest, NarrowStringIsWrittenWholeOrNotAtAll)
{
    // "hello" needs 2 length bytes and 5 characters, 7 in all. With a capacity of 6 the length
    // alone would fit, yet it must not be left behind.
    PacketBuffer small(6);
    small.WriteString("hello");
    EXPECT_TRUE(small.HasError());
    EXPECT_EQ(small.UnreadSize(), 0u);

    PacketBuffer exact(7);
    exact.WriteString("hello");
    EXPECT_FALSE(exact.HasError());
    EXPECT_EQ(Unread(exact), (std::vector<std::uint8_t>{5, 0, 'h', 'e', 'l', 'l', 'o'}));

    // There is room for 2 + 65536 bytes, so the refusal below comes from the 16-bit length and not
    // from the capacity.
    PacketBuffer big(70000);
    big.WriteString(std::string(65536, 'x'));  // one past what the length can say
    EXPECT_TRUE(big.HasError());
    EXPECT_EQ(big.UnreadSize(), 0u);
    big.ClearError();
    big.WriteString(std::string(65535, 'x'));
    EXPECT_FALSE(big.HasError());
    std::string back;
    EXPECT_TRUE(big.ReadStdString(&back));
    EXPECT_EQ(back.size(), 65535u);
}

TEST_F(PacketBufferTest, WideStringTakesTwoBytesPerUnit)
{
    PacketBuffer buffer(32);
    // The length counts 16-bit units, not bytes: 3 units give the prefix 3, 0 and then 6 bytes,
    // each unit with its low byte first.
    buffer.WriteWideString(u"A\u00e9\uac00");
    EXPECT_EQ(Unread(buffer), (std::vector<std::uint8_t>{3, 0, 'A', 0, 0xE9, 0, 0x00, 0xAC}));
    char16_t out[8];
    EXPECT_TRUE(buffer.ReadWideString(out, 8));
    EXPECT_EQ(std::u16string(out), u"A\u00e9\uac00");

    buffer.Compact();
    buffer.WriteWideString(std::u16string(u"xyz"));
    std::u16string text;
    EXPECT_TRUE(buffer.ReadWideStdString(&text));
    EXPECT_EQ(text, u"xyz");
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(PacketBufferTest, ReadStringNeedsRoomForTheTerminator)
{
    PacketBuffer buffer(64);
    buffer.WriteString("0123456789");
    buffer.WriteString("0123456789");
    char out[11];
    // Filled with '?' so that a zero in the first place can only come from ReadString.
    std::memset(out, '?', sizeof out);
    // Ten characters fit in 10 bytes, but the terminator does not; the read with 11 further down
    // succeeds.
    EXPECT_FALSE(buffer.ReadString(out, 10));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(buffer.HasError());
    ASSERT_EQ(logs.Lines(), std::vector<std::string>{"not enough space to read string from buffer"});
    // Each string takes 2 + 10 bytes, 24 together. Only the first length is gone, so the
    // characters of the refused string are still ahead.
    EXPECT_EQ(buffer.UnreadSize(), 24u - 2u);  // the length stays consumed
    buffer.ClearError();
    // Steps over the ten characters of the refused string. Without this, the next read would take
    // "01" for a length.
    buffer.Skip(10);
    EXPECT_TRUE(buffer.ReadString(out, 11));
    EXPECT_STREQ(out, "0123456789");

    PacketBuffer wide(64);
    wide.WriteWideString(u"abc");
    char16_t wideOut[3] = {u'?', u'?', u'?'};
    EXPECT_FALSE(wide.ReadWideString(wideOut, 3));
    EXPECT_EQ(wideOut[0], 0);
    EXPECT_EQ(logs.Lines().back(), "not enough space to read wide string from buffer");
}

TEST_F(PacketBufferTest, TruncatedStringsLeaveTheOutputEmpty)
{
    PacketBuffer empty(8);
    char out[16] = "junk";
    EXPECT_FALSE(empty.ReadString(out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(empty.HasError());

    // A length that promises more than the packet holds.
    PacketBuffer cut(16);
    cut.WriteUint16(10);
    cut.WriteBytes("abc", 3);
    std::string text = "junk";
    EXPECT_FALSE(cut.ReadStdString(&text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(cut.HasError());
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();  // only a string too long for its buffer is logged
}

TEST_F(PacketBufferTest, CompactKeepsTheUnreadTailOrEmptiesAfterAnError)
{
    PacketBuffer buffer(10);
    for (std::uint8_t i = 0; i < 10; ++i)
        buffer.WriteUint8(i);
    buffer.ReadUint32();
    buffer.Compact();
    // Reading four bytes consumed 0 to 3. Compact keeps the other six and gives the four back as
    // free space.
    EXPECT_EQ(Unread(buffer), (std::vector<std::uint8_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(buffer.FreeSize(), 4u);
    std::uint8_t* at = buffer.Reserve(4);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(buffer.FreeSize(), 0u);

    // Reserve took the last four bytes, so this single byte overruns.
    buffer.WriteUint8(1);
    ASSERT_TRUE(buffer.HasError());
    // With the flag set, Compact drops the unread bytes too and frees the whole capacity. It does
    // not clear the flag; that still takes ClearError.
    buffer.Compact();
    EXPECT_EQ(buffer.UnreadSize(), 0u);
    EXPECT_EQ(buffer.FreeSize(), 10u);
    EXPECT_TRUE(buffer.HasError());

    EXPECT_EQ(NewPacketBuffer(94)->Capacity(), 94u);
}

TEST(BitSetTest, TestAndFull)
{
    BitSet bits(128);
    // These are the top bits of the four 32-bit words, where a wrong shift or word index would
    // show.
    for (std::uint32_t n : {31u, 63u, 95u, 127u})
        bits.Set(n);
    for (std::uint32_t n : {31u, 63u, 95u, 127u})
        EXPECT_TRUE(bits.Test(n)) << n;
    EXPECT_FALSE(bits.Test(0));
    EXPECT_FALSE(bits.Test(128));  // beyond the count
    EXPECT_FALSE(bits.IsFull());
    for (std::uint32_t n = 0; n < 128; ++n)
        bits.Set(n);
    EXPECT_TRUE(bits.IsFull());
    bits.Reset(64);
    EXPECT_FALSE(bits.IsFull());

    BitSet forty(40);
    // Forty bits fill one word and the low 8 bits of a second, so 0xFF there means full, while
    // 0x7F lacks bit 39.
    const std::uint32_t words[] = {0xFFFFFFFFu, 0xFFu};
    forty.SetWords(words, 2);
    EXPECT_TRUE(forty.IsFull());
    const std::uint32_t short_[] = {0xFFFFFFFFu, 0x7Fu};
    forty.SetWords(short_, 2);
    EXPECT_FALSE(forty.IsFull());
    const std::uint32_t extra[] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    forty.SetWords(extra, 2);  // bits past 40 are dropped
    EXPECT_EQ(forty.Words()[1], 0xFFu);
    EXPECT_TRUE(forty.IsFull());
}

}  // namespace
