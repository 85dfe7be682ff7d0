/*
 * Checks which movie files are accepted and what is reported for the others. A good movie is a
 * header, a table of 4-byte offsets, the audio data and the video data, with no gaps between them.
 * Each corruption case spoils a fresh copy of the good fixture and expects CheckMovie to give one
 * exact reason, which QvmPlayer::Open must repeat in the log while staying closed. The remaining
 * tests cover a fault that only the video decoder can see and the reading of a single table entry.
 */
#include "device/MovieFormat.h"
#include "device/QvmPlayer.h"

#include "MovieTestSupport.h"

#include <functional>

using namespace movie_test;

namespace {

TEST(MovieFormat, FixtureHasTheLayoutTheConverterWrites)
{
    const Bytes movie = ReadFixture("tiny.qvm");
    // HeaderOf is called only once the file is known to be longer than a header.
    ASSERT_GT(movie.size(), kMovieHeaderSize);
    const MovieHeader h = HeaderOf(movie);
    const char* reason = "";
    EXPECT_TRUE(CheckMovie(movie.data(), movie.size(), &reason)) << reason;
    EXPECT_EQ(+h.main.totalFrames, 12u);
    // 12 frames need 14 entries, a table of 56 bytes. Frame f lies between entries f and f + 1, so
    // the repeated end makes index 12 an empty frame.
    EXPECT_EQ(+h.entryCount, +h.main.totalFrames + 2);  // start, one per frame, the repeated end
    EXPECT_EQ(+h.audioDataOffset, kMovieHeaderSize + 4 * +h.entryCount);
    EXPECT_EQ(+h.videoDataOffset, +h.audioDataOffset + +h.audioDataSize);
    EXPECT_EQ(+h.videoDataOffset + +h.videoDataSize, movie.size());
    EXPECT_EQ(+h.audioFormat.formatTag, kWaveFormatPcm);
    EXPECT_EQ(+h.ac3FirstFrameLength, 0u);  // PCM
    EXPECT_EQ(+h.videoFormat.compression, kFourCcXvid);
    EXPECT_EQ(Entry(movie, 0), 0u);
    EXPECT_EQ(Entry(movie, +h.entryCount - 2), +h.videoDataSize);  // index F selects no data
    EXPECT_EQ(Entry(movie, +h.entryCount - 1), +h.videoDataSize);
    EXPECT_LT(Entry(movie, +h.entryCount - 3), +h.videoDataSize);  // the last picture has data
}

// One way to spoil the fixture. The name becomes part of the test's name, so it must be unique and
// made of letters and digits; the reason is compared as exact text.
struct Corruption {
    const char* name;
    std::function<void(Bytes&)> apply;
    const char* reason;
};

class MovieCorruption : public ::testing::TestWithParam<Corruption> {};

TEST_P(MovieCorruption, IsRefusedBeforeAnythingIsRead)
{
    Bytes movie = ReadFixture("tiny.qvm");
    GetParam().apply(movie);
    // An exact-size copy so that AddressSanitizer sees any read past the end.
    auto exact = std::make_unique<unsigned char[]>(movie.size());
    std::memcpy(exact.get(), movie.data(), movie.size());
    const char* reason = "";
    EXPECT_FALSE(CheckMovie(exact.get(), movie.size(), &reason));
    EXPECT_STREQ(reason, GetParam().reason);

    MovieSound sound;
    LogCapture log;
    QvmPlayer player;
    // Open has to refuse by the same check, and afterwards the player must act as if never opened:
    // no frame size and no decoding.
    EXPECT_FALSE(player.Open(exact.get(), movie.size()));
    EXPECT_TRUE(log.Has(std::string("QvmPlayer: not a playable movie; ") + GetParam().reason)) << log.All();
    std::uint32_t w, h;
    EXPECT_FALSE(player.GetFrameSize(w, h));
    EXPECT_FALSE(player.DecodeFrame(0));
}

// Changes header fields through a copy that is written back, leaving the table and the data as
// they were. A changed count or size therefore no longer agrees with the rest of the file.
void Edit(Bytes& movie, const std::function<void(MovieHeader&)>& change)
{
    MovieHeader h = HeaderOf(movie);
    change(h);
    PutHeader(movie, h);
}

// A file gets only one reason, so each entry has to pass every check that runs before the one it
// aims at. The large counts target 32-bit arithmetic: 0x40000000 entries of 4 bytes come to 0 when
// the product is cut to 32 bits. A count of two leaves no room for a frame between the start and
// the repeated end.
const Corruption kCorruptions[] = {
    {"ShorterThanHeader", [](Bytes& m) { m.resize(249); }, "shorter than the header"},
    {"UnknownAudio", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.audioFormat.formatTag = 3; }); },
     "unknown audio format"},
    {"NotXvid", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.videoFormat.compression = FourCc("DIVX"); }); },
     "video is not XVID"},
    {"ZeroWidth", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.videoFormat.width = 0; }); },
     "picture size out of range"},
    {"NegativeHeight", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.videoFormat.height = -64; }); },
     "picture size out of range"},
    {"HugeWidth", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.videoFormat.width = 70000; }); },
     "picture size out of range"},
    {"FrameTooShort", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.main.microSecPerFrame = 999; }); },
     "frame duration too short"},
    {"EntryCountHuge", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.entryCount = 0x40000000; }); },
     "frame table outside the file"},
    {"EntryCountWraps", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.entryCount = 0xFFFFFFC1; }); },
     "frame table outside the file"},
    {"EntryCountTwo", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.entryCount = 2; }); },
     "frame table outside the file"},
    {"AudioNotAfterTable", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.audioDataOffset += 4; }); },
     "audio data not after the table"},
    {"AudioPastEnd", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.audioDataSize = 0xFFFFFF00; }); },
     "video data not after the audio data"},
    {"VideoMisplaced", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.videoDataOffset -= 1; }); },
     "video data not after the audio data"},
    {"VideoPastEnd", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.videoDataSize += 1; }); },
     "video data outside the file"},
    {"Truncated", [](Bytes& m) { m.resize(m.size() - 1); }, "video data outside the file"},
    {"NoFrames", [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.main.totalFrames = 0; }); },
     "frame count does not match the table"},
    {"MoreFramesThanTable",
     [](Bytes& m) { Edit(m, [](MovieHeader& h) { h.main.totalFrames = h.entryCount - 1; }); },
     "frame count does not match the table"},
    {"TableStartsLate", [](Bytes& m) { PutEntry(m, 0, 1); }, "frame table does not start at 0"},
    {"TableDecreases", [](Bytes& m) { PutEntry(m, 3, Entry(m, 2) - 1); },
     "frame table not increasing inside the video data"},
    {"TablePastVideo", [](Bytes& m) { PutEntry(m, 5, HeaderOf(m).videoDataSize + 1); },
     "frame table not increasing inside the video data"},
    {"TableEndsShort",
     [](Bytes& m) {
         // Both end entries are lowered to one below the video size. Lowering just the last would
         // put it under its neighbour and give the "not increasing" reason instead. The order
         // matters, as the second write reads the value stored by the first.
         const std::uint32_t n = HeaderOf(m).entryCount;
         PutEntry(m, n - 1, Entry(m, n - 1) - 1);
         PutEntry(m, n - 2, Entry(m, n - 1));
     },
     "frame table does not end at the video size"},
};

