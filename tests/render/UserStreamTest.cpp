#include "render/UserStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(UserStreamTest, StoresGrowTheBufferByDoubling)
{
    UserStream stream;
    EXPECT_EQ(stream.GetCapacity(), 0u);
    for (int i = 0; i < 64; ++i)
        stream.StoreByte(std::uint8_t(i));
    EXPECT_EQ(stream.GetCapacity(), 64u);
    stream.StoreByte(64);
    EXPECT_EQ(stream.GetCapacity(), 128u);
    EXPECT_EQ(stream.GetLength(), 65u);
    stream.StoreBuffer("0123456789", 10).StoreDword(7);
    EXPECT_EQ(stream.GetLength(), 79u);
    // The content survives the growth.
    for (int i = 0; i < 65; ++i)
        ASSERT_EQ(stream.GetBuffer()[i], i);
    EXPECT_EQ(std::memcmp(stream.GetBuffer() + 65, "0123456789", 10), 0);
}

TEST(UserStreamTest, ValuesAreLittleEndianBothWays)
{
    UserStream out;
    out.StoreByte(0xAB).StoreWord(0x1234).StoreDword(0x89ABCDEFu).StoreFloat(-1.5f).StoreDouble(1.0 / 3.0);
    const std::uint8_t expected[] = {0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x00, 0x00, 0xC0, 0xBF};
    ASSERT_GE(out.GetLength(), sizeof expected);
    EXPECT_EQ(std::memcmp(out.GetBuffer(), expected, sizeof expected), 0);

    UserStream in(out.GetBuffer(), out.GetLength());
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_EQ(in.ReadWord(), 0x1234);
    EXPECT_EQ(in.ReadDword(), 0x89ABCDEFu);
    EXPECT_EQ(in.ReadFloat(), -1.5f);
    EXPECT_EQ(in.ReadDouble(), 1.0 / 3.0);
    EXPECT_FALSE(in.ReadFailed());
    EXPECT_EQ(in.ReadByte(), 0);
    EXPECT_TRUE(in.ReadFailed());
}

TEST(UserStreamTest, AFailedReadFailsEveryLaterRead)
{
    const std::uint8_t bytes[] = {0x34, 0x12, 1, 2, 3, 4};
    UserStream word(bytes, 2);
    EXPECT_EQ(word.ReadWord(), 0x1234);

    UserStream in(bytes, 6);
    EXPECT_EQ(in.ReadDword(), 0x02011234u);
    EXPECT_EQ(in.ReadDword(), 0u);  // two bytes left
    EXPECT_TRUE(in.ReadFailed());
    EXPECT_EQ(in.ReadByte(), 0);    // bytes remain, but the stream has failed
    std::uint8_t target[2] = {9, 9};
    in.ReadBuffer(target, 1);
    EXPECT_EQ(target[0], 9);
}

TEST(UserStreamTest, ShortBufferReadsCopyNothing)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    UserStream in(bytes, 3);
    std::uint8_t target[4] = {9, 9, 9, 9};
    in.ReadBuffer(target, 4);
    EXPECT_TRUE(in.ReadFailed());
    EXPECT_EQ(target[0], 9);
    EXPECT_EQ(in.ReadFloat(), 0.0f);
}

}  // namespace
