// The replay file names of the player's folder: the race's recording, the last race, a licence
// test's run, a typed name (refused unless it is one safe file name, never cut), the list of the
// folder's replays, and the texts the lists show of a path.

#include "core/FileSystem.h"
#include "game/session/GarageModel.h"
#include "game/session/ReplayNames.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

GarageModel KimsGarage()
{
    GarageModel garage;
    PlayerInfo info;
    const char16_t name[] = u"Kim";
    std::memcpy(info.name, name, sizeof name);
    info.playerId = 77;
    garage.SetPlayerInfo(info);
    return garage;
}

TEST(ReplayNamesTest, TheFolderPaths)
{
    LogCapture log;
    GarageModel garage = KimsGarage();
    char path[kMaxPath];
    garage.MakeTempReplayPath(path, sizeof path);
    EXPECT_STREQ(path, "save/Kim/Temp.qvr");
    garage.MakeLastReplayPath(path, sizeof path);
    EXPECT_STREQ(path, "save/Kim/LastReplay.qvr");
    garage.MakeLicenseReplayPath(path, sizeof path, 7);
    EXPECT_STREQ(path, "save/Kim/License-007.qvr");
    garage.MakeReplayFileName(path, sizeof path);
    EXPECT_EQ(std::string(path).rfind("save/Kim/RZ ", 0), 0u) << path;
    // Before any player: a folder of its own, not "save//".
    GarageModel nobody;
    nobody.MakeLastReplayPath(path, sizeof path);
    EXPECT_STREQ(path, "save/offline/LastReplay.qvr");
}

TEST(ReplayNamesTest, ATypedNameIsOneSafeFileNameOrNothing)
{
    LogCapture log;
    GarageModel garage = KimsGarage();
    char path[kMaxPath];
    ASSERT_TRUE(garage.MakeNamedReplayPath(path, sizeof path, "best run"));
    EXPECT_STREQ(path, "save/Kim/best run.qvr");
    const char* const refused[] = {"", ".", "..", "a/b", "a\\b", "c:d", "tab\there", "\x7f", "../../etc/x"};
    for (const char* name : refused) {
        std::strcpy(path, "untouched");
        log.Clear();
        EXPECT_FALSE(garage.MakeNamedReplayPath(path, sizeof path, name)) << name;
        EXPECT_STREQ(path, "") << name;
        EXPECT_EQ(log.Errors().size(), 1u) << name;
    }
    EXPECT_FALSE(garage.MakeNamedReplayPath(path, sizeof path, nullptr));
    // A path that does not fit fails whole; it is never cut to another name.
    char small[16];
    EXPECT_FALSE(garage.MakeNamedReplayPath(small, sizeof small, "longer name"));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(garage.MakeNamedReplayPath(small, sizeof small, "abc"));   // "save/Kim/abc.qvr" is 16
    ASSERT_TRUE(garage.MakeNamedReplayPath(small, sizeof small, "ab"));
    EXPECT_STREQ(small, "save/Kim/ab.qvr");
}

TEST(ReplayNamesTest, TheListHoldsTheFoldersReplaysOnly)
{
    LogCapture log;
    GarageModel garage = KimsGarage();
    ASSERT_TRUE(garage.MakeSaveFolder());
    for (const char* name : {"save/Kim/a.qvr", "save/Kim/b.txt", "save/Kim/c.qvr"})
        std::ofstream(name) << "x";
    std::vector<std::string> paths;
    garage.ListReplayFiles(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"save/Kim/a.qvr", "save/Kim/c.qvr"}));
    for (const char* name : {"save/Kim/a.qvr", "save/Kim/b.txt", "save/Kim/c.qvr"})
        RemoveFile(name);
}

TEST(ReplayNamesTest, TheTextsOfAPath)
{
    LogCapture log;
    struct Case {
        const char* path;
        const char16_t* file;
        const char16_t* title;
    };
    const Case cases[] = {
        {"save/Kim/RZ 2007-03-05 09h07m.qvr", u"RZ 2007-03-05 09h07m.qvr", u"RZ 2007-03-05 09h07m"},
        {"save\\Kim\\best.qvr", u"best.qvr", u"best"},
        {"plain", u"plain", u"plain"},
        {"save/Kim/\xEB\xA0\x88\xEC\x9D\xB4\xEC\x8A\xA4.qvr", u"\uB808\uC774\uC2A4.qvr", u"\uB808\uC774\uC2A4"},
        {"save/Kim/.hidden", u".hidden", u".hidden"},
    };
    for (const Case& c : cases) {
        char16_t out[64];
        FileNameToWide(out, 64, c.path);
        EXPECT_EQ(std::u16string(out), c.file) << c.path;
        ReplayTitleFromPath(out, 64, c.path);
        EXPECT_EQ(std::u16string(out), c.title) << c.path;
    }
    // A short buffer is cut and terminated.
    char16_t four[4];
    ReplayTitleFromPath(four, 4, "save/Kim/abcdef.qvr");
    EXPECT_EQ(std::u16string(four).size(), 3u);
}

}  // namespace