// Names each case after its corruption instead of a bare index, so a failure shows which one
// broke.
INSTANTIATE_TEST_SUITE_P(Table, MovieCorruption, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info) { return info.param.name; });

TEST(MovieFormat, StreamAnnouncingALargerPictureIsRefused)
{
    // The stream says 64 x 64; a header claiming 32 x 32 would size the picture buffer too small.
    Bytes movie = ReadFixture("tiny.qvm");
    // The smaller size is valid in itself, so CheckMovie lets it through and only the decoder can
    // object. At 3 bytes a pixel the buffer would hold 3072 bytes, while the stream's pictures
    // need 12288.
    Edit(movie, [](MovieHeader& h) {
        h.videoFormat.width = 32;
        h.videoFormat.height = 32;
    });
    MovieSound sound;
    LogCapture log;
    QvmPlayer player;
    EXPECT_FALSE(player.Open(movie.data(), movie.size()));
    EXPECT_TRUE(log.Has("VideoDecoder: stream header announces 64x64, larger than the 32x32 picture")) << log.All();
}

TEST(MovieFormat, TableEntryReadsUnalignedLittleEndian)
{
    const unsigned char table[] = {0xAA, 0x01, 0x02, 0x03, 0x04, 0x05};
    // Starts one byte in, so 0xAA and 0x05 must stay out of the result, and the bytes 01 02 03 04
    // are read lowest first.
    EXPECT_EQ(MovieTableEntry(table + 1, 0), 0x04030201u);
}

}  // namespace
