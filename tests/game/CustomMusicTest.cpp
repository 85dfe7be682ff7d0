// The player's playlist: both orders over files that come and go, the first run, a damaged or
// hostile "music.g", and names in UTF-8 kept whole through a save and a load.

#include "game/CustomMusic.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/OptionCatalogue.h"
#include "core/EffectsRandom.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the playlist against real files in the music folder under the working directory. A test
// creates files, fills the list through AddTrack or through a written "music.g" and LoadPlaylist,
// sets the background music option, and then asks NextTrack what would play. Option value 1 means
// random order, 2 list order and 0 the game's own music. List, option and folder are shared by the
// whole process, so the fixture clears the list and folder at both ends, and two runs must not
// share a working directory.
class CustomMusicTest : public ::testing::Test {
protected:
    CustomMusicTest()
    {
        // Removed here as well as in the destructor, because an interrupted run may have left
        // files that would count as tracks.
        fs::remove_all(kMusicFolder);
        ClearPlaylist();
    }
    ~CustomMusicTest() override
    {
        ClearPlaylist();
        ClearConfigValues();
        fs::remove_all(kMusicFolder);
    }
    // The content is no audio on purpose: the playlist cares whether a file exists, not whether it
    // can be played.
    static void Touch(const std::string& name)
    {
        fs::create_directories(kMusicFolder);
        std::ofstream(fs::path(kMusicFolder) / fs::path(name), std::ios::binary) << "not audio";
    }
    // Writes the text as it stands, without SavePlaylist, so a test can supply lists the game
    // would not write itself. Binary mode keeps the bytes exact for later comparison.
    static void WritePlaylist(const std::string& text)
    {
        fs::create_directories(kMusicFolder);
        std::ofstream(fs::path(kMusicFolder) / kPlaylistFile, std::ios::binary) << text;
    }
    static std::string ReadPlaylist()
    {
        std::ifstream in(fs::path(kMusicFolder) / kPlaylistFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The next n tracks as file names ("-" for none).
    static std::vector<std::string> Next(int n)
    {
        // Each path is copied into a string before the next call, and a null result becomes "-",
        // so a gap shows up in the comparison.
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            const char* path = NextTrack();
            out.push_back(path ? fs::path(path).filename().string() : "-");
        }
        return out;
    }

    // Lines that begin with prefix.
    int CountStarting(const std::string& prefix) const
    {
        int n = 0;
        std::istringstream lines(log.All());
        for (std::string line; std::getline(lines, line);)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    LogCapture log;
};

TEST_F(CustomMusicTest, ListOrderWrapsAndDropsATrackWhoseFileWent)
{
    for (const char* name : {"a.ogg", "b.ogg", "c.ogg"}) {
        Touch(name);
        ASSERT_TRUE(AddTrack(name));
    }
    SetOption(kOptionBackgroundMusic, 2);
    EXPECT_EQ(Next(4), (std::vector<std::string>{"a.ogg", "b.ogg", "c.ogg", "a.ogg"}));
    // The four calls above ended on a.ogg after wrapping, so b.ogg follows. The result carries the
    // folder, not just the name.
    EXPECT_STREQ(NextTrack(), "music/b.ogg");

    // Clearing also starts the order over: the next run begins at a.ogg although b.ogg was played
    // last.
    ClearPlaylist();
    for (const char* name : {"a.ogg", "b.ogg", "c.ogg"})
        AddTrack(name);
    fs::remove(fs::path(kMusicFolder) / "b.ogg");
    // On reaching b.ogg the same call moves on to c.ogg, so no "-" appears, and the entry leaves
    // the list for good.
    EXPECT_EQ(Next(4), (std::vector<std::string>{"a.ogg", "c.ogg", "a.ogg", "c.ogg"}));
    EXPECT_EQ(GetPlaylist(), (std::vector<std::string>{"a.ogg", "c.ogg"}));

    // The game's own music, or a value the playlist does not know: nothing from the list.
    for (int value : {0, 3}) {
        SetOption(kOptionBackgroundMusic, value);
        EXPECT_EQ(NextTrack(), nullptr) << value;
    }
}

TEST_F(CustomMusicTest, RandomOrderNeverRepeatsATrackWhileTwoAreListed)
{
    // A fixed seed makes a failing sequence repeatable.
    EffectsRandom().Seed(20261215);
    SetOption(kOptionBackgroundMusic, 1);
    Touch("a.ogg");
    Touch("b.ogg");
    AddTrack("a.ogg");
    AddTrack("b.ogg");
    const std::vector<std::string> tracks = Next(1000);
    int a = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        ASSERT_NE(tracks[i], "-");
        if (i > 0) {
            ASSERT_NE(tracks[i], tracks[i - 1]) << "call " << i;
        }
        a += tracks[i] == "a.ogg";
    }
    // With two tracks and no repeats the calls alternate, which gives 500 of each. The bounds ask
    // only that both were played.
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 1000);

    // One entry: always that one; when its file goes, nothing.
    ClearPlaylist();
    AddTrack("a.ogg");
    // With one entry the rule against repeats has to give way, or nothing could play.
    EXPECT_EQ(Next(5), std::vector<std::string>(5, "a.ogg"));
    fs::remove(fs::path(kMusicFolder) / "a.ogg");
    EXPECT_EQ(NextTrack(), nullptr);
    EXPECT_TRUE(GetPlaylist().empty());
}

