// The WAVE writer the generators write their sounds with: what it writes reads back through the
// resource build's reader as it was given, odd-sized data with its pad byte included, and a
// file it cannot write is left as it was.

#include "tools/WaveFile.h"

#include "device/SoundFile.h"
#include "tests/support/LogCapture.h"
#include "tests/tools/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(WaveFileTest, WhatIsWrittenReadsBackAsItWasGiven)
{
    struct Case {
        const char* name;
        std::uint32_t rate;
        int bits;
        int channels;
        std::vector<std::uint8_t> data;
    };
    const Case cases[] = {
        {"8-bit mono, odd-sized", 11025, 8, 1, {128, 200, 17}},
        {"16-bit stereo", 44100, 16, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"16-bit mono, no frames", 22050, 16, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file =
            MakeWaveFile(c.rate, c.bits, c.channels, c.data.data(), std::uint32_t(c.data.size()));
        EXPECT_EQ(file.size() % 2, 0u);  // RIFF chunks end on an even byte
        EXPECT_EQ(file.size(), 44u + c.data.size() + c.data.size() % 2);
        SoundFile sound;
        ASSERT_TRUE(ReadWaveFile(file.data(), file.size(), sound));
        EXPECT_EQ(sound.rate, c.rate);
        EXPECT_EQ(sound.bitsPerSample, c.bits);
        EXPECT_EQ(sound.channels, c.channels);
        ASSERT_EQ(sound.length, c.data.size());
        EXPECT_EQ(std::vector<std::uint8_t>(sound.data, sound.data + sound.length), c.data);
    }
}

TEST(WaveFileTest, AFileThatCannotBeWrittenStaysAsItWas)
{
    const fs::path folder = fs::absolute("wave_file");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "horn.wav").string();
    const std::uint8_t samples[] = {1, 2, 3, 4};
    ASSERT_TRUE(WriteWaveFile(path.c_str(), 22050, 16, 1, samples, sizeof samples));
    const tool_test::Bytes before = tool_test::ReadFile(path);
    EXPECT_EQ(before, MakeWaveFile(22050, 16, 1, samples, sizeof samples));

    LogCapture log;
    EXPECT_FALSE(WriteWaveFile((folder / "gone" / "horn.wav").c_str(), 22050, 16, 1, samples, sizeof samples));
    EXPECT_TRUE(log.HasPrefix("Cannot write WAVE file ")) << log.All();
    EXPECT_EQ(tool_test::ReadFile(path), before);
}

}  // namespace
