/*
 * Feeds AVI files, mostly synthetic, to AviConverter and checks the movie it writes, or the log
 * and the output folder when it refuses. Most tests describe a source in a TestAviShape, build it
 * with MakeTestAvi and convert it; the successful ones then go through ExpectMovie, which works
 * out the expected header, offset table and data from the source's own chunks. The tests share
 * fixed file names in the working directory, so two running at once in one folder would overwrite
 * each other's files.
 */
#include "tests/support/TestPaths.h"
#include "tools/AviConverter.h"

#include "device/Ac3Decoder.h"

#include "ToolTestSupport.h"

#include <filesystem>
#include <set>

using namespace tool_test;

namespace {

// Names only, without descending into subfolders. A set makes two listings comparable whatever
// order the directory iterator gives.
std::set<std::string> Listing(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Converts the AVI bytes through files in the working directory.
Bytes Convert(const Bytes& avi, int first = -1, int end = -1, bool* ok = nullptr)
{
    WriteFile("source.avi", avi);
    // A movie left by an earlier test would otherwise pass for the result of this run, above all
    // where a refusal must leave no movie.
    std::filesystem::remove("movie.qvm");
    AviConverter converter;
    const bool converted = converter.Convert("source.avi", "movie.qvm", first, end);
    if (ok)
        *ok = converted;
    // Checked whether or not the conversion succeeded: a refusal must clear its temporary file
    // away too.
    EXPECT_FALSE(Exists("movie.qvm.tmp"));
    return converted ? ReadFile("movie.qvm") : Bytes();
}

// The header, table and data the converter must write for these chunks.
void ExpectMovie(const Bytes& movie, const TestAvi& avi, int first, int end)
{
    // Convert returns no bytes after a failure, so this stops before HeaderOf reads a header that
    // is not there. The assertion leaves only this helper; the calling test goes on.
    ASSERT_GT(movie.size(), kMovieHeaderSize);
    const char* reason = "";
    EXPECT_TRUE(CheckMovie(movie.data(), movie.size(), &reason)) << reason;
    const MovieHeader h = HeaderOf(movie);
    const int lo = first < 0 ? 0 : first;
    // A negative bound is open and end is exclusive: with 30 chunks, (10, -1) means frames 10 to
    // 29, so 20 frames.
    const int hi = end < 0 ? static_cast<int>(avi.videoChunks.size()) : end;
    // Unary plus yields a plain value, so the macros, which take their arguments by reference, do
    // not bind to the header's own field.
    EXPECT_EQ(+h.main.totalFrames, static_cast<std::uint32_t>(hi - lo));
    EXPECT_EQ(+h.main.initialFrames, 0u);
    // The table has two entries more than there are frames, so 12 frames give 14; both extra ones
    // hold the end offset checked below.
    EXPECT_EQ(+h.entryCount, static_cast<std::uint32_t>(hi - lo + 2));
    EXPECT_EQ(+h.main.microSecPerFrame, 40000u);
    EXPECT_EQ(+h.main.width, 64u);
    EXPECT_EQ(+h.videoFormat.width, 64);
    EXPECT_EQ(+h.videoFormat.compression, kFourCcXvid);
    EXPECT_EQ(std::memcmp(+h.videoStream.type, "vids", 4), 0);
    EXPECT_EQ(std::memcmp(+h.audioStream.type, "auds", 4), 0);
    EXPECT_EQ(+h.audioFormat.formatTag, avi.audio.formatTag);
    EXPECT_EQ(+h.audioFormat.samplesPerSec, avi.audio.samplesPerSec);
    EXPECT_EQ(+h.ac3FirstFrameLength, 0u);

    // Frame i is video chunk i of the range, where the decoder draws the line between two
    // frames (a byte of stuffing may go either way); the end is repeated.
    std::vector<Bytes> video(avi.videoChunks.begin() + lo, avi.videoChunks.begin() + hi);
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < video.size(); ++i) {
        // The expected offset is summed from the chunk sizes, not from the table, so a small
        // deviation at one frame is not carried into the next.
        EXPECT_NEAR(static_cast<double>(Entry(movie, static_cast<std::uint32_t>(i))), offset, 2.0) << i;
        // The tolerance alone would let tiny neighbouring frames share an offset or change order.
        if (i > 0) {
            EXPECT_LT(Entry(movie, static_cast<std::uint32_t>(i - 1)), Entry(movie, static_cast<std::uint32_t>(i)));
        }
        offset += static_cast<std::uint32_t>(video[i].size());
    }
    // The end has no tolerance: both closing entries must equal the total size exactly.
    EXPECT_EQ(Entry(movie, +h.entryCount - 2), offset);
    EXPECT_EQ(Entry(movie, +h.entryCount - 1), offset);
    EXPECT_EQ(+h.videoDataSize, offset);
    // The comparison runs to the end of the file, so stray bytes after the video data fail it as
    // well.
    EXPECT_EQ(Bytes(movie.begin() + +h.videoDataOffset, movie.end()), Join(video));

    std::vector<Bytes> audio;
    for (std::size_t i = 0; i < avi.audioChunks.size(); ++i) {
        // Audio is cut by the frame index recorded for each chunk, not by time: for the range 10
        // to 20, chunks with index 10 to 19 are kept.
        const int index = avi.audioAfterFrame[i];
        const bool in = (first < 0 || index >= first) && (end < 0 || index < end);
        if (in)
            audio.push_back(avi.audioChunks[i]);
    }
    // The audio must fill the whole gap up to the video data, so padding between the two would
    // show here.
    EXPECT_EQ(Bytes(movie.begin() + +h.audioDataOffset, movie.begin() + +h.videoDataOffset), Join(audio));
}

TEST(AviConverter, VideoFirst)
{
    const TestAvi avi = MakeTestAvi({});
    const Bytes movie = Convert(avi.file);
    ExpectMovie(movie, avi, -1, -1);
}

TEST(AviConverter, AudioFirstReadsStreamNumbersTheOtherWayRound)
{
    TestAviShape shape;
    shape.options.audioFirst = true;
    const TestAvi avi = MakeTestAvi(shape);
    ASSERT_NE(std::search(avi.file.begin(), avi.file.end(), std::begin("01dc"), std::begin("01dc") + 4), avi.file.end());
    // Uses its own converter and not Convert(), because the reader's state is examined after the
    // conversion.
    AviConverter converter;
    WriteFile("source.avi", avi.file);
    ASSERT_TRUE(converter.Convert("source.avi", "movie.qvm", -1, -1));
    EXPECT_EQ(converter.Reader().streamOrder, 1);
    ExpectMovie(ReadFile("movie.qvm"), avi, -1, -1);
}

TEST(AviConverter, JunkAndInfoChunksAreReadOrSkipped)
{
    TestAviShape shape;
    shape.options.junk = true;
    shape.options.info = {{"ICOP", "(c) the makers"}, {"INAM", "Test movie"}, {"JUNK", "padding"}};
    const TestAvi avi = MakeTestAvi(shape);
    AviConverter converter;
    WriteFile("source.avi", avi.file);
    ASSERT_TRUE(converter.Convert("source.avi", "movie.qvm", -1, -1));
    EXPECT_EQ(converter.Reader().info[4], "(c) the makers");  // ICOP
    EXPECT_EQ(converter.Reader().info[14], "Test movie");     // INAM
    ExpectMovie(ReadFile("movie.qvm"), avi, -1, -1);
}

TEST(AviConverter, UnknownInfoIdEndsTheListAndIsTheNextChunk)
{
    TestAviShape shape;
    shape.options.info = {{"ICOP", "x"}, {"IXYZ", "not an INFO text"}};
    const TestAvi avi = MakeTestAvi(shape);
    LogCapture log;
    // Starts as true, so the check below passes only if Convert really reported a failure.
    bool ok = true;
    Convert(avi.file, -1, -1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Has("AviConverter: unexpected chunk 'IXYZ' in source.avi")) << log.All();
}

TEST(AviConverter, AudioFormatWithExtraBytesStaysOnTheChunks)
{
    TestAviShape shape;
    // The format chunk grows by six bytes; a reader that took only the fixed part would read them
    // as the head of the next chunk.
    shape.options.audioExtraBytes = 6;
    const TestAvi avi = MakeTestAvi(shape);
    const Bytes movie = Convert(avi.file);
    ExpectMovie(movie, avi, -1, -1);
    EXPECT_EQ(+HeaderOf(movie).audioFormat.extraSize, 6);
}

TEST(AviConverter, OddSizedAudioChunksKeepNoPadByte)
{
    TestAviShape shape;
    // RIFF pads odd chunks to an even length, so each takes 882 bytes in the source. The movie
    // must hold 12 * 881 = 10572 bytes, not 10584.
    shape.audioChunkBytes = 881;
    const TestAvi avi = MakeTestAvi(shape);
    const Bytes movie = Convert(avi.file);
    ExpectMovie(movie, avi, -1, -1);
    EXPECT_EQ(+HeaderOf(movie).audioDataSize, 881u * 12);
}

TEST(AviConverter, FrameRangeConvertsFramesTenToNineteen)
{
    TestAviShape shape;
    shape.frames = 30;
    shape.restartAt = 10;  // frame 10 starts a stream of its own, so it decodes without 0..9
    const TestAvi avi = MakeTestAvi(shape);
    // The end is exclusive: ten frames, 10 to 19.
    const Bytes movie = Convert(avi.file, 10, 20);
    ExpectMovie(movie, avi, 10, 20);
    EXPECT_EQ(+HeaderOf(movie).main.totalFrames, 10u);
    // Only an end frame: frames 0 to 14; only a first frame: 10 to the end.
    ExpectMovie(Convert(avi.file, -1, 15), avi, -1, 15);
    ExpectMovie(Convert(avi.file, 10, -1), avi, 10, -1);
}

TEST(AviConverter, Ac3SourceKeepsItsFramesAndFirstFrameLength)
{
    // Made by another muxer: OpenDML-style padding, JUNK in the stream lists, an INFO list,
    // and an audio chunk after the last video chunk.
    const Bytes avi = ReadFile(TestSourcePath("/data/ac3audio.avi"));
    ASSERT_FALSE(avi.empty());
    // No TestAvi describes this file's chunks, so ExpectMovie cannot be used and the known figures
    // are checked directly.
    const Bytes movie = Convert(avi);
    ASSERT_FALSE(movie.empty());
    const MovieHeader h = HeaderOf(movie);
    EXPECT_EQ(+h.audioFormat.formatTag, kWaveFormatAc3);
    EXPECT_EQ(+h.main.totalFrames, 20u);
    EXPECT_EQ(+h.entryCount, 22u);
    const int length = GetAc3FrameLength(movie.data() + h.audioDataOffset);
    EXPECT_EQ(+h.ac3FirstFrameLength, static_cast<std::uint32_t>(length));
    EXPECT_EQ(length, 384);
    // 25 frames of 384 bytes make 9600; stopping at the last video chunk would lose the audio
    // behind it.
    EXPECT_EQ(+h.audioDataSize, 25u * 384);  // every AC3 frame, the last one too
}

TEST(AviConverter, Ac3WithoutSyncIsNotConverted)
{
    WaveFormat ac3{};
    ac3.formatTag = kWaveFormatAc3;
    ac3.channels = 2;
    ac3.samplesPerSec = 48000;
    ac3.avgBytesPerSec = 12000;
    ac3.blockAlign = 1;
    const TestAvi avi = MakeTestAvi({}, ac3);  // counting bytes, no sync word
    WriteFile("movie.qvm", {1, 2, 3});
    WriteFile("source.avi", avi.file);
    LogCapture log;
    // Convert() would delete movie.qvm first, and the point here is that the existing file
    // survives.
    AviConverter converter;
    EXPECT_FALSE(converter.Convert("source.avi", "movie.qvm", -1, -1));
    EXPECT_TRUE(log.Has("data not seems to be AC3 format!")) << log.All();
    EXPECT_EQ(ReadFile("movie.qvm"), (Bytes{1, 2, 3}));  // the old destination is untouched
    EXPECT_FALSE(Exists("movie.qvm.tmp"));
}

TEST(AviConverter, FailuresLogTheirLine)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* line;
    };
    const TestAvi avi = MakeTestAvi({});
    // Changes the first match only. The "not xvid" case calls it twice, since after the first call
    // the search finds the next "XVID". "DIVX" read as a little-endian number is 0x58564944, the
    // 1482049860 in the expected line.
    auto patch = [](Bytes& file, const char* what, const char* with) {
        auto at = std::search(file.begin(), file.end(), what, what + 4);
        ASSERT_NE(at, file.end());
        std::memcpy(&*at, with, 4);
    };
    const Case cases[] = {
        {"not xvid", [&](Bytes& f) { patch(f, "XVID", "DIVX"); patch(f, "XVID", "DIVX"); },
         "Video Type 1482049860 not supported"},
        {"unknown audio", [&](Bytes& f) {
             const auto at = std::search(f.begin(), f.end(), "strf", "strf" + 4);
             const auto audio = std::search(at + 4, f.end(), "strf", "strf" + 4);
             // Four bytes of id and four of size precede the chunk's data, so index 8 is the low
             // byte of the format tag; 0x55 is the 85 in the log line.
             audio[8] = 0x55;
         }, "Audio Type 85 not supported"},
        {"stream of another type", [&](Bytes& f) { patch(f, "auds", "txts"); },
         "AviConverter: stream of an unknown type in source.avi"},
        {"cut short", [&](Bytes& f) { f.resize(f.size() / 2); }, ""},
        {"not an avi", [&](Bytes& f) { patch(f, "AVI ", "WAVE"); }, "AviConverter: unexpected chunk 'WAVE' in source.avi"},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the damage does not add up.
        Bytes file = avi.file;
        c.damage(file);
        LogCapture log;
        bool ok = true;
        Convert(file, -1, -1, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(Exists("movie.qvm")) << c.name;
        if (*c.line) {
            EXPECT_TRUE(log.Has(c.line)) << c.name << "\n" << log.All();
        }
    }
}

