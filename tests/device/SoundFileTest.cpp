#include "device/SoundFile.h"

#include "tests/support/LogCapture.h"
#include "core/MappedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> MakeFile(std::uint32_t rate, int bits, int channels, std::uint32_t length, std::size_t dataBytes)
{
    std::vector<unsigned char> file(SoundFile::kHeaderSize + dataBytes, 0x80);
    WriteSoundFileHeader(file.data(), rate, bits, channels, length);
    return file;
}

TEST(SoundFileTest, DefaultsBeforeReading)
{
    SoundFile sound;
    EXPECT_EQ(sound.format, 0);
    EXPECT_EQ(sound.rate, 11025u);
    EXPECT_EQ(sound.bitsPerSample, 8);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.length, 0u);
    EXPECT_EQ(sound.data, nullptr);
}

TEST(SoundFileTest, ReadsTheHeaderAndPointsIntoTheFile)
{
    std::vector<unsigned char> file = MakeFile(22050, 16, 2, 40, 40);
    file[5] = 0;
    MappedView view;
    view.data = file.data();
    view.size = static_cast<std::uint32_t>(file.size());
    SoundFile sound;
    ASSERT_TRUE(sound.Read(&view));
    EXPECT_EQ(sound.rate, 22050u);
    EXPECT_EQ(sound.bitsPerSample, 16);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.length, 40u);
    EXPECT_EQ(sound.data, file.data() + 16);  // no copy
}

TEST(SoundFileTest, DataShorterThanTheFileIsAccepted)
{
    // Trailing bytes after the samples do no harm; only data running past the end does.
    std::vector<unsigned char> file = MakeFile(8000, 8, 1, 10, 30);
    SoundFile sound;
    EXPECT_TRUE(sound.Read(file.data(), file.size()));
    EXPECT_EQ(sound.length, 10u);
}

struct BadCase {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* log;
};

TEST(SoundFileTest, RefusesFilesThatDoNotMatchTheirHeader)
{
    auto patched = [](std::size_t at, unsigned char value) {
        std::vector<unsigned char> file = MakeFile(22050, 16, 1, 8, 8);
        file[at] = value;
        return file;
    };
    const BadCase cases[] = {
        {"wrong magic", patched(0, 'X'), "Not a sound file."},
        {"too short for the magic", {'Q', 'V'}, "Not a sound file."},
        {"empty", {}, "Not a sound file."},
        {"newer version", patched(4, 1), "Sound file version mismatch; file=1 code=0"},
        {"header cut short", {'Q', 'V', 'S', 'D', 0, 0, 16, 1}, "Sound file header is cut short; size=8"},
        {"data past the end", MakeFile(22050, 16, 1, 9, 8),
         "Sound file header does not match the file; bits=16 channels=1 rate=22050 length=9 size=24"},
        {"length near 2^32", MakeFile(22050, 16, 1, 0xFFFFFFF8u, 8),
         "Sound file header does not match the file; bits=16 channels=1 rate=22050 length=4294967288 size=24"},
        {"12 bits", MakeFile(22050, 12, 1, 8, 8),
         "Sound file header does not match the file; bits=12 channels=1 rate=22050 length=8 size=24"},
        {"no channels", MakeFile(22050, 16, 0, 8, 8),
         "Sound file header does not match the file; bits=16 channels=0 rate=22050 length=8 size=24"},
        {"three channels", MakeFile(22050, 8, 3, 8, 8),
         "Sound file header does not match the file; bits=8 channels=3 rate=22050 length=8 size=24"},
        {"rate 0", MakeFile(0, 8, 1, 8, 8),
         "Sound file header does not match the file; bits=8 channels=1 rate=0 length=8 size=24"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        SoundFile sound;
        EXPECT_FALSE(sound.Read(c.bytes.data(), c.bytes.size()));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0], c.log);
        // A refused file leaves the record as it was.
        EXPECT_EQ(sound.rate, 11025u);
        EXPECT_EQ(sound.length, 0u);
        EXPECT_EQ(sound.data, nullptr);
    }
}

TEST(SoundFileTest, NullFileIsNotASoundFile)
{
    LogCapture log;
    SoundFile sound;
    EXPECT_FALSE(sound.Read(static_cast<const MappedView*>(nullptr)));
    EXPECT_EQ(log.Count("Not a sound file."), 1);
}

}  // namespace