TEST_F(CustomMusicTest, TheFirstRunMakesTheFolderAndAnEmptyPlaylist)
{
    // The fixture removed the folder, so neither it nor the list exists; that counts as success,
    // not as an error.
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_TRUE(fs::is_directory(kMusicFolder));
    DataNode saved("saved");
    ASSERT_TRUE(saved.LoadFile("music/music.g"));
    // The new file holds a "playList" node without children, so a later load finds a list that is
    // empty rather than a file without one.
    ASSERT_NE(saved.FindChild("playList"), nullptr);
    EXPECT_EQ(saved.FindChild("playList")->ChildCount(), 0);
    EXPECT_TRUE(GetPlaylist().empty());
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(CustomMusicTest, LoadingKeepsListedFilesInOrderAndAListOfMissingOnesTurnsTheMusicOff)
{
    Touch("b.ogg");
    Touch("a.ogg");
    // The listed order is neither alphabetical nor the order of creation, and gone.ogg has no
    // file. Only that entry is dropped.
    WritePlaylist("playList ( b.ogg, gone.ogg, a.ogg )\n");
    SetOption(kOptionBackgroundMusic, 2);
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_EQ(GetPlaylist(), (std::vector<std::string>{"b.ogg", "a.ogg"}));
    // The option stays as long as one track is left. Below, where none is, it falls back to 0.
    EXPECT_EQ(GetOption(kOptionBackgroundMusic), 2);

    WritePlaylist("playList ( gone.ogg, lost.ogg )\n");
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_TRUE(GetPlaylist().empty());
    EXPECT_EQ(GetOption(kOptionBackgroundMusic), 0);

    // A file without the list is no error and changes nothing.
    SetOption(kOptionBackgroundMusic, 1);
    WritePlaylist("something else\n");
    EXPECT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_EQ(GetOption(kOptionBackgroundMusic), 1);
}

TEST_F(CustomMusicTest, ADamagedPlaylistIsKeptBeforeAnEmptyOneIsWritten)
{
    Touch("a.ogg");
    // The open quote makes the whole file unreadable. As a.ogg exists, the empty list can only
    // come from that and not from a missing track.
    const std::string damaged = "playList ( a.ogg, \"unterminated\n";
    WritePlaylist(damaged);
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_TRUE(GetPlaylist().empty());
    std::ifstream kept("music/music.g.bad", std::ios::binary);
    ASSERT_TRUE(kept.good());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    DataNode saved("saved");
    ASSERT_TRUE(saved.LoadFile("music/music.g"));
    EXPECT_EQ(saved.FindChild("playList")->ChildCount(), 0);
    EXPECT_EQ(CountStarting("CustomMusic: unreadable playlist replaced by an empty one;"), 1) << log.All();
}

TEST_F(CustomMusicTest, EntriesThatAreNoPlainFileNamesAreDropped)
{
    // Files these names would reach if they were joined to the folder.
    fs::create_directories("music/sub");
    std::ofstream("music/sub/x.ogg") << "x";
    std::ofstream("outside.ogg") << "x";
    Touch("ok.ogg");
    // Six entries are refused: a parent path, a subfolder, an absolute path, the two dot names and
    // one with a backslash. The last entry shows that the rest of the list is still read.
    WritePlaylist("playList ( \"../outside.ogg\", \"sub/x.ogg\", \"/etc/hostname\", \"..\", \".\", \"a\\\\b.ogg\", ok.ogg )\n");
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_EQ(GetPlaylist(), std::vector<std::string>{"ok.ogg"});
    EXPECT_EQ(CountStarting("CustomMusic: entry refused, not a plain file name;"), 6) << log.All();
    // AddTrack keeps the same rule as loading, and an empty or null name is refused too.
    for (const char* name : std::vector<const char*>{"../outside.ogg", "sub/x.ogg", "", nullptr})
        EXPECT_FALSE(AddTrack(name)) << (name ? name : "null");
    EXPECT_EQ(GetPlaylist().size(), 1u);
    // This file lies beside the music folder, so the fixture's clean-up would not reach it.
    fs::remove("outside.ogg");
}

TEST_F(CustomMusicTest, UnicodeAndQuotedNamesSurviveASaveAndALoad)
{
    // Spaces, commas, brackets and quotes have a meaning in the list's own syntax, so a save has
    // to quote and escape them to get the same names back.
    const std::vector<std::string> names = {"내 노래.ogg", "with space, comma (1).mp3", "a\"quote.ogg"};
    for (const std::string& name : names) {
        // The files must exist, since loading drops entries without one.
        Touch(name);
        ASSERT_TRUE(AddTrack(name.c_str()));
    }
    ASSERT_TRUE(SavePlaylist(kMusicFolder, kPlaylistFile));
    // No temporary file may remain beside the playlist after a successful save.
    EXPECT_FALSE(fs::exists("music/music.g.tmp"));
    // Emptied so that the names compared below can only have come from the file.
    ClearPlaylist();
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_EQ(GetPlaylist(), names);
    SetOption(kOptionBackgroundMusic, 2);
    EXPECT_EQ(std::string(NextTrack()), std::string("music/") + names[0]);
}

TEST_F(CustomMusicTest, NullArgumentsAreRefusedWithOneLine)
{
    AddTrack("kept.ogg");
    EXPECT_FALSE(SavePlaylist(nullptr, kPlaylistFile));
    EXPECT_FALSE(SavePlaylist(kMusicFolder, nullptr));
    EXPECT_FALSE(LoadPlaylist(nullptr, kPlaylistFile));
    EXPECT_EQ(log.Count("A filename or folder is NULL"), 3);
    EXPECT_TRUE(GetPlaylist().empty());
    // The refused calls must not create the folder either.
    EXPECT_FALSE(fs::exists(kMusicFolder));
}

}  // namespace