TEST(AviConverter, ChunkLargerThanItsBufferIsRefused)
{
    TestAviShape shape;
    // 1048578 bytes, two over the limit of 1048576 and still even, so no pad byte is involved.
    shape.audioChunkBytes = 1024 * 1024 + 2;
    // Few frames keep the source small, with audio chunks of over a megabyte each.
    shape.frames = 2;
    const TestAvi avi = MakeTestAvi(shape);
    LogCapture log;
    bool ok = true;
    Convert(avi.file, -1, -1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Has("AviConverter: audio chunk of 1048578 bytes is larger than 1048576")) << log.All();
}

TEST(AviConverter, SourceThatMustUseItsIndexIsRefusedCleanly)
{
    TestAviShape shape;
    shape.options.flags = kAviHasIndex | kAviMustUseIndex;
    const TestAvi avi = MakeTestAvi(shape);
    LogCapture log;
    bool ok = true;
    Convert(avi.file, -1, -1, &ok);
    EXPECT_FALSE(ok);
    // The refusal shows as a count mismatch: the shape's default 12 frames against none decoded.
    EXPECT_TRUE(log.Has("AviConverter: 12 frames announced, 0 decoded")) << log.All();
}

TEST(AviConverter, MissingSource)
{
    LogCapture log;
    AviConverter converter;
    EXPECT_FALSE(converter.Convert("no-such.avi", "movie.qvm", -1, -1));
    EXPECT_TRUE(log.Has("No such file (no-such.avi) exists!")) << log.All();
}

TEST(AviConverter, TemporaryFilesStayOutOfTheCurrentDirectory)
{
    const TestAvi avi = MakeTestAvi({});
    WriteFile("source.avi", avi.file);
    // Files named as the temporary files would once have been are not touched.
    WriteFile("source.snd", {9});
    WriteFile("source.xvid", {9});
    // An old movie would be in the first listing but is erased from the second, and the two would
    // differ without any stray file.
    std::filesystem::remove("movie.qvm");
    const std::set<std::string> before = Listing(".");
    AviConverter converter;
    ASSERT_TRUE(converter.Convert("source.avi", "movie.qvm", -1, -1));
    std::set<std::string> after = Listing(".");
    after.erase("movie.qvm");
    EXPECT_EQ(after, before);
    // The listings compare names only; these checks catch a file overwritten under the same name.
    EXPECT_EQ(ReadFile("source.snd"), Bytes{9});
    EXPECT_EQ(ReadFile("source.xvid"), Bytes{9});
}

}  // namespace
