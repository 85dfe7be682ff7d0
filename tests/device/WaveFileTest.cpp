// The WAVE reader the resource build makes sound files from, and the sound file writer: every
// source is built chunk by chunk here, in exact-size buffers.
#include "device/SoundFile.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void PutU16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A chunk with its header, and the pad byte an odd size is followed by.
Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes chunk(id, id + 4);
    PutU32(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    if (body.size() % 2)
        chunk.push_back(0);
    return chunk;
}

// A "fmt " body of size bytes (16, 18, 40...): tag, channels, rate, block values, bits.
Bytes Format(int channels, std::uint32_t rate, int bits, std::size_t size = 16, int tag = 1)
{
    Bytes body;
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * channels * bits / 8);
    PutU16(body, channels * bits / 8);
    PutU16(body, bits);
    body.resize(size, 0);
    return body;
}

Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE")
{
    Bytes inner(form, form + 4);
    for (const Bytes& c : chunks)
        inner.insert(inner.end(), c.begin(), c.end());
    Bytes file{'R', 'I', 'F', 'F'};
    PutU32(file, static_cast<std::uint32_t>(inner.size()));
    file.insert(file.end(), inner.begin(), inner.end());
    return file;
}

Bytes Samples(std::size_t n)
{
    Bytes samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = static_cast<unsigned char>(i * 7 + 1);
    return samples;
}

struct AcceptedCase {
    const char* name;
    Bytes file;
    int channels;
    int bits;
    std::uint32_t rate;
    std::size_t dataBytes;
};

TEST(WaveFileTest, ReadsTheLayoutsSourcesComeInAndWritesThemBackEqual)
{
    const Bytes list = Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'a', 'b', 'c'});  // odd: a pad byte follows
    const std::vector<AcceptedCase> cases = {
        {"plain", Riff({Chunk("fmt ", Format(1, 11025, 8)), Chunk("data", Samples(10))}), 1, 8, 11025, 10},
        {"LIST around fmt", Riff({list, Chunk("fmt ", Format(2, 22050, 16)), list, Chunk("data", Samples(8))}), 2, 16,
         22050, 8},
        {"fmt of 18", Riff({Chunk("fmt ", Format(1, 44100, 16, 18)), Chunk("data", Samples(6))}), 1, 16, 44100, 6},
        {"fmt of 40", Riff({Chunk("fmt ", Format(2, 8000, 8, 40)), Chunk("data", Samples(4))}), 2, 8, 8000, 4},
        {"odd data then more", Riff({Chunk("fmt ", Format(1, 11025, 8)), Chunk("data", Samples(5)), list}), 1, 8,
         11025, 5},
    };
    std::filesystem::create_directories("wave");
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SoundFile sound;
        ASSERT_TRUE(ReadWaveFile(c.file.data(), c.file.size(), sound)) << log.All();
        EXPECT_EQ(sound.format, 0);
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.bitsPerSample, c.bits);
        EXPECT_EQ(sound.rate, c.rate);
        ASSERT_EQ(sound.length, c.dataBytes);
        EXPECT_EQ(Bytes(sound.data, sound.data + sound.length), Samples(c.dataBytes));

        const std::string path = std::string("wave/") + c.name + ".snd";
        ASSERT_TRUE(sound.Write(path.c_str()));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        std::ifstream in(path, std::ios::binary);
        const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(written.size(), SoundFile::kHeaderSize + c.dataBytes);
        SoundFile back;
        ASSERT_TRUE(back.Read(written.data(), written.size()));
        EXPECT_EQ(back.format, sound.format);
        EXPECT_EQ(back.rate, sound.rate);
        EXPECT_EQ(back.bitsPerSample, sound.bitsPerSample);
        EXPECT_EQ(back.channels, sound.channels);
        EXPECT_EQ(Bytes(back.data, back.data + back.length), Samples(c.dataBytes));
    }
}

struct RefusedCase {
    const char* name;
    Bytes file;
    const char* line;
};

TEST(WaveFileTest, RefusesEachMalformedSourceWithItsLine)
{
    const Bytes fmt = Chunk("fmt ", Format(1, 11025, 8));
    Bytes tooLong = Riff({fmt, Chunk("data", Samples(4))});
    tooLong[4] += 1;
    Bytes badChunk = Riff({fmt, Chunk("data", Samples(4))});
    badChunk[badChunk.size() - 8] = 5;  // the data chunk claims one byte more than is there
    Bytes notRiff = Riff({fmt});
    std::memcpy(notRiff.data(), "RIFX", 4);
    const std::vector<RefusedCase> cases = {
        {"short", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, "failed to read RIFF header"},
        {"not RIFF", notRiff, "file is not a RIFF file"},
        {"RIFF size", tooLong, "invalid RIFF header size; expected=40 header=41"},
        {"not WAVE", Riff({fmt}, "AVI "), "file is not a WAVE file"},
        {"no fmt", Riff({Chunk("data", Samples(4))}), "failed to find 'fmt ' chunk"},
        {"fmt 14", Riff({Chunk("fmt ", Format(1, 11025, 8, 14)), Chunk("data", Samples(4))}),
         "'fmt ' chunk is too small"},
        {"float", Riff({Chunk("fmt ", Format(1, 11025, 32, 16, 3)), Chunk("data", Samples(4))}),
         "unsupported WAVE format; format=3"},
        {"24 bits", Riff({Chunk("fmt ", Format(1, 11025, 24)), Chunk("data", Samples(6))}),
         "unsupported sample bits; bits=24"},
        {"3 channels", Riff({Chunk("fmt ", Format(3, 11025, 8)), Chunk("data", Samples(6))}),
         "unsupported sample channels; channels=3"},
        {"no data", Riff({fmt}), "failed to find 'data' chunk"},
        {"chunk past the end", badChunk, "bad chunk size; chunk=5 mm->len=4"},
        {"16-bit stereo, 6 bytes", Riff({Chunk("fmt ", Format(2, 11025, 16)), Chunk("data", Samples(6))}),
         "invalid 'data' chunk size"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SoundFile sound;
        sound.rate = 1234;
        EXPECT_FALSE(ReadWaveFile(c.file.data(), c.file.size(), sound));
        EXPECT_TRUE(log.Has(c.line)) << log.All();
        EXPECT_EQ(sound.rate, 1234u);
        EXPECT_EQ(sound.data, nullptr);
    }
}

TEST(WaveFileTest, DefaultsAndAWriteThatCannotOpenItsFile)
{
    SoundFile sound;
    sound.rate = 44100;
    sound.channels = 2;
    sound.SetDefaults();
    EXPECT_EQ(sound.rate, 11025u);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.bitsPerSample, 8);
    EXPECT_EQ(sound.length, 0u);

    LogCapture log;
    EXPECT_FALSE(sound.Write("no-such-folder/x.snd"));
    EXPECT_TRUE(log.HasPrefix("Failed to open file for write; path=")) << log.All();
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

}  // namespace
