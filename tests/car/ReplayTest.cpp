// Replay files: the quantisers, the built-in layouts, writing and reading back, fixtures of every
// version, each refusal of the reader, and the reader's corrections.

#include "ReplayFixtures.h"
#include "tests/support/TestPaths.h"

#include "car/Replay.h"
#include "car/ReplayFields.h"
#include "car/ReplayFile.h"
#include "car/SpeedFilter.h"
#include "car/CarVisualState.h"
#include "core/FileSystem.h"
#include "core/ResourceManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

namespace {

// The golden test reads this file, and overwrites it first when GAME_WRITE_GOLDEN is set.
const char* const kGoldenPath = TestSourcePath("/data/replay_v5.qvr");

// Offsets of a version-5 file as written: header, five layouts, the info chunk.
constexpr std::size_t kV5InfoOffset = 24 + (2 + 4 * 13) + (2 + 4 * 6) + (2 + 4 * 1) + (2 + 4 * 42) + (2 + 4 * 5);
// The header and the five layouts (a two-byte field count and four bytes per field) end at byte
// 302, and the version-5 info chunk is 20 bytes long, so the users start at byte 322.
constexpr std::size_t kV5UsersOffset = kV5InfoOffset + 20;

// Makes one user per slot in the order given, all with car 101. Nothing is sorted or checked, so
// the refusal tests can pass a slot twice or one out of range.
std::vector<ReplayUser> Users(std::initializer_list<int> slots)
{
    std::vector<ReplayUser> users;
    for (int slot : slots)
        users.push_back(FixtureUser(slot, 101));
    return users;
}

// Reads the whole file, frames included. ReadInfoBytes below takes the same bytes but leaves the
// states empty, so damage in the frames goes unnoticed there.
bool ReadBytes(ReplayData& replay, const std::vector<std::uint8_t>& bytes)
{
    return ReadReplayFromMemory(replay, bytes.data(), bytes.size());
}

bool ReadInfoBytes(ReplayData& replay, const std::vector<std::uint8_t>& bytes)
{
    return ReadReplayInfoFromMemory(replay, bytes.data(), bytes.size());
}

// Checks a selection of the fields. FixtureInfo gives each of them a value other than zero, so
// anything left over from a file that was partly read shows up here.
bool IsZeroInfo(const ReplayInfo& info)
{
    // The interval is compared with that of a value-initialised ReplayInfo rather than with 0, so
    // the check holds whatever default the struct gives it.
    const ReplayInfo zero{};
    return info.interval == zero.interval && info.courseId == 0 && info.userCount == 0 && !info.roomFlagA &&
           info.carCount == 0 && info.clampMethod == 0 && info.lapCount == 0;
}

// A file that cannot be opened comes back as an empty vector, not as an error, so a caller that
// needs the file has to check for emptiness. Binary mode keeps the bytes free of newline
// translation.
std::vector<std::uint8_t> ReadFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The states a replay of these frames reads back as (one replay per comparison).
std::vector<CarStateRecord> StatesOf(const std::vector<std::uint8_t>& bytes)
{
    ReplayData replay;
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one. After a failed read the caller gets whatever states the reader left.
    EXPECT_TRUE(ReadBytes(replay, bytes));
    return replay.states;
}

// Compares the records byte for byte, which is stricter than comparing floats: 0.0 and -0.0 count
// as different, and fields that the layout does not carry must match as well.
void ExpectSameStates(const std::vector<CarStateRecord>& a, const std::vector<CarStateRecord>& b)
{
    // Stops here when the sizes differ, since the loop would otherwise index past the end of b.
    // The ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof a[i]), 0) << "state " << i;
}

// --- Quantisers, names and layouts -------------------------------------------------------------

TEST(ReplayFieldTest, QuantisersTruncateAndClamp)
{
    // The top of the range is step 32767, not 32768, and has to decode to exactly 1.0 so that full
    // throttle stays full.
    EXPECT_EQ(EncodeU15(1.0f, 0.0f, 1.0f), 32767);
    EXPECT_EQ(DecodeU15(32767, 0.0f, 1.0f), 1.0f);
    // Half of 32767 is 16383.5 and the fraction is cut off, not rounded, so the step decodes to
    // slightly less than 0.5.
    EXPECT_EQ(EncodeU15(0.5f, 0.0f, 1.0f), 16383);
    EXPECT_EQ(DecodeU15(16383, 0.0f, 1.0f), 16383.0f / 32767.0f);
    EXPECT_EQ(EncodeU15(2.0f, 0.0f, 1.0f), 32767);
    EXPECT_EQ(EncodeU15(-1.0f, 0.0f, 1.0f), 0);
    // NaN fails every comparison, so an ordinary clamp could let it through to the integer
    // conversion, where the result is undefined. It has to become step 0.
    EXPECT_EQ(EncodeU15(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0);
    EXPECT_EQ(EncodeU15(-1.0f, -1.0f, 1.0f), 0);
    EXPECT_EQ(DecodeU15(0x8000 | 32767, -1.0f, 1.0f), 1.0f);  // the top bit is not part of the step
    EXPECT_EQ(EncodeU8(5.0f, -2.0f, 2.0f), 255);
    EXPECT_EQ(EncodeU8(-3.0f, -2.0f, 2.0f), 0);
    // The one-byte form truncates in the same way: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(EncodeU8(0.5f, 0.0f, 1.0f), 127);
    EXPECT_EQ(DecodeU8(255, -4.0f, 1.0f), 1.0f);
}

// Encoding truncates, so a decoded value that lands a hair below its exact step would come back
// one lower, step 100 as 99 for example. Every step of each range listed is tried, because whether
// this happens depends on how the range's floats round.
TEST(ReplayFieldTest, EveryDecodedStepEncodesToItselfAgain)
{
    // So that a replay read and written again keeps its bytes.
    const float ranges[][2] = {{-1, 1}, {0, 1}, {-1000, 1000}, {-1000, 20000}, {0, 1000}, {-100, 2000}, {0, 100},
                               {0, kRecordedWheelAngleRange}, {-300, 300}, {-10, 10}, {-3.1415927f, 3.1415927f},
                               {0, 10000}, {-1000, 10000}};
    for (const auto& r : ranges) {
        // Mismatches are counted and reported once per range: 13 ranges of 32768 steps are over
        // 400000 round trips, and one bad range could otherwise print thousands of failures.
        int mismatches = 0;
        for (int q = 0; q <= 32767; ++q)
            mismatches += EncodeU15(DecodeU15(std::uint16_t(q), r[0], r[1]), r[0], r[1]) != q;
        EXPECT_EQ(mismatches, 0) << r[0] << ".." << r[1];
    }
    const float ranges8[][2] = {{-2, 2}, {-4, 1}, {0, 2}, {-3.1415927f, 3.1415927f}, {0, 1}};
    for (const auto& r : ranges8) {
        for (int q = 0; q <= 255; ++q)
            EXPECT_EQ(EncodeU8(DecodeU8(std::uint8_t(q), r[0], r[1]), r[0], r[1]), q) << r[0] << ".." << r[1];
    }
}

TEST(ReplayFieldTest, OptionNamesMapBothWays)
{
    // Each name goes through both lookups, so a row holds 0 in the column of the option it does
    // not belong to. The rows "a", "AB" and "caps" show that case matters and that neither a
    // longer name nor a mere beginning of one matches; the empty name and null give 0 too.
    struct Case {
        const char* name;
        int clamp;
        int shape;
    } cases[] = {{"A", 1, 0},   {"B", 2, 0},    {"F", 6, 0},       {"G", 0, 0},     {"a", 0, 0}, {"AB", 0, 0},
                 {"box", 0, 1}, {"mesh", 0, 2}, {"capsule", 0, 3}, {"caps", 0, 0}, {"", 0, 0},  {nullptr, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClampMethodFromName(c.name), c.clamp) << (c.name ? c.name : "null");
        EXPECT_EQ(CollisionShapeFromName(c.name), c.shape) << (c.name ? c.name : "null");
    }
    EXPECT_STREQ(ClampMethodName(1), "A");
    EXPECT_STREQ(ClampMethodName(6), "F");
    // 0 is what the lookups return for a name they do not know, so it has no name of its own; 7
    // and -1 lie just outside the known numbers.
    EXPECT_STREQ(ClampMethodName(0), "unknown");
    EXPECT_STREQ(ClampMethodName(7), "unknown");
    EXPECT_STREQ(CollisionShapeName(3), "capsule");
    EXPECT_STREQ(CollisionShapeName(-1), "unknown");
}

// The sizes stand in chunk order: info, user, frame, car, wheel. The byte offsets used elsewhere
// in these tests rest on them: a version-5 car takes 91 bytes and four wheels of 11, together 135.
TEST(ReplayFieldTest, BuiltInLayoutsHaveTheirChunkSizes)
{
    struct Case {
        int version;
        std::uint32_t sizes[kChunkKindCount];
    } cases[] = {{3, {21, 72, 4, 48, 20}}, {4, {76, 176, 20, 48, 20}}, {5, {20, 1285, 4, 91, 11}}};
    for (const Case& c : cases) {
        const ReplayLayouts* layouts = BuiltInReplayLayouts(c.version);
        // Must stop the test on null, because the loop dereferences the pointer.
        ASSERT_NE(layouts, nullptr);
        for (int kind = 0; kind < kChunkKindCount; ++kind)
            EXPECT_EQ((*layouts)[kind].byteSize, c.sizes[kind]) << "version " << c.version << " chunk " << kind;
    }
    // Version 6 has no built-in layouts, so a version-6 file has to be written with layouts handed
    // to the writer, as the version-six test below does.
    EXPECT_EQ(BuiltInReplayLayouts(6), nullptr);
}

// --- Writing and reading back ------------------------------------------------------------------

std::vector<std::uint8_t> GoldenContent()
{
    // Slots 0 and 3 leave a gap, so the slot mask (0x09) cannot be mistaken for a count of users
    // or for consecutive slots.
    std::vector<ReplayUser> users = {FixtureUser(0, 101, "Ana"), FixtureUser(3, 101, "Bo")};
    std::vector<ReplayFrame> frames = FixtureFrames(3, {0, 3});
    frames[1].mask = 1u;  // the car of slot 3 is missing from the second frame
    // The mask and the list of cars have to change together. The writer puts out every car in the
    // list whatever the mask says, and the reader would take a surplus car's bytes for the next
    // frame.
    frames[1].cars.pop_back();
    // Full throttle is stored as the largest step, which the golden test looks up by its offset in
    // the third frame.
    frames[2].cars[0].throttle = 1.0f;
    return WriteReplayBytes(FixtureInfo(2), users, frames);
}

// Any change to the writer, the built-in version-5 layouts or the fixture values shows up here as
// a differing byte. The checks by offset after it pin the format itself, apart from what the
// writer happens to produce.
TEST(ReplayWriteTest, VersionFiveGoldenEqualsTheWritersBytes)
{
    const std::vector<std::uint8_t> written = GoldenContent();
    // With the variable set, the golden file is first rewritten from the current writer, so the
    // comparison then holds by itself and only the checks by offset still test the format. The
    // temporary stream is closed at the end of the statement, before the file is read back.
    if (std::getenv("GAME_WRITE_GOLDEN"))
        std::ofstream(kGoldenPath, std::ios::binary).write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    const std::vector<std::uint8_t> golden = ReadFileBytes(kGoldenPath);
    ASSERT_FALSE(golden.empty()) << kGoldenPath;
    EXPECT_EQ(written.size(), golden.size());
    // The form with four iterators stops at the end of the shorter range. A golden file that
    // merely goes on longer is not seen here but by the size check above.
    const auto differ = std::mismatch(written.begin(), written.end(), golden.begin(), golden.end());
    EXPECT_TRUE(differ.first == written.end()) << "first difference at byte " << (differ.first - written.begin());

    // The format as it stands in the file.
    ASSERT_GE(golden.size(), kV5UsersOffset + 2 * 1285 + 4);
    // The 20 bytes are the 19 characters of the literal and its closing zero; the version follows
    // directly at byte 20.
    EXPECT_EQ(std::memcmp(golden.data(), "RAViru replay file\x1A", 20), 0);
    EXPECT_EQ(golden[20], 5);
    EXPECT_EQ(golden[24], 13);                           // fields of the info chunk
    EXPECT_EQ(golden[kV5InfoOffset], 100);               // interval
    EXPECT_EQ(golden[kV5InfoOffset + 8], 2);             // userCount
    EXPECT_EQ(golden[kV5UsersOffset], 'A');              // the first user's name
    EXPECT_EQ(golden[kV5UsersOffset + 34], 0);           // slot
    EXPECT_EQ(golden[kV5UsersOffset + 1285 + 34], 3);
    // Two users of 1285 bytes after byte 322 put the first frame at byte 2892.
    const std::size_t frames = kV5UsersOffset + 2 * 1285;
    EXPECT_EQ(golden[frames], 0x09);                     // slots 0 and 3
    // A frame is a four-byte mask and 135 bytes for each car present, so the first frame with two
    // cars takes 274 bytes and the second starts at byte 3166.
    const std::size_t secondFrame = frames + 4 + 2 * (91 + 4 * 11);
    EXPECT_EQ(golden[secondFrame], 0x01);
    // The second frame holds one car only, which puts the first car of the third frame at 3166 + 4
    // + 135 + 4 = 3309. Its throttle comes after the 12 bytes of position and eight two-byte
    // values, low byte first.
    const std::size_t thirdCar = secondFrame + 4 + (91 + 4 * 11) + 4;
    EXPECT_EQ(golden[thirdCar + 12 + 2 * 8], 0xFF);      // throttle 1.0 as 32767
    EXPECT_EQ(golden[thirdCar + 12 + 2 * 8 + 1], 0x7F);
    EXPECT_EQ(golden.size(), secondFrame + 4 + (91 + 4 * 11) + 4 + 2 * (91 + 4 * 11));
}

// This holds only if every stored value decodes to one that encodes to the same step, and if
// FramesOf turns the states back into the same masks.
TEST(ReplayWriteTest, ReadAndWrittenAgainKeepsEveryByte)
{
    // The golden content covers a car missing from a frame; the second replay covers three cars
    // over 60 frames, with many more values of each field.
    for (const std::vector<std::uint8_t>& first :
         {GoldenContent(), WriteReplayBytes(FixtureInfo(3), Users({0, 1, 5}), FixtureFrames(60, {0, 1, 5}))}) {
        ReplayData replay;
        ASSERT_TRUE(ReadBytes(replay, first));
        // FramesOf leaves out states marked absent. Were they kept, the missing car would be
        // written as a real one and its mask bit set.
        const std::vector<std::uint8_t> second = WriteReplayBytes(replay.info, replay.users, FramesOf(replay));
        EXPECT_EQ(first, second);
    }
}

TEST(ReplayWriteTest, ReadsBackWhatWasRecorded)
{
    // The users are listed as slot 4, then slot 1, so the test can tell the two orders apart:
    // users come back in file order, states in slot order.
    std::vector<ReplayUser> users = {FixtureUser(4, 101, "Ana"), FixtureUser(1, 102, "Bo")};
    ReplayInfo info = FixtureInfo(2);
    info.dualMode = true;
    info.singleCar = false;
    // Differs from the user count on purpose, so a reader that filled one from the other would be
    // caught.
    info.carCount = 7;
    std::vector<ReplayFrame> frames = FixtureFrames(4, {1, 4});
    ReplayLayouts layouts;
    ReplayData replay;
    // The reader copies the layouts it used through this pointer, so the target has to be alive
    // whenever this ReplayData is read into.
    replay.layoutsOut = &layouts;
    ASSERT_TRUE(ReadBytes(replay, WriteReplayBytes(info, users, frames)));
    EXPECT_EQ(replay.version, 5);
    EXPECT_EQ(layouts[kChunkCar].byteSize, 91u);
    EXPECT_EQ(replay.info.interval, 100);
    EXPECT_EQ(replay.info.field67Value, 5000);
    EXPECT_EQ(replay.info.courseId, 2);
    EXPECT_EQ(replay.info.lapCount, 3);
    EXPECT_EQ(replay.info.carCount, 7);
    EXPECT_TRUE(replay.info.dualMode);
    EXPECT_TRUE(replay.info.roomFlagA);  // not carried by version 5
    EXPECT_EQ(replay.info.collisionShape, 2);
    ASSERT_EQ(replay.users.size(), 2u);
    EXPECT_EQ(replay.users[0].slot, 4);
    EXPECT_EQ(replay.users[1].carId, 102);
    EXPECT_EQ(replay.users[0].name[0], u'A');
    EXPECT_EQ(replay.users[0].parts[44], 144);
    EXPECT_EQ(replay.users[0].decals[0].extra, 0x12345678u);
    EXPECT_EQ(replay.users[0].decals[kDecalSlotCount - 1].partId, 9u);

    // States in slot order: slot 1, then slot 4.
    ASSERT_EQ(replay.states.size(), 8u);
    // States lie frame after frame with one entry per user, so frame 2 with two users starts at
    // index 4, and index 5 is its second slot, slot 4.
    const CarStateRecord& state = replay.states[2 * 2 + 1];
    const CarStateRecord original = FixtureState(2, 4);
    // The position is stored as plain floats and comes back exactly. The values compared with
    // EXPECT_NEAR are quantised and may lose up to one step, so each tolerance is the width of the
    // range over the number of steps: 2000 / 32767, about 0.06, for velocity.
    EXPECT_EQ(state.position.x, original.position.x);
    EXPECT_NEAR(state.velocity.y, original.velocity.y, 2000.0f / 32767.0f);
    EXPECT_NEAR(state.throttle, original.throttle, 1.0f / 32767.0f);
    EXPECT_NEAR(state.orientation.z, original.orientation.z, 2.0f / 32767.0f);
    EXPECT_NEAR(state.contactHeading, original.contactHeading, 2.0f * kPi / 255.0f);
    EXPECT_EQ(state.gear, original.gear);
    EXPECT_EQ(state.flags, original.flags);
    EXPECT_EQ(state.tyreStage[3], original.tyreStage[3]);
    EXPECT_EQ(state.driftPoints, original.driftPoints);
    EXPECT_EQ(state.lifespan, original.lifespan);
    EXPECT_EQ(state.wheels[2].surface, original.wheels[2].surface);
    EXPECT_NEAR(state.wheels[2].wheelAngle, original.wheels[2].wheelAngle, kRecordedWheelAngleRange / 32767.0f);
    EXPECT_EQ(state.wheels[3].flags, original.wheels[3].flags);
    EXPECT_EQ(state.wheels[3].slipRatio, 0.0f);   // not in the version-5 wheel chunk
    EXPECT_EQ(state.speed, 0.0f);                 // nor in its car chunk
}

TEST(ReplayWriteTest, WrittenFileReplacesTheOldOneOnlyWhenComplete)
{
    std::filesystem::create_directories("replays");
    std::ofstream("replays/old.qvr") << "old replay";
    const std::vector<ReplayFrame> frames = FixtureFrames(2, {0});
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite("replays/old.qvr");
    ASSERT_NE(file, nullptr);
    // Without arguments this has to write the same header as WriteReplayBytes does with its
    // defaults; the byte comparison after Close depends on it.
    file->WriteHeader();
    file->WriteInfo(FixtureInfo(1));
    file->WriteUser(FixtureUser(0, 101));
    for (const ReplayFrame& frame : frames) {
        file->WriteFrame(frame.mask);
        file->WriteCarState(frame.cars[0]);
    }
    EXPECT_TRUE(file->WrittenBytes().empty());                // streamed to the disk, not kept
    EXPECT_EQ(ReadFileBytes("replays/old.qvr").size(), 10u);  // nothing replaced before Close
    // Close takes over the caller's pointer and leaves it null, so nothing can be written to the
    // file after it has replaced the old one.
    EXPECT_TRUE(ReplayFile::Close(file));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(ReadFileBytes("replays/old.qvr"), WriteReplayBytes(FixtureInfo(1), Users({0}), frames));
    EXPECT_FALSE(FileExists("replays/old.qvr.tmp"));

    // A target that is a directory is refused at once and left as it was.
    std::filesystem::create_directories("replays/taken.qvr/inside");
    LogCapture log;
    EXPECT_EQ(ReplayFile::OpenWrite("replays/taken.qvr"), nullptr);
    EXPECT_TRUE(log.Has("SafeFile: not a regular file, refused; path=replays/taken.qvr")) << log.All();
    EXPECT_TRUE(std::filesystem::is_directory("replays/taken.qvr/inside"));
    EXPECT_FALSE(FileExists("replays/taken.qvr.tmp"));

    // One whose temporary file cannot be made (no name beside it fits in 255 bytes) is refused
    // at once, the old file kept.
    const std::string kept = "replays/" + std::string(248, 'k') + ".qvr";
    std::ofstream(kept) << "kept";
    EXPECT_EQ(ReplayFile::OpenWrite(kept.c_str()), nullptr);
    EXPECT_TRUE(log.HasPrefix("ReplayFile: cannot create replay; path=" + kept)) << log.All();
    EXPECT_EQ(ReadFileBytes(kept.c_str()).size(), 4u);

    // A replay dropped without Close is not written; a directory that does not exist is refused.
    file = ReplayFile::OpenWrite("replays/dropped.qvr");
    ASSERT_NE(file, nullptr);
    file->WriteHeader();
    // Destroying the file without Close has to remove the temporary file and must not create the
    // target, so a recording that is broken off leaves nothing behind.
    file.reset();
    EXPECT_FALSE(FileExists("replays/dropped.qvr"));
    EXPECT_FALSE(FileExists("replays/dropped.qvr.tmp"));
    EXPECT_EQ(ReplayFile::OpenWrite("missing/dir/x.qvr"), nullptr);
    EXPECT_TRUE(log.HasPrefix("ReplayFile: cannot create replay; path=missing/dir/x.qvr")) << log.All();
}

TEST(ReplayWriteTest, FilesAreFoundOnDiskOrUnderTheResourcePrefix)
{
    const std::vector<std::uint8_t> bytes = WriteReplayBytes(FixtureInfo(1), Users({2}), FixtureFrames(2, {2}));
    std::filesystem::create_directories("prefix/Data/Course");
    std::ofstream("prefix/Data/Course/ai.qvr", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream("empty.qvr");
    // From here a path that does not exist as given is also looked for under "prefix". The first
    // read below finds its file directly; the second path exists only beneath the prefix.
    CreateResourceManager("prefix");
    LogCapture log;
    ReplayData replay;
    EXPECT_TRUE(ReadReplay(replay, "prefix/Data/Course/ai.qvr"));
    EXPECT_EQ(replay.states.size(), 2u);
    EXPECT_TRUE(ReadReplay(replay, "Data/Course/ai.qvr"));  // through the resource manager
    EXPECT_EQ(replay.states.size(), 2u);
    // The same ReplayData is used again, so this also shows that reading the list drops the states
    // of the previous full read.
    EXPECT_TRUE(ReadReplayInfo(replay, "Data/Course/ai.qvr"));
    EXPECT_EQ(replay.users.size(), 1u);
    EXPECT_TRUE(replay.states.empty());

    log.Clear();
    EXPECT_FALSE(ReadReplayInfo(replay, "Data/Course/none.qvr"));
    EXPECT_TRUE(log.Lines().empty()) << log.All();  // quiet when there is no file
    EXPECT_FALSE(ReadReplay(replay, "none.qvr"));
    EXPECT_TRUE(log.Has("ReplayFile: cannot open replay; path=none.qvr")) << log.All();
    // An empty file does open, so it fails at the header and not with the message for a missing
    // file.
    EXPECT_FALSE(ReadReplay(replay, "empty.qvr"));
    EXPECT_TRUE(log.Has("Incorrect replay header")) << log.All();
    // The resource manager outlives the test unless it is destroyed, and later tests would then
    // find files under this prefix. The checks above are EXPECTs, which let the test run on to
    // this line after a failure.
    DestroyResourceManager();
}

// --- Other versions ------------------------------------------------------------------------------

TEST(ReplayVersionTest, VersionThreeKeepsTheFirstNameCharacterAnd31Parts)
{
    const std::vector<ReplayFrame> frames = FixtureFrames(3, {0, 2});
    ReplayData replay;
    ASSERT_TRUE(ReadBytes(replay, WriteReplayBytes(FixtureInfo(2), {FixtureUser(0, 101, "Ana"), FixtureUser(2, 103, "Bo")},
                                                   frames, 3)));
    EXPECT_EQ(replay.version, 3);
    EXPECT_EQ(replay.info.interval, 100);
    EXPECT_EQ(replay.info.courseId, 2);
    EXPECT_EQ(replay.info.lapCount, 0);  // not in version 3
    EXPECT_TRUE(replay.info.roomFlagA);
    ASSERT_EQ(replay.users.size(), 2u);
    EXPECT_EQ(replay.users[0].name[0], u'A');
    // Version 3 stores a single character of the name, so "Ana" reads back as "A" and the rest has
    // to be zero.
    EXPECT_EQ(replay.users[0].name[1], 0);
    EXPECT_EQ(replay.users[1].carId, 103);
    // Part i of the fixture is 100 + i, so the last of the 31 stored parts is 130, and the next
    // one, which the file does not carry, reads as 0.
    EXPECT_EQ(replay.users[1].parts[30], 130);
    EXPECT_EQ(replay.users[1].parts[31], 0);
    EXPECT_EQ(replay.users[1].decals[0].partId, 0u);
    ASSERT_EQ(replay.states.size(), 6u);
    const CarStateRecord& state = replay.states[5];
    const CarStateRecord original = FixtureState(2, 2);
    EXPECT_EQ(state.position.y, original.position.y);
    EXPECT_EQ(state.gear, original.gear);
    EXPECT_NEAR(state.speed, original.speed, 1000.0f / 32767.0f);  // carried by the old car chunk
    EXPECT_NEAR(state.wheels[1].slipRatio, original.wheels[1].slipRatio, 20.0f / 32767.0f);
    EXPECT_EQ(state.fuel, 0.0f);  // not in it
}

TEST(ReplayVersionTest, VersionFourKeeps45Of64Parts)
{
    std::vector<std::uint8_t> bytes =
        WriteReplayBytes(FixtureInfo(1), {FixtureUser(1, 101, "Ana")}, FixtureFrames(3, {1}), 4);
    // Read before the bytes are changed, as the reference for the states at the end.
    const std::vector<CarStateRecord> clean = StatesOf(bytes);
    // Part ids 45..63 of the one user: header 24, info 76, name 34, slot, pad, car id.
    const std::size_t parts = 24 + 76 + 34 + 1 + 1 + 4;
    // Each part id takes two bytes. The surplus ids get a conspicuous value, so one that slipped
    // into the kept parts or shifted a later field would be noticed.
    for (int i = 45; i < 64; ++i) {
        bytes[parts + 2 * std::size_t(i)] = 0xEE;
        bytes[parts + 2 * std::size_t(i) + 1] = 0x0E;
    }
    ReplayData replay;
    ASSERT_TRUE(ReadBytes(replay, bytes));
    EXPECT_EQ(replay.version, 4);
    ASSERT_EQ(replay.users.size(), 1u);
    EXPECT_EQ(replay.users[0].parts[0], 100);
    EXPECT_EQ(replay.users[0].parts[44], 144);
    EXPECT_EQ(replay.users[0].name[2], u'a');
    EXPECT_EQ(replay.info.lapCount, 3);
    // Equal states show that the surplus ids were stepped over at their full width; otherwise
    // every frame after the user would be read from the wrong place.
    ExpectSameStates(replay.states, clean);
}

TEST(ReplayVersionTest, VersionSixWithReorderedPaddedFieldsReadsLikeVersionFive)
{
    const std::vector<ReplayUser> users = Users({0, 6});
    ReplayData five;
    ASSERT_TRUE(ReadBytes(five, WriteReplayBytes(FixtureInfo(2), users, FixtureFrames(30, {0, 6}))));

    ReplayLayouts layouts = *BuiltInReplayLayouts(5);
    // Reverses the car and wheel fields and adds padding near the front and at the end, so the
    // reader can only succeed by following the layouts in the file and not an assumed order.
    for (int kind : {kChunkCar, kChunkWheel}) {
        std::vector<std::uint32_t> fields(layouts[kind].fields.rbegin(), layouts[kind].fields.rend());
        fields.insert(fields.begin() + 2, ReplayFieldDescriptor(1, 3));
        fields.push_back(ReplayFieldDescriptor(0));
        layouts[kind].fields = fields;
    }
    // Padding in front of the mask makes sure that the mask is found by its field and not taken
    // from the start of the frame chunk.
    layouts[kChunkFrame].fields.insert(layouts[kChunkFrame].fields.begin(), ReplayFieldDescriptor(2));
    // Written from the decoded states of the version-5 replay, not from the fixtures. Those values
    // already lie on their steps, so storing them again loses nothing and the states can be
    // compared byte for byte.
    const std::vector<std::uint8_t> bytes = WriteReplayBytes(five.info, five.users, FramesOf(five), 6, &layouts);
    ReplayLayouts read;
    ReplayData six;
    six.layoutsOut = &read;
    ASSERT_TRUE(ReadBytes(six, bytes));
    EXPECT_EQ(six.version, 6);
    // The padding adds three two-byte values and a single byte, 7 bytes in all, to the 91 of the
    // car chunk.
    EXPECT_EQ(read[kChunkCar].byteSize, 91u + 6 + 1);
    EXPECT_EQ(read[kChunkWheel].fields, layouts[kChunkWheel].fields);
    ExpectSameStates(six.states, five.states);
}

// --- Refusals ----------------------------------------------------------------------------------------

struct Refusal {
    const char* what;
    // Builds the damaged file when its row is run. The writer does not refuse bad values, which is
    // what allows these files to be made with it.
    std::function<std::vector<std::uint8_t>()> make;
    std::string line;         // the log line (a prefix when it ends in "(")
    bool infoRefuses;         // ReadReplayInfo refuses the file as well
};

// The header and the data both follow the changed layouts, so the file is wrong only in the one
// respect that the change introduces.
std::vector<std::uint8_t> WithLayouts(const std::function<void(ReplayLayouts&)>& change)
{
    ReplayLayouts layouts = *BuiltInReplayLayouts(5);
    change(layouts);
    return WriteReplayBytes(FixtureInfo(1), Users({0}), FixtureFrames(2, {0}), 5, &layouts);
}

std::vector<std::uint8_t> WithInfo(const std::function<void(ReplayInfo&)>& change, std::vector<ReplayUser> users = Users({0}))
{
    // The user count is set before the change runs, so a change can make it disagree with the
    // number of users actually written.
    ReplayInfo info = FixtureInfo(int(users.size()));
    change(info);
    return WriteReplayBytes(info, users, FixtureFrames(2, {0}));
}

std::vector<std::uint8_t> WithState(const std::function<void(CarStateRecord&)>& change)
{
    // Only the middle one of three frames is changed, so a test can also look at the good states
    // before and after it.
    std::vector<ReplayFrame> frames = FixtureFrames(3, {0});
    change(frames[1].cars[0]);
    return WriteReplayBytes(FixtureInfo(1), Users({0}), frames);
}

TEST(ReplayRefusalTest, EachRefusalLogsAndLeavesNothing)
{
    // The last column is false where reading the list alone still succeeds: for a slot taken
    // twice, where the first user is kept, and for faults in the frames, which that read does not
    // get to. The limits are tight: 32 users are refused while another test reads 31, and an
    // interval of 3 is refused while 5 is accepted.
    const Refusal refusals[] = {
        {"bad header",
         [] {
             std::vector<std::uint8_t> b = WriteReplayBytes(FixtureInfo(1), Users({0}), FixtureFrames(1, {0}));
             b[3] = 'x';
             return b;
         },
         "Incorrect replay header", true},
        {"version 7", [] { return WriteReplayBytes(FixtureInfo(1), Users({0}), FixtureFrames(1, {0}), 7); },
         "Unsupported replay version 7", true},
        {"256 fields", [] { return WithLayouts([](ReplayLayouts& l) { l[kChunkInfo].fields.resize(256, 0); }); },
         "Bad number of fields in chunk '0'", true},
        {"field 120",
         [] { return WithLayouts([](ReplayLayouts& l) { l[kChunkCar].fields.push_back(ReplayFieldDescriptor(120)); }); },
         "Unrecognized field '120' in chunk '3'", true},
        {"repeat 1025",
         [] { return WithLayouts([](ReplayLayouts& l) { l[kChunkUser].fields[3] = ReplayFieldDescriptor(13, 1025); }); },
         "Bad field count '1025' for field '13' in chunk '1'", true},
        {"field of another chunk",
         [] { return WithLayouts([](ReplayLayouts& l) { l[kChunkInfo].fields.push_back(ReplayFieldDescriptor(15)); }); },
         "Bad field type '15' in chunk '0'", true},
        {"no users", [] { return WithInfo([](ReplayInfo& i) { i.userCount = 0; }); }, "Bad number of users 0", true},
        {"32 users", [] { return WithInfo([](ReplayInfo& i) { i.userCount = 32; }); }, "Bad number of users 32", true},
        {"slot 32", [] { return WithInfo([](ReplayInfo&) {}, Users({32})); }, "Bad slot number 32", true},
        {"car id -1", [] { return WithInfo([](ReplayInfo&) {}, {FixtureUser(0, -1)}); }, "Bad car id -1", true},
        {"slot taken twice", [] { return WithInfo([](ReplayInfo&) {}, Users({0, 0})); }, "Slot already taken 0", false},
        {"velocity 250", [] { return WithState([](CarStateRecord& s) { s.velocity = Vector3{250.0f, 0, 0}; }); },
         "Car velocity out of range, (", false},
        {"NaN position",
         [] { return WithState([](CarStateRecord& s) { s.position.y = std::numeric_limits<float>::quiet_NaN(); }); },
         "Non-finite car position.", false},
        {"interval 0", [] { return WithInfo([](ReplayInfo& i) { i.interval = 0; }); },
         "ReplayFile: bad interval; interval=0", true},
        {"interval 3", [] { return WithInfo([](ReplayInfo& i) { i.interval = 3; }); },
         "ReplayFile: bad interval; interval=3", true},
        {"interval 2^31-1", [] { return WithInfo([](ReplayInfo& i) { i.interval = 2147483647; }); },
         "ReplayFile: bad interval; interval=2147483647", true},
        {"end after the users",
         [] { return WriteReplayBytes(FixtureInfo(2), Users({0, 1}), {}); }, "Unexpected end-of-file", true},
        {"frame without a mask",
         [] { return WithLayouts([](ReplayLayouts& l) { l[kChunkFrame].fields = {ReplayFieldDescriptor(2)}; }); },
         "ReplayFile: frame chunk without a slot mask", false},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const std::vector<std::uint8_t> bytes = r.make();
        // Starts after the file has been made, so only lines logged by the reader are captured.
        LogCapture log;
        ReplayData replay;
        // Filled beforehand, so the checks for emptiness show that a refusal clears old content
        // and not merely that nothing was added.
        replay.info.userCount = 9;
        replay.users.push_back(FixtureUser(0, 1));
        replay.states.push_back(FixtureState(0, 0));
        EXPECT_FALSE(ReadBytes(replay, bytes));
        const bool logged = r.line.back() == '(' ? log.HasPrefix(r.line) : log.Has(r.line);
        EXPECT_TRUE(logged) << log.All();
        EXPECT_TRUE(IsZeroInfo(replay.info));
        EXPECT_TRUE(replay.users.empty());
        EXPECT_TRUE(replay.states.empty());

        // The second read needs a clean start: without this the line logged by the full read would
        // satisfy the check, and the users, emptied by the first refusal, would prove nothing.
        log.Clear();
        replay.users.push_back(FixtureUser(0, 1));
        EXPECT_EQ(ReadInfoBytes(replay, bytes), !r.infoRefuses);
        if (r.infoRefuses) {
            EXPECT_TRUE(r.line.back() == '(' ? log.HasPrefix(r.line) : log.Has(r.line)) << log.All();
            EXPECT_TRUE(IsZeroInfo(replay.info));
            EXPECT_TRUE(replay.users.empty());
        }
    }
}

// The list stops at the first bad user, so of slots 0, 33 and 2 only slot 0 is kept; slot 2 is
// dropped although it is valid. The user count is lowered from 3 to 1 to match. In the table above
// a bad first user leaves nobody, and there the list is refused too.
TEST(ReplayRefusalTest, ListReadingKeepsTheUsersBeforeABadOne)
{
    const std::vector<std::uint8_t> bytes = WithInfo([](ReplayInfo&) {}, Users({0, 33, 2}));
    LogCapture log;
    ReplayData replay;
    EXPECT_TRUE(ReadInfoBytes(replay, bytes));
    EXPECT_TRUE(log.Has("Bad slot number 33")) << log.All();
    EXPECT_EQ(replay.info.userCount, 1);
    ASSERT_EQ(replay.users.size(), 1u);
    EXPECT_EQ(replay.users[0].slot, 0);
    EXPECT_EQ(replay.info.interval, 100);
    EXPECT_TRUE(replay.states.empty());

    // The whole file is refused for the same user; the slot taken twice keeps the first user.
    EXPECT_FALSE(ReadBytes(replay, bytes));
    EXPECT_TRUE(ReadInfoBytes(replay, WithInfo([](ReplayInfo&) {}, Users({4, 4}))));
    EXPECT_EQ(replay.info.userCount, 1);
    EXPECT_TRUE(log.Has("Slot already taken 4")) << log.All();
}

// --- Corrections and frames ------------------------------------------------------------------------

TEST(ReplayReadTest, OutOfRangeGearAndEngineSpeedAreCorrected)
{
    LogCapture log;
    ReplayData replay;
    // A bad gear does not refuse the replay, unlike a bad velocity or position: the state is kept
    // with gear 1 and the reader logs the value it found.
    ASSERT_TRUE(ReadBytes(replay, WithState([](CarStateRecord& s) { s.gear = 12; })));
    EXPECT_TRUE(log.Has("Invalid gear in replay file. gear=12")) << log.All();
    ASSERT_EQ(replay.states.size(), 3u);
    EXPECT_EQ(replay.states[1].gear, 1);

    // Version 4 records the engine speed over a wider range than the reader accepts.
    std::vector<ReplayFrame> frames = FixtureFrames(2, {0});
    frames[0].cars[0].engineSpeed = 2500.0f;
    ASSERT_TRUE(ReadBytes(replay, WriteReplayBytes(FixtureInfo(1), Users({0}), frames, 4)));
    // Only the beginning is compared, because 2500 is truncated to its step when written and comes
    // back as 2499 and a fraction.
    EXPECT_TRUE(log.HasPrefix("Engine velocity out of range, 2499.")) << log.All();
    EXPECT_EQ(replay.states[0].engineSpeed, 0.0f);
    EXPECT_NEAR(replay.states[1].engineSpeed, frames[1].cars[0].engineSpeed, 1.0f);
}

// These three fields are stored as raw floats, so NaN and infinity survive the writing; quantised
// fields cannot hold them. Each value sits in a different frame and field, which shows that the
// reader logs once per file and not once per value.
TEST(ReplayReadTest, RawFloatsThatAreNotFiniteReadAsZeroWithOneLine)
{
    std::vector<ReplayFrame> frames = FixtureFrames(3, {0});
    frames[0].cars[0].lifespan = std::numeric_limits<float>::quiet_NaN();
    frames[1].cars[0].driftPoints = std::numeric_limits<float>::infinity();
    frames[2].cars[0].bankedDriftPoints = -std::numeric_limits<float>::infinity();
    LogCapture log;
    ReplayData replay;
    ASSERT_TRUE(ReadBytes(replay, WriteReplayBytes(FixtureInfo(1), Users({0}), frames)));
    EXPECT_EQ(replay.states[0].lifespan, 0.0f);
    EXPECT_EQ(replay.states[1].driftPoints, 0.0f);
    EXPECT_EQ(replay.states[2].bankedDriftPoints, 0.0f);
    // The same fields in the other frames keep their values, so only the bad number is replaced
    // and not the whole state or field.
    EXPECT_EQ(replay.states[2].driftPoints, 2.0f);
    EXPECT_EQ(replay.states[1].lifespan, 800.0f);
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_TRUE(log.Has("ReplayFile: values that are not finite read as 0; field=92")) << log.All();
}

TEST(ReplayReadTest, AbsentCarsAndCarsWithoutADriver)
{
    std::vector<ReplayFrame> frames = FixtureFrames(3, {0, 2});
    // Frame 1 lacks slot 2; frame 2 carries slot 1, which nobody drives, between 0 and 2.
    frames[1].mask = 1u;
    frames[1].cars.pop_back();
    frames[2].mask |= 1u << 1;
    // Cars are matched to the mask bits from the lowest slot up, so the extra car has to go
    // between slots 0 and 2; appended at the end it would be read as slot 2.
    frames[2].cars.insert(frames[2].cars.begin() + 1, FixtureState(2, 1));
    ReplayData replay;
    // The users are given in the order 2, 0, while the states are still expected in slot order.
    ASSERT_TRUE(ReadBytes(replay, WriteReplayBytes(FixtureInfo(2), Users({2, 0}), frames)));
    ASSERT_EQ(replay.states.size(), 6u);

    CarStateRecord absent;
    absent.Clear();
    // An absent car is a cleared record with this one flag. Comparing all its bytes also shows
    // that nothing from the previous frame or from the rebuilt acceleration gets into it.
    absent.flags = 0x8000;
    EXPECT_EQ(std::memcmp(&replay.states[3], &absent, sizeof absent), 0);
    EXPECT_EQ(replay.states[4].position.x, frames[2].cars[0].position.x);  // slot 0
    // The bytes of the car without a driver have to be consumed even though it gets no state. The
    // positions tell the cars apart: x is about 0.02 for slot 0, 4.02 for slot 1 and 8.02 for slot
    // 2.
    EXPECT_EQ(replay.states[5].position.x, frames[2].cars[2].position.x);  // slot 2, after the skipped car
    EXPECT_EQ(replay.states[5].gear, frames[2].cars[2].gear);
    EXPECT_EQ(replay.states[5].flags, frames[2].cars[2].flags);
}

TEST(ReplayReadTest, AFileEndingInsideAFrameDropsThatFrame)
{
    const std::vector<std::uint8_t> whole = WriteReplayBytes(FixtureInfo(2), Users({0, 1}), FixtureFrames(3, {0, 1}));
    const std::size_t frameSize = 4 + 2 * (91 + 4 * 11);
    const std::size_t lastFrame = whole.size() - frameSize;
    // The cuts fall in the last car's wheels (twice), early in the second car, inside the mask,
    // and exactly between two frames. In each case the two whole frames before remain, 2 * 2 = 4
    // states, and the read counts as a success.
    for (std::size_t cut : {whole.size() - 1, whole.size() - 20, lastFrame + 4 + 91 + 44 + 10, lastFrame + 2, lastFrame}) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        ReplayData replay;
        ASSERT_TRUE(ReadBytes(replay, bytes));
        EXPECT_EQ(replay.states.size(), 4u);
    }
}

TEST(ReplayReadTest, StatesBeyondTheLimitAreRefusedBeforeAnyIsMade)
{
    // 31 small users and frames of a bare mask: every frame holds 31 states in 4 bytes.
    ReplayLayouts layouts = *BuiltInReplayLayouts(5);
    // Two fields per user are enough here and keep the file small, so its size gives no hint of
    // how many states it would expand to.
    layouts[kChunkUser].fields = {ReplayFieldDescriptor(11), ReplayFieldDescriptor(12)};
    std::vector<ReplayUser> users;
    for (int slot = 0; slot < 31; ++slot)
        users.push_back(FixtureUser(slot, 1));
    // The first frame count over the limit: 33825 frames of 31 cars make 1048575 states, one below
    // 1048576, and one frame more makes 1048606.
    const int frameCount = int(kMaxReplayStates / 31) + 1;
    const std::vector<std::uint8_t> bytes = WriteReplayBytes(FixtureInfo(31), users, std::vector<ReplayFrame>(std::size_t(frameCount)), 5, &layouts);
    LogCapture log;
    ReplayData replay;
    EXPECT_FALSE(ReadBytes(replay, bytes));
    EXPECT_TRUE(log.Has("ReplayFile: too many states; limit=1048576")) << log.All();
    // This ReplayData has never held states, so a capacity of 0 proves that the count was checked
    // before any memory was reserved.
    EXPECT_EQ(replay.states.capacity(), 0u);

    // A few such frames are read whole, every car absent, in exactly the room they need.
    const std::vector<std::uint8_t> few = WriteReplayBytes(FixtureInfo(31), users, std::vector<ReplayFrame>(10), 5, &layouts);
    ASSERT_TRUE(ReadBytes(replay, few));
    EXPECT_EQ(replay.states.size(), 310u);
    // The capacity equals the size, so the reader counts the frames first and reserves once,
    // without the spare room a growing vector would leave.
    EXPECT_EQ(replay.states.capacity(), 310u);
    EXPECT_EQ(replay.states.back().flags, kRecordAbsent);
}

TEST(ReplayReadTest, AccelerationIsRebuiltFromFilterStepsOverTheInterval)
{
    // These intervals give 20, 50 and a single filter step per frame; 5 is the edge case, where
    // only the start of each stretch is fed.
    for (int interval : {100, 250, 5}) {
        SCOPED_TRACE(interval);
        std::vector<ReplayFrame> frames = FixtureFrames(4, {3});
        // The change in speed between the first two frames gives the filter something to measure,
        // and the reset in the third frame makes it start afresh partway through.
        frames[0].cars[0].velocity = Vector3{0.0f, 10.0f, 0.0f};
        frames[1].cars[0].velocity = Vector3{3.0f, 20.0f, 0.0f};
        frames[2].cars[0].flags |= kEventReset;
        ReplayData replay;
        ASSERT_TRUE(ReadBytes(replay, WriteReplayBytes(FixtureInfo(1, interval), Users({3}), frames)));
        ASSERT_EQ(replay.states.size(), 4u);

        // The filter as the controller feeds it, every 5 ms between the recorded frames.
        SpeedFilter filter;
        Vector3 velocity;
        Quaternion orientation = Quaternion::Identity();
        int updates = 0;
        for (const CarStateRecord& state : replay.states) {
            // A reset starts from the state's own velocity and orientation, so nothing is blended
            // across the jump and the filter sees no false burst of acceleration. It has to come
            // before the updates of this frame.
            if (state.flags & kEventReset) {
                velocity = state.velocity;
                orientation = state.orientation;
                filter.Reset();
            }
            for (int t = 0; t < interval; t += 5, ++updates) {
                // Runs from 0 up to one step short of 1, for an interval of 100 from 0 to 0.95.
                // The recorded state itself is therefore fed only as the first step of the next
                // frame.
                const float f = float(t) / float(interval);
                const Vector3 v = velocity + (state.velocity - velocity) * f;
                const Quaternion q = Quaternion::Slerp(orientation, state.orientation, f);
                // The filter takes the speed along the car's own forward axis, +y turned into the
                // world, so sideways sliding does not count as acceleration.
                filter.Update(5, Vector3::Dot(v, q.RotateVector(Vector3{0, 1, 0})));
            }
            velocity = state.velocity;
            orientation = state.orientation;
            // Compared exactly, so the reader has to blend and feed the filter with the same float
            // operations in the same order as this loop.
            EXPECT_EQ(state.accel, filter.GetRate());
        }
        EXPECT_EQ(updates, 4 * interval / 5);
        // Guards against a comparison that passes only because both sides are zero.
        EXPECT_NE(replay.states[1].accel, 0.0f);
    }
}

}  // namespace
