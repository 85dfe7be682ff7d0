// Where the car statistics cache lives: under the resource manager's folder, spelt as the folder
// is ("Resource/Data/carStatCache.g" on a case-sensitive file system), and read from there.

#include "game/CarStatCache.h"

#include "core/FileSystem.h"
#include "core/ResourceManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class CarStatCachePathTest : public ::testing::Test {
protected:
    CarStatCachePathTest() { SetCarStatCachePath(nullptr); }
    ~CarStatCachePathTest() override
    {
        SetCarStatCachePath(nullptr);
        DestroyResourceManager();
    }
    LogCapture log;
};

TEST_F(CarStatCachePathTest, TheCacheLiesUnderTheResourceFolderAsItIsSpelt)
{
    DestroyResourceManager();
    // Without a resource manager: the game's own folder, capital R.
    EXPECT_EQ(CarStatCachePath(), "Resource/Data/carStatCache.g");

    MakeDirectory("statcache");
    MakeDirectory("statcache/Resource");
    MakeDirectory("statcache/Resource/Data");
    RemoveFile("statcache/Resource/Data/carStatCache.g");
    CreateResourceManager("statcache/Resource");
    EXPECT_EQ(CarStatCachePath(), "statcache/Resource/Data/carStatCache.g");

    // The game reads it from there: missing first, then an empty cache of no cars.
    EXPECT_FALSE(LoadCarStatCache());
    EXPECT_TRUE(log.Has("Can't find carStatCache.g")) << log.All();
    std::ofstream("statcache/Resource/Data/carStatCache.g").close();
    log.Clear();
    EXPECT_TRUE(LoadCarStatCache()) << log.All();

    // A path set elsewhere wins until it is taken back.
    SetCarStatCachePath("statcache/other.g");
    EXPECT_EQ(CarStatCachePath(), "statcache/other.g");
    SetCarStatCachePath(nullptr);
    EXPECT_EQ(CarStatCachePath(), "statcache/Resource/Data/carStatCache.g");
}

}  // namespace

