/*
 * Tests the pack store from end to end: path and name rules, the RC4 cipher, block allocation
 * inside pack files, and reading, writing and refusing catalogues. The Pack* functions act on one
 * shared packer, which PackCreate sets up and PackShutdown ends, so a test creates it before
 * adding or opening entries. Layout checks go another way: after PackFlush, a separate Packer
 * loads the catalogue from the same directory and shows what reached the disk. The expected
 * offsets follow from a block size of 10240 bytes.
 */
#include "core/Pack.h"
#include "core/PackCatalogue.h"
#include "core/Packer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// Makes repeatable test data in which both the seed and the position matter. Since 131 is odd, i *
// 131 runs through 256 different low bytes and then repeats; the i >> 8 term shifts each later
// run, so data read from the wrong 256-byte stretch does not compare equal. With seed 1, byte 0 is
// 7 and byte 256 is 8.
Bytes Pattern(std::size_t size, unsigned seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 8)) & 0xff);
    return bytes;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, not an error.
Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is closed when it goes out of scope, so the bytes
// can be read by the packer as soon as this returns.
void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh pack directory per test, a packer on it, and the log lines of the test.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the name must be a writable array and
        // not a pointer to a literal.
        char name[] = "packXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        // mkdtemp made the directory relative to the working directory; the absolute form stays
        // valid whatever the working directory is later.
        dir = fs::absolute(name);
    }

    void TearDown() override
    {
        // The shared packer outlives a test body, so it is shut down here, before its directory is
        // deleted, and the next test starts without one. Tests that have already shut it down, or
        // never created it, pass through here too.
        PackShutdown(false);
        fs::remove_all(dir);
    }

    // Settings for a packer on this test's directory, with the other fields left at their
    // defaults. Shared packer and probes must use equal settings, the key above all, or a probe
    // cannot read the catalogue.
    PackerSettings Settings() const
    {
        PackerSettings settings;
        settings.packDirectory = dir.string();
        return settings;
    }

    // Adds bytes through a disk file, as the resource tools do.
    bool Add(const std::string& entry, const Bytes& bytes)
    {
        // The same source file is overwritten by each call, so the packer must have taken the
        // bytes by the time PackAddFile returns. It lies beside the packs but is not one of them.
        fs::path source = dir / "source.bin";
        WriteFile(source, bytes);
        return PackAddFile(entry.c_str(), source.c_str());
    }

    // Copies the entry's bytes out before closing the handle, so the result does not depend on the
    // handle's lifetime. A refused or missing entry gives an empty vector; tests that care about
    // the refusal itself call PackOpenEntry and compare with nullptr.
    Bytes Open(const std::string& entry)
    {
        PackEntryHandle* handle = PackOpenEntry(entry.c_str());
        if (!handle)
            return {};
        Bytes bytes(handle->data, handle->data + handle->size);
        PackCloseEntry(handle);
        return bytes;
    }

    // Reads the record from disk through a separate packer, so PackFlush must have run since the
    // entry was added. The check on Load is an EXPECT because ASSERT cannot be used in a function
    // that returns a value; an unknown name makes at() throw, which fails the test.
    PackEntryRecord Record(const std::string& entry) const
    {
        Packer probe(Settings());
        EXPECT_TRUE(probe.Load());
        return probe.Catalogue().entries.at(entry);
    }

    fs::path dir;
    LogCapture log;
};

