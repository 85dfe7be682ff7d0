// The start-up's data loaders: the chat commands and words, the client conditions and the
// presentation data, over the game's own data and small fixtures. (The input configuration is the
// driving controls', tested with the car.)

#include "game/GameRules.h"
#include "game/PresentationData.h"
#include "car/looks/CarParticles.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "net/ProtocolFields.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

class ResourceScope {
public:
    explicit ResourceScope(const char* prefix) { CreateResourceManager(prefix); }
    ~ResourceScope() { DestroyResourceManager(); }
};

TEST(SlashCommandTableTest, AlternativesMapToTheirCommandInAnyLetterCase)
{
    LogCapture log;
    ResourceScope resources(TEST_SOURCE_DIR "/data");
    SlashCommandTable::Clear();
    ASSERT_TRUE(SlashCommandTable::Load("Data/slashCommands.g"));
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"TELL")), u"whisper");
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"귓")), u"whisper");
    EXPECT_EQ(SlashCommandTable::FindCommand(u"whisper"), nullptr);
    EXPECT_EQ(SlashCommandTable::FindCommand(nullptr), nullptr);
    // "W" under another command was taken already by "w".
    EXPECT_TRUE(log.Has("W string is already in another command."));
    EXPECT_EQ(std::u16string(SlashCommandTable::FindCommand(u"w")), u"whisper");
    EXPECT_TRUE(log.Has("empty cmd has no alternative string."));
    EXPECT_FALSE(SlashCommandTable::Load("Data/missing.g"));
    SlashCommandTable::Clear();
}

TEST(WordFilterTest, TheTwoListsComeFromTheFirstTwoRootChildren)
{
    LogCapture log;
    ResourceScope resources(TEST_SOURCE_DIR "/data");
    WordFilter filter;
    ASSERT_TRUE(WordFilter::Load(filter, "Data/abuse.g"));
    EXPECT_EQ(filter.GetNameWords(), (std::set<std::u16string>{u"admin", u"운영자"}));
    EXPECT_EQ(filter.GetChatWords(), (std::set<std::u16string>{u"bad"}));
    WordFilter single;
    ASSERT_TRUE(WordFilter::Load(single, "Data/abuseOneList.g"));
    EXPECT_EQ(single.GetNameWords().size(), 1u);
    EXPECT_TRUE(single.GetChatWords().empty());
    EXPECT_FALSE(WordFilter::Load(single, "Data/missing.g"));
    EXPECT_TRUE(single.GetNameWords().empty());
}

TEST(WordFilterTest, TheNameChecksAskTheProcesssFilter)
{
    LogCapture log;
    ResourceScope resources(TEST_SOURCE_DIR "/data");
    ASSERT_TRUE(WordFilter::Load(gWordFilter, "Data/abuse.g"));
    EXPECT_FALSE(WordFilterAcceptsName(u"SuperAdmin"));
    EXPECT_FALSE(WordFilterAcceptsName(u"\uC6B4\uC601\uC790\uB2D8"));
    EXPECT_TRUE(WordFilterAcceptsName(u"badRacer"));   // a chat word only
    SetNameFilter(&WordFilterAcceptsName);
    EXPECT_EQ(ValidatePlayerName(u"SuperAdmin"), kNameForbidden);
    EXPECT_EQ(ValidatePlayerName(u"Racer"), kNameOk);
    SetNameFilter(nullptr);
    // The process's filter is left empty, as a start-up without the file leaves it.
    EXPECT_FALSE(WordFilter::Load(gWordFilter, "Data/missing.g"));
}

class DataRootTest : public ::testing::Test {
protected:
    ~DataRootTest() override
    {
        FreeClientConditions();
        FreePresentationData();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
    }
    LogCapture log;
};

TEST_F(DataRootTest, TheGamesClientConditionsLoad)
{
    CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
    ASSERT_TRUE(LoadClientConditions());
    const std::vector<ClientCondition>& conditions = GetClientConditions();
    ASSERT_EQ(conditions.size(), 10u);
    EXPECT_EQ(conditions[0].id, 1);
    EXPECT_EQ(conditions[0].type, 0);   // keepSpeed
    EXPECT_EQ(conditions[9].type, 7);   // lifespan
}

TEST_F(DataRootTest, BadOrMissingClientConditionsStopStartUp)
{
    CreateDataRoot(TEST_SOURCE_DIR "/data/conditions/badType");
    EXPECT_FALSE(LoadClientConditions());
    EXPECT_TRUE(log.Has("invalid client condition 2; type=flyAway"));
    CreateDataRoot(TEST_SOURCE_DIR "/data/conditions/badId");
    EXPECT_FALSE(LoadClientConditions());
    EXPECT_TRUE(log.Has("invalid client condition zero"));
    CreateDataRoot(TEST_SOURCE_DIR "/data/empty");
    EXPECT_FALSE(LoadClientConditions());
    EXPECT_TRUE(log.Has("Can't find clientConditions.g"));
}

TEST_F(DataRootTest, TheCourseListLoadsTheFirstCatalogCourse)
{
    CreateResourceManager(GAME_SOURCE_DIR "/Asset");
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
    InitPresentationData();
    CourseList* courses = GetCourseList();
    ASSERT_NE(courses, nullptr);
    EXPECT_EQ(courses->GetNames(), (std::vector<std::string>{"course.harbourLoop", "course.pineValley", "course.nightCity"}));
    ASSERT_NE(courses->GetFirstCourse(), nullptr);
    EXPECT_STREQ(courses->GetFirstCourse()->GetName(), "course.harbourLoop");
    EXPECT_STREQ(courses->GetFirstCourse()->GetFolder(), "Course/HarbourLoop");
    EXPECT_EQ(courses->GetFirstCourse()->GetMaxLaps(), 3);

    std::unique_ptr<CarDecal> number(GetDecalFactoryMap()->Create(1));
    std::unique_ptr<CarDecal> sponsor(GetDecalFactoryMap()->Create(2));
    EXPECT_NE(dynamic_cast<CarNumberDecal*>(number.get()), nullptr);
    EXPECT_NE(dynamic_cast<CarSponsorDecal*>(sponsor.get()), nullptr);
    EXPECT_EQ(GetDecalFactoryMap()->Create(3), nullptr);

    EXPECT_EQ(GetParticleTypeSettings(1).material, "material.fx.dust");
    EXPECT_TRUE(GetParticleTypeSettings(1).spread);
    EXPECT_FLOAT_EQ(GetParticleTypeSettings(0).alphaRate, -0.8f);
    EXPECT_FLOAT_EQ(GetSurfaceParticleRatio(3, 0), 0.6f);   // gravel throws pebbles
    EXPECT_FLOAT_EQ(GetSurfaceParticleRatio(1, 0), 0.0f);   // road does not
    EXPECT_FLOAT_EQ(GetSurfaceParticleRatio(99, 0), 0.0f);
}

TEST_F(DataRootTest, ACatalogWithoutCourseDataGivesNoCourseAndSaysSo)
{
    CreateResourceManager(TEST_SOURCE_DIR "/data");
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    CreateDataRoot(TEST_SOURCE_DIR "/data/empty");
    InitPresentationData();
    EXPECT_EQ(GetCourseList()->GetFirstCourse(), nullptr);
    EXPECT_TRUE(log.Has("failed to find course data; courseId=7"));
}

}  // namespace