// Entries are grouped by the first directory under "Resource/", except that Course also uses the
// second: Course/Track1/deep/b.tex goes to Course.Track1.rzf. A file directly under the prefix
// gets a pack of its own, where ".g" is dropped but ".txt" is kept. The prefix is case-sensitive,
// and a name without it, or with nothing after it, has no pack.
TEST(PackPathTest, PackFileOfEachEntryName)
{
    struct Case {
        const char* entry;
        const char* pack;
    } cases[] = {
        {"Resource/Data/car.g", "Data.rzf"},
        {"Resource/Course/Track1/a.nod", "Course.Track1.rzf"},
        {"Resource/Course/Track1/deep/b.tex", "Course.Track1.rzf"},
        {"Resource/ui.g", "ui.rzf"},
        {"Resource/readme.txt", "readme.txt.rzf"},
        {"Resource/Texture/car/body.tex", "Texture.rzf"},
        {"Data/car.g", ""},
        {"Resource/", ""},
        {"resource/Data/car.g", ""},
    };
    for (const Case& c : cases) {
        char out[kPackNameSize];
        // Filling the buffer first proves that a refusal writes an empty string, instead of
        // leaving whatever was there.
        std::memset(out, 'x', sizeof out);
        // An empty expected name in the table also stands for an expected result of false.
        EXPECT_EQ(PackPathForResource(c.entry, out), c.pack[0] != 0) << c.entry;
        EXPECT_STREQ(out, c.pack) << c.entry;
    }
    char out[kPackNameSize];
    // The name after the prefix is 300 characters long, too long for the output buffer; the call
    // must refuse it and leave an empty string, not a cut-off pack name.
    std::string tooLong = "Resource/" + std::string(300, 'a');
    EXPECT_FALSE(PackPathForResource(tooLong.c_str(), out));
    EXPECT_STREQ(out, "");
}

// A ".." removes the named step before it, so "a/b/../../c" becomes "c". With no step to remove, a
// leading ".." stays in a relative path but vanishes after a root slash. A single "." and names
// that merely begin with dots, such as "..b", are kept, and backslashes become slashes.
TEST(PackPathTest, NormalizeRemovesNameDotDotSteps)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Resource/Data/x/../car.g", "Resource/Data/car.g"},
        {"a/b/../../c", "c"},
        {"x/../car.g", "car.g"},
        {"../car.g", "../car.g"},
        {"a/./b", "a/./b"},
        {"a/..b/c", "a/..b/c"},
        {"a/b/..", "a/"},
        {"/../a", "/a"},
        {"Resource\\Data\\car.g", "Resource/Data/car.g"},
        {"a", "a"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[kPackNameSize];
        EXPECT_TRUE(NormalizePath(c.in, out, sizeof out));
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // Eight bytes hold seven characters and the terminator. Unlike PackPathForResource, a result
    // that does not fit is cut to "Resourc" and still terminated, so callers must look at the
    // return value.
    char small[8];
    EXPECT_FALSE(NormalizePath("Resource/Data/car.g", small, sizeof small));
    EXPECT_STREQ(small, "Resourc");
}

// The result is never null here: a name without a dot and one that ends in a dot both give an
// empty string.
TEST(PackPathTest, ExtensionIsTheTextAfterTheLastDot)
{
    EXPECT_STREQ(GetFileExtension("Resource/Data/car.g"), "g");
    EXPECT_STREQ(GetFileExtension("a.b.tex"), "tex");
    EXPECT_STREQ(GetFileExtension("noext"), "");
    EXPECT_STREQ(GetFileExtension("trailing."), "");
}

TEST(PackCipherTest, MatchesKnownRc4Output)
{
    // RC4 with the key "Wiki" turns "pedia" into 10 21 BF 04 20.
    const unsigned char key[4] = {'W', 'i', 'k', 'i'};
    unsigned char text[] = {'p', 'e', 'd', 'i', 'a'};
    PackRc4State state;
    PackRc4Init(&state, key);
    PackRc4Crypt(text, 2, &state);  // the state carries over between calls
    PackRc4Crypt(text + 2, 3, &state);
    const unsigned char expected[] = {0x10, 0x21, 0xbf, 0x04, 0x20};
    EXPECT_EQ(0, std::memcmp(text, expected, sizeof text));

    unsigned char block[] = {'p', 'e', 'd', 'i', 'a'};
    // The block form takes the key as an integer whose lowest byte is the first key byte, so
    // "Wiki" is 0x696B6957. It starts a fresh key stream on each call, which is why it must match
    // the two-step result above.
    PackCipherBlock(block, sizeof block, 'W' | 'i' << 8 | 'k' << 16 | 'i' << 24);
    EXPECT_EQ(0, std::memcmp(block, expected, sizeof block));
}

// Each call must be harmless before PackCreate: null, false or 0 comes back, and shutting down
// with true writes no catalogue.
TEST_F(PackTest, WithoutAPackerEverythingAnswersNothing)
{
    EXPECT_EQ(PackOpenEntry("Resource/Data/car.g"), nullptr);
    EXPECT_FALSE(PackHasEntry("Resource/Data/car.g"));
    EXPECT_EQ(PackEntryTime("Resource/Data/car.g"), 0u);
    EXPECT_FALSE(PackFlush());
    EXPECT_FALSE(Add("Resource/Data/car.g", Pattern(10, 1)));
    PackShutdown(true);
    EXPECT_FALSE(fs::exists(dir / "rz.rz"));
}

// An entry of 100 bytes takes a whole block of 10240, so the second one starts at 10240 and the
// pack grows to 20480. The record's end keeps the true length, 10240 + 100 = 10340, and is
// exclusive.
TEST_F(PackTest, SmallEntriesArePaddedToWholeBlocks)
{
    ASSERT_TRUE(PackCreate(Settings()));
    ASSERT_TRUE(Add("Resource/Sound/a.snd", Pattern(100, 1)));
    EXPECT_EQ(fs::file_size(dir / "Sound.rzf"), kPackBlockSize);
    ASSERT_TRUE(Add("Resource/Sound/b.snd", Pattern(100, 2)));
    EXPECT_EQ(fs::file_size(dir / "Sound.rzf"), 2 * kPackBlockSize);
    ASSERT_TRUE(PackFlush());

    EXPECT_EQ(Record("Resource/Sound/a.snd").start, 0u);
    EXPECT_EQ(Record("Resource/Sound/b.snd").start, kPackBlockSize);
    EXPECT_EQ(Record("Resource/Sound/b.snd").end, kPackBlockSize + 100);
    Bytes pack = ReadFile(dir / "Sound.rzf");
    // A vector built from a size alone holds zeros, so this checks that the padding after the
    // first entry's 100 bytes is zero up to the block boundary.
    EXPECT_TRUE(std::equal(pack.begin() + 100, pack.begin() + kPackBlockSize, Bytes(kPackBlockSize - 100).begin()));
    EXPECT_EQ(Open("Resource/Sound/a.snd"), Pattern(100, 1));
    EXPECT_EQ(Open("Resource/Sound/b.snd"), Pattern(100, 2));
}

// Entry a needs two blocks for 20000 bytes but owns one, with b directly behind it. It therefore
// moves to the end at 20480, its old block at 0 is listed as unused, and the pack becomes four
// blocks long.
TEST_F(PackTest, ALargerEntryMovesAndItsOldBlockIsReused)
{
    ASSERT_TRUE(PackCreate(Settings()));
    ASSERT_TRUE(Add("Resource/Sound/a.snd", Pattern(100, 1)));
    ASSERT_TRUE(Add("Resource/Sound/b.snd", Pattern(100, 2)));
    ASSERT_TRUE(Add("Resource/Sound/a.snd", Pattern(20000, 3)));
    ASSERT_TRUE(PackFlush());
    {
        Packer probe(Settings());
        ASSERT_TRUE(probe.Load());
        EXPECT_EQ(probe.Catalogue().entries.at("Resource/Sound/a.snd").start, 2 * kPackBlockSize);
        ASSERT_EQ(probe.Catalogue().unused.size(), 1u);
        EXPECT_EQ(probe.Catalogue().unused[0].start, 0u);
    }
    EXPECT_EQ(fs::file_size(dir / "Sound.rzf"), 4 * kPackBlockSize);

    // An entry of exactly one block fits the hole at 0. It must use it up completely, leaving no
    // unused record and the file no longer than before.
    ASSERT_TRUE(Add("Resource/Sound/c.snd", Pattern(kPackBlockSize, 4)));
    ASSERT_TRUE(PackFlush());
    // A Packer's catalogue is what its own Load read, so a new one is needed to see the second
    // flush.
    Packer probe(Settings());
    ASSERT_TRUE(probe.Load());
    EXPECT_EQ(probe.Catalogue().entries.at("Resource/Sound/c.snd").start, 0u);
    EXPECT_TRUE(probe.Catalogue().unused.empty());
    EXPECT_EQ(fs::file_size(dir / "Sound.rzf"), 4 * kPackBlockSize);
    EXPECT_EQ(Open("Resource/Sound/a.snd"), Pattern(20000, 3));
    EXPECT_EQ(Open("Resource/Sound/b.snd"), Pattern(100, 2));
    EXPECT_EQ(Open("Resource/Sound/c.snd"), Pattern(kPackBlockSize, 4));
}

// 30720 bytes fill exactly three blocks. Rewritten with 5000 bytes, the entry keeps its start and
// needs one block, so the range from 10240 to 30720 becomes unused, a capacity of 20480.
TEST_F(PackTest, ASmallerEntryIsRewrittenInPlaceAndFreesItsTail)
{
    ASSERT_TRUE(PackCreate(Settings()));
    ASSERT_TRUE(Add("Resource/Sound/a.snd", Pattern(30720, 1)));
    ASSERT_TRUE(Add("Resource/Sound/b.snd", Pattern(10, 2)));
    ASSERT_TRUE(Add("Resource/Sound/a.snd", Pattern(5000, 3)));
    ASSERT_TRUE(PackFlush());
    Packer probe(Settings());
    ASSERT_TRUE(probe.Load());
    // This reference points into the probe's catalogue and is valid only while the probe lives.
    const PackEntryRecord& a = probe.Catalogue().entries.at("Resource/Sound/a.snd");
    EXPECT_EQ(a.start, 0u);
    EXPECT_EQ(a.end, 5000u);
    ASSERT_EQ(probe.Catalogue().unused.size(), 1u);
    EXPECT_EQ(probe.Catalogue().unused[0].start, kPackBlockSize);
    EXPECT_EQ(probe.Catalogue().unused[0].end, 30720u);
    EXPECT_EQ(probe.Catalogue().unused[0].Capacity(), 20480u);
    EXPECT_EQ(Open("Resource/Sound/a.snd"), Pattern(5000, 3));

    // The freed tail takes the next entry that fits it.
    ASSERT_TRUE(Add("Resource/Sound/c.snd", Pattern(15000, 5)));
    ASSERT_TRUE(PackFlush());
    Packer again(Settings());
    ASSERT_TRUE(again.Load());
    // 15000 bytes round up to two blocks, 20480 bytes, which is exactly the freed capacity.
    EXPECT_EQ(again.Catalogue().entries.at("Resource/Sound/c.snd").start, kPackBlockSize);
    EXPECT_EQ(Open("Resource/Sound/c.snd"), Pattern(15000, 5));
    EXPECT_EQ(Open("Resource/Sound/b.snd"), Pattern(10, 2));
}

// Both entries get the same text, so the extension alone decides: ".g" is enciphered in the pack
// and ".tex" is stored as it is. Opening an entry must give the plain text in both cases.
TEST_F(PackTest, DataFilesAreEncipheredInThePackAndReadBackEqual)
{
    ASSERT_TRUE(PackCreate(Settings()));
    const std::string text = "car\n{\n\tname \"Avante\"\n\tmass 1250\n}\n";
    Bytes plain(text.begin(), text.end());
    ASSERT_TRUE(Add("Resource/Data/car.g", plain));
    ASSERT_TRUE(Add("Resource/Data/car.tex", plain));
    EXPECT_EQ(Open("Resource/Data/car.g"), plain);
    EXPECT_EQ(Open("Resource/Data/car.tex"), plain);

    ASSERT_TRUE(PackFlush());
    Bytes pack = ReadFile(dir / "Data.rzf");
    PackEntryRecord g = Record("Resource/Data/car.g");
    PackEntryRecord tex = Record("Resource/Data/car.tex");
    Bytes storedG(pack.begin() + g.start, pack.begin() + g.end);
    Bytes storedTex(pack.begin() + tex.start, pack.begin() + tex.end);
    EXPECT_NE(storedG, plain);
    EXPECT_EQ(storedTex, plain);
    // RC4 is its own inverse, so the call that enciphers also deciphers. The key stream starts
    // anew at the entry's first byte, not at the start of the pack.
    PackCipherBlock(storedG.data(), storedG.size(), kDefaultPackKey);
    EXPECT_EQ(storedG, plain);
}

// A pack kept in the tests: "rz.rz" and "Data.rzf" as the packer wrote them with the default key
// from the two files below (car.g dated 2005-06-01 12:00:00 UTC, car.tex an hour later).
const std::string kFixtureCar = "car\r\n{\r\n    name \"Avante\"\r\n    mass 1250\r\n}\r\n";

// Must keep giving the bytes stored in the kept pack. It is not interchangeable with Pattern(300,
// 1): the two agree up to byte 255, but here the sequence simply repeats from byte 256.
Bytes FixtureTex()
{
    Bytes bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + 7) & 0xff);
    return bytes;
}

TEST_F(PackTest, AKeptPackReadsBackAndTheSameFilesAreWrittenByteForByte)
{
    const fs::path kept = fs::path(TestSourceDir()) / "fixtures" / "Pack";
    // The test works on a copy, so the packer never opens the kept files themselves.
    fs::create_directories(dir / "kept");
    for (const char* name : {"rz.rz", "Data.rzf"})
        fs::copy_file(kept / name, dir / "kept" / name);

    PackerSettings settings = Settings();
    settings.packDirectory = (dir / "kept").string();
    ASSERT_TRUE(PackCreate(settings));
    EXPECT_EQ(Open("Resource/Data/car.g"), Bytes(kFixtureCar.begin(), kFixtureCar.end()));
    EXPECT_EQ(Open("Resource/Data/car.tex"), FixtureTex());
    // Entry times count 100-nanosecond steps from 1601, as Windows file times do. Unix time
    // 1117627200 plus the 11644473600 seconds between 1601 and 1970 is 12762100800, times
    // 10000000.
    EXPECT_EQ(PackEntryTime("Resource/Data/car.g"), 127621008000000000u);
    EXPECT_EQ(PackEntryTime("Resource/Data/car.tex"), 127621044000000000u);
    PackShutdown(false);

    // The same files packed now give the same bytes.
    fs::create_directories(dir / "new");
    settings.packDirectory = (dir / "new").string();
    ASSERT_TRUE(PackCreate(settings));
    const struct {
        const char* entry;
        Bytes bytes;
        std::int64_t time;
    } files[] = {
        {"Resource/Data/car.g", Bytes(kFixtureCar.begin(), kFixtureCar.end()), 1117627200},
        {"Resource/Data/car.tex", FixtureTex(), 1117630800},
    };
    // The order of this list matters, because entries are placed in the order they are added and
    // their offsets are part of the catalogue's bytes.
    for (const auto& file : files) {
        const fs::path source = dir / "source.bin";
        WriteFile(source, file.bytes);
        // The time is set after the write, since writing would change it again. The catalogue
        // stores it, so without this the new rz.rz could not equal the kept one.
        const struct timespec times[2] = {{file.time, 0}, {file.time, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        ASSERT_TRUE(PackAddFile(file.entry, source.c_str()));
    }
    ASSERT_TRUE(PackFlush());
    PackShutdown(false);
    for (const char* name : {"rz.rz", "Data.rzf"})
        EXPECT_EQ(ReadFile(dir / "new" / name), ReadFile(kept / name)) << name;
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// Lookup and adding both normalise the name, so an entry added as "y/../truck.g" is found as
// "truck.g". Asking for an entry that does not exist is an ordinary answer and logs nothing.
TEST_F(PackTest, LookupsNormaliseTheEntryName)
{
    ASSERT_TRUE(PackCreate(Settings()));
    ASSERT_TRUE(Add("Resource/Data/car.g", Pattern(64, 1)));
    EXPECT_EQ(Open("Resource/Data/x/../car.g"), Pattern(64, 1));
    EXPECT_TRUE(PackHasEntry("Resource\\Data\\car.g"));
    EXPECT_FALSE(PackHasEntry("Resource/Data/bus.g"));
    EXPECT_EQ(PackOpenEntry("Resource/Data/bus.g"), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    ASSERT_TRUE(Add("Resource/Data/y/../truck.g", Pattern(64, 2)));
    EXPECT_EQ(Open("Resource/Data/truck.g"), Pattern(64, 2));
}

TEST_F(PackTest, CataloguesWrittenAndReadBackAreEqual)
{
    PackerSettings settings = Settings();
    settings.key = 0x01020304;
    ASSERT_TRUE(PackCreate(settings));
    fs::path source = dir / "car.g";
    WriteFile(source, Pattern(300, 1));
    struct timespec times[2] = {{1117584000, 0}, {1117584000, 0}};  // 2005-06-01 00:00:00 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    ASSERT_TRUE(PackAddFile("Resource/Data/car.g", source.c_str()));
    EXPECT_EQ(PackEntryTime("Resource/Data/car.g"), 127620576000000000u);
    ASSERT_TRUE(Add("Resource/Course/Track1/course.nod", Pattern(25000, 2)));
    ASSERT_TRUE(Add("Resource/Course/Track2/course.nod", Pattern(1, 3)));
    ASSERT_TRUE(Add("Resource/ui.g", Pattern(700, 4)));
    ASSERT_TRUE(Add("Resource/Course/Track1/course.nod", Pattern(40000, 5)));  // leaves a freed block
    ASSERT_TRUE(PackFlush());
    // A finished flush must leave no temporary catalogue behind.
    EXPECT_FALSE(fs::exists(dir / "rz.rz.tmp"));
    EXPECT_TRUE(fs::exists(dir / "Course.Track1.rzf"));
    EXPECT_TRUE(fs::exists(dir / "ui.rzf"));

    // Keeps the catalogue as it was on disk before the restart, for the comparisons below.
    Packer first(settings);
    ASSERT_TRUE(first.Load());
    PackShutdown(false);
    ASSERT_TRUE(PackCreate(settings));
    EXPECT_EQ(PackEntryTime("Resource/Data/car.g"), 127620576000000000u);
    EXPECT_EQ(Open("Resource/Course/Track1/course.nod"), Pattern(40000, 5));
    EXPECT_EQ(Open("Resource/ui.g"), Pattern(700, 4));

    const PackCatalogue& read = first.Catalogue();
    EXPECT_EQ(read.entries.size(), 4u);
    EXPECT_EQ(read.unused.size(), 1u);
    EXPECT_EQ(read.packIds.size(), 4u);

    // Bytes to catalogue to bytes is the identity.
    Bytes bytes = ReadFile(dir / "rz.rz");
    // Four pack files have one record each: Data, Course.Track1, Course.Track2 and ui. The five
    // entry records are the four live entries plus the freed range, which takes a record of the
    // same size.
    EXPECT_EQ(bytes.size(), kPackHeaderSize + 4 + 4 * kPackFileRecordSize + 5 * kPackEntrySize);
    // This holds only if writing is deterministic: the order of records and the header text must
    // survive a read.
    EXPECT_EQ(WritePackCatalogue(read, settings.key), bytes);
    PackCatalogue again;
    ASSERT_TRUE(ReadPackCatalogue(bytes.data(), bytes.size(), settings.key, "rz.rz", &again));
    EXPECT_EQ(again.packIds, read.packIds);
    EXPECT_EQ(again.entries, read.entries);
    EXPECT_EQ(again.unused, read.unused);
    // The text has 65 characters, so comparing 66 bytes covers its terminator as well.
    EXPECT_EQ(0, std::memcmp(again.headerText, "This file includes information about resource files for Tarvenne.", 66));

    // The wrong key reads nothing.
    EXPECT_FALSE(ReadPackCatalogue(bytes.data(), bytes.size(), settings.key + 1, "rz.rz", &again));
}

// Ids are stored in the catalogue and entries refer to packs by them. After a restart the next new
// pack must get 3; counting from 1 again would make two packs share an id.
TEST_F(PackTest, NewPackFilesGetIdsFollowingTheCatalogue)
{
    ASSERT_TRUE(PackCreate(Settings()));
    ASSERT_TRUE(Add("Resource/Data/a.g", Pattern(5, 1)));
    ASSERT_TRUE(Add("Resource/Sound/a.snd", Pattern(5, 2)));
    ASSERT_TRUE(PackFlush());
    PackShutdown(false);
    ASSERT_TRUE(PackCreate(Settings()));
    ASSERT_TRUE(Add("Resource/Texture/a.tex", Pattern(5, 3)));
    ASSERT_TRUE(PackFlush());
    Packer probe(Settings());
    ASSERT_TRUE(probe.Load());
    EXPECT_EQ(probe.Catalogue().PackId("Data.rzf"), 1u);
    EXPECT_EQ(probe.Catalogue().PackId("Sound.rzf"), 2u);
    EXPECT_EQ(probe.Catalogue().PackId("Texture.rzf"), 3u);
}

TEST_F(PackTest, BadAddArgumentsAreRefusedWithALogLine)
{
    ASSERT_TRUE(PackCreate(Settings()));
    const unsigned char byte = 1;
    // This packer is separate from the shared one and has loaded nothing, so its catalogue shows
    // at the end whether a refused Add left an entry behind. PackAddFile below goes to the shared
    // packer.
    Packer packer(Settings());
    EXPECT_FALSE(packer.Add("Resource/Data/a.g", nullptr, 1, nullptr));
    EXPECT_FALSE(packer.Add("Resource/Data/a.g", &byte, 0, nullptr));
    EXPECT_FALSE(packer.Add(("Resource/Data/" + std::string(300, 'a')).c_str(), &byte, 1, nullptr));
    EXPECT_TRUE(log.Contains("Invalid parameters in Add()"));
    EXPECT_FALSE(packer.Add("Data/a.g", &byte, 1, nullptr));
    EXPECT_TRUE(log.Contains("Cannot get pack filename."));
    EXPECT_FALSE(PackAddFile("Resource/Data/a.g", (dir / "missing.g").c_str()));
    EXPECT_TRUE(log.Contains("Failed to open file["));
    EXPECT_TRUE(packer.Catalogue().entries.empty());
}

TEST_F(PackTest, AnEntryBeyondItsTruncatedPackIsRefused)
{
    ASSERT_TRUE(PackCreate(Settings()));
    ASSERT_TRUE(Add("Resource/Sound/a.snd", Pattern(5000, 1)));
    ASSERT_TRUE(PackFlush());
    PackShutdown(false);
    // The catalogue still says the entry ends at 5000, while the pack now has 100 bytes. Creating
    // the packer succeeds all the same; the mismatch is found when the entry is opened.
    fs::resize_file(dir / "Sound.rzf", 100);
    ASSERT_TRUE(PackCreate(Settings()));
    EXPECT_EQ(PackOpenEntry("Resource/Sound/a.snd"), nullptr);
    EXPECT_TRUE(log.Contains("Entry lies beyond the end of its pack file[Sound.rzf:Resource/Sound/a.snd]"));
}

// A catalogue that cannot be read must not be replaced by an empty one. PackCreate leaves no
// packer behind, so the later flush has nothing to write and the file keeps its bytes.
TEST_F(PackTest, AMalformedCatalogueCreatesNoPackerAndStaysUntouched)
{
    Bytes junk = Pattern(kPackHeaderSize + 4 + 7, 9);
    WriteFile(dir / "rz.rz", junk);
    EXPECT_FALSE(PackCreate(Settings()));
    EXPECT_TRUE(log.Contains("Malformed catalogue["));
    EXPECT_FALSE(PackFlush());
    EXPECT_EQ(ReadFile(dir / "rz.rz"), junk);
}

// Only files directly in the folder are deleted; subfolders and their contents stay.
TEST_F(PackTest, TheTemporaryFolderIsEmptiedOfFiles)
{
    fs::create_directories(dir / "temp" / "keep");
    WriteFile(dir / "temp" / "a.tmp", Pattern(3, 1));
    WriteFile(dir / "temp" / "keep" / "b.tmp", Pattern(3, 2));
    PackerSettings settings = Settings();
    settings.tempDirectory = (dir / "temp").string();
    ASSERT_TRUE(PackCreate(settings));
    PackShutdown(false);
    EXPECT_FALSE(fs::exists(dir / "temp" / "a.tmp"));
    EXPECT_TRUE(fs::exists(dir / "temp" / "keep" / "b.tmp"));
}

// Catalogues broken in one way each, built from a good one.
class PackCatalogueRefusalTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kKey = 0x11223344;

    // The first number of a record is the pack id and the last two are start and end. Entry a.snd
    // ends at 30000 and so occupies blocks up to 30720, exactly where the unused range begins:
    // adjacent, but not overlapping.
    void SetUp() override
    {
        good.packIds = {{"Data.rzf", 1}, {"Sound.rzf", 2}};
        good.entries["Resource/Data/a.g"] = {1, 5, 0, 0, 100};
        good.entries["Resource/Sound/a.snd"] = {2, 6, 0, 0, 30000};
        good.unused.push_back({2, 7, 0, 30720, 30721});
    }

    bool Reads(const Bytes& bytes)
    {
        PackCatalogue out;
        return ReadPackCatalogue(bytes.data(), bytes.size(), kKey, "rz.rz", &out);
    }

    PackCatalogue good;
    LogCapture log;
};

TEST_F(PackCatalogueRefusalTest, EachMalformationIsRefusedWithOneLine)
{
    // Shows that the unbroken catalogue is accepted, so that a refusal below can be put down to
    // the change made.
    ASSERT_TRUE(Reads(WritePackCatalogue(good, kKey)));

    // Each change is made to a copy of the good catalogue and then written, so the writer must not
    // reject bad records itself. The overlap case puts a range at 20480, inside the third block of
    // a.snd. The empty-name case uses a free, aligned block, so that only the name is wrong.
    struct Case {
        const char* what;
        void (*breakIt)(PackCatalogue*);
    } cases[] = {
        {"overlapping blocks", [](PackCatalogue* c) { c->unused.push_back({2, 0, 0, 20480, 20490}); }},
        {"unknown pack", [](PackCatalogue* c) { c->entries["Resource/Data/b.g"] = {9, 0, 0, 0, 1}; }},
        {"unaligned start", [](PackCatalogue* c) { c->entries["Resource/Data/a.g"].start = 5; }},
        {"end before start", [](PackCatalogue* c) { c->entries["Resource/Data/a.g"] = {1, 0, 0, 10240, 3}; }},
        {"pack name with a path", [](PackCatalogue* c) { c->packIds = {{"../Data.rzf", 1}, {"Sound.rzf", 2}}; }},
        {"pack id 0", [](PackCatalogue* c) { c->packIds = {{"Data.rzf", 0}, {"Sound.rzf", 2}}; }},
        {"repeated pack id", [](PackCatalogue* c) { c->packIds = {{"Data.rzf", 2}, {"Sound.rzf", 2}}; }},
        {"empty entry name", [](PackCatalogue* c) { c->entries[""] = {1, 0, 0, 20480, 20481}; }},
    };
    for (const Case& c : cases) {
        PackCatalogue broken = good;
        c.breakIt(&broken);
        // Cleared after the change and before the read, so the count covers this case alone. One
        // line means that reading stops at the first fault, even where a change causes a second,
        // such as an entry whose pack id is gone.
        log.Clear();
        EXPECT_FALSE(Reads(WritePackCatalogue(broken, kKey))) << c.what;
        EXPECT_EQ(log.Lines().size(), 1u) << c.what << "\n" << log.All();
    }

    Bytes bytes = WritePackCatalogue(good, kKey);
    // The size must match exactly: one byte missing, a stub of 100 bytes and one byte too many are
    // all refused.
    EXPECT_FALSE(Reads(Bytes(bytes.begin(), bytes.end() - 1)));
    EXPECT_FALSE(Reads(Bytes(bytes.begin(), bytes.begin() + 100)));
    Bytes longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(Reads(longer));

    // A name block without its terminator.
    Bytes unterminated = bytes;
    // A record begins with its name block, so this is the offset of the last record's name.
    std::size_t lastName = bytes.size() - kPackEntrySize;
    // The name block is enciphered on its own. It is deciphered, filled to its last byte so that
    // no terminator is left, and enciphered again.
    PackCipherBlock(&unterminated[lastName], kPackNameSize, kKey);
    std::memset(&unterminated[lastName], 'a', kPackNameSize);
    PackCipherBlock(&unterminated[lastName], kPackNameSize, kKey);
    EXPECT_FALSE(Reads(unterminated));

    // Two entries of one name.
    Bytes repeated = bytes;
    // The enciphered name can be copied as it stands, because each name block starts the same key
    // stream anew and equal stored bytes mean equal names.
    std::memcpy(&repeated[lastName], &repeated[lastName - kPackEntrySize], kPackNameSize);
    EXPECT_FALSE(Reads(repeated));
}

}  // namespace
