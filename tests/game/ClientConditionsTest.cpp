// The objective conditions: loading and its refusals, each kind's test over consecutive
// evaluations, the drift evaluation, reset and the texts with their status.
#include "game/ClientConditions.h"
#include "tests/support/TestPaths.h"

#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "render/Material.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks the client conditions by writing a condition list into a temporary data root, loading it
// and feeding it hand-built racers. Load replaces the list. A test then calls
// ResetClientConditions with the run's course id, evaluates at rising times in milliseconds, and
// reads the lasting result through IsClientConditionDone. The evaluation calls return whether
// something became done in that very call, so the two answers can differ. List, data root, id
// catalog and string table are process-wide, so they must be cleared between tests. Tests that
// read real assets hold a ResourceScope for their whole body.
class ResourceScope {
public:
    explicit ResourceScope(const char* prefix) { CreateResourceManager(prefix); }
    ~ResourceScope() { DestroyResourceManager(); }
};

class ClientConditionsTest : public ::testing::Test {
protected:
    // Runs after the test body, so a ResourceScope declared there has already destroyed the
    // resource manager. The conditions, data root and catalog outlive the fixture object and would
    // otherwise reach the next test.
    ~ClientConditionsTest() override
    {
        ClearClientConditions();
        DestroyDataRoot();
        IdCatalog::Clear();
        std::filesystem::remove_all(dir);
    }

    // A data root whose "quest/clientConditions.g" holds text; true when the list loaded.
    bool Load(const std::string& text)
    {
        ClearClientConditions();
        DestroyDataRoot();
        std::filesystem::create_directories(dir + "/quest");
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // CreateDataRoot looks at the folder. Opening it also truncates what an earlier Load in
        // the same test wrote.
        std::ofstream(dir + "/quest/clientConditions.g") << text;
        CreateDataRoot(dir.c_str());
        return LoadClientConditions();
    }

    // Passes one racer and no racer array, so a condition that compares racers needs a direct call
    // to EvaluateClientConditions.
    bool Evaluate(std::uint32_t now, const ConditionRacer& racer, const std::vector<int>& gates = {})
    {
        return EvaluateClientConditions(now, racer, 1, nullptr, gates, false);
    }

    // Racers carry metres per second while the condition texts use km/h: 36 km/h becomes 10. The
    // other fields keep their defaults.
    static ConditionRacer AtSpeed(float kmh)
    {
        ConditionRacer racer;
        racer.speed = kmh / 3.6f;
        return racer;
    }

    // The process id keeps test processes running side by side out of each other's folder.
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("conditions-" + std::to_string(::getpid()))).string();
    LogCapture log;
};

TEST_F(ClientConditionsTest, LoadRefusesBadEntriesWithOneLine)
{
    struct Case {
        const char* text;
        const char* line;
    };
    // Nothing clears the log between cases, so each expected line has to differ from the others to
    // prove its own case. Kind names are case-sensitive: "ReachSpeed" is refused as a type, while
    // "reachSpeed" gets as far as its missing speed.
    const Case cases[] = {
        {"0\n    useBrake\n", "invalid client condition 0"},
        {"abc\n    useBrake\n", "invalid client condition abc"},
        {"300\n    useBrake\n", "invalid client condition 300; the id does not fit the report"},
        {"1\n    ReachSpeed\n        maxSpeed 10\n", "invalid client condition 1; type=ReachSpeed"},
        {"1\n    keepSpeed\n        duration 3\n", "no speed condition for keepSpeed"},
        {"1\n    keepSpeed\n        speed 30\n", "no duration condition for keepSpeed"},
        {"1\n    reachSpeed\n", "no maxSpeed/minSpeed condition for reachSpeed"},
        {"1\n    reachSpeed\n        maxSpeed 10\n        minSpeed 5\n",
         "use one either maxSpeed or minSpeed condition for reachSpeed"},
        {"1\n    drift\n", "no current/total condition for drift"},
        {"1\n    drift\n        current 1\n        total 2\n", "use one either current or total condition for drift"},
        {"1\n    lifespan\n", "no _distance condition for lifespan"},
        {"1\n    offSurface\n", "offSurface quest condition missing 'validSurfaces'"},
        {"1\n    offSurface\n        validSurfaces ( road, tarmac )\n",
         "offSurface quest condition has invalid surface type; id=1 surface=tarmac"},
        {"1\n    trackpointSpeed\n        course course.nowhere\n        trackpoint 2\n        speed 10\n",
         "invalid course condition for trackpointSpeed"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.text)) << c.text;
        EXPECT_TRUE(log.Has(c.line)) << c.text << log.All();
    }
    // A file with only a remark has no entries; a successful load and the line about the missing
    // list are both accepted.
    EXPECT_TRUE(Load("# none yet\n") || log.Has("Can't find clientConditions.g")) << log.All();
}

TEST_F(ClientConditionsTest, KeepSpeedNeedsConsecutiveEvaluationsAndRestartsBelowTheSpeed)
{
    ASSERT_TRUE(Load("1\n    keepSpeed\n        speed 36\n        duration 0\n"
                     "2\n    keepSpeed\n        speed 36\n        duration 2\n"));
    ResetClientConditions(0);
    // Duration 0: the first evaluation at speed starts the timing, the second satisfies it.
    EXPECT_FALSE(Evaluate(5, AtSpeed(40)));
    EXPECT_TRUE(Evaluate(10, AtSpeed(40)));
    // The true above came from condition 1 alone: one newly done condition is enough. Condition 2
    // has been timed for only 5 ms of its 2000.
    EXPECT_TRUE(IsClientConditionDone(1));
    EXPECT_FALSE(IsClientConditionDone(2));
    // A dip below the speed restarts the two seconds.
    EXPECT_FALSE(Evaluate(1500, AtSpeed(20)));
    // The timing starts again here, at 1505. At 3500 only 1995 ms have passed, and at 3505 exactly
    // 2000, which already counts.
    EXPECT_FALSE(Evaluate(1505, AtSpeed(36.5f)));
    EXPECT_FALSE(Evaluate(3500, AtSpeed(40)));
    EXPECT_TRUE(Evaluate(3505, AtSpeed(40)));
    EXPECT_TRUE(IsClientConditionDone(2));
    // Done stays done, and a reset clears it.
    EXPECT_FALSE(Evaluate(4000, AtSpeed(0)));
    EXPECT_TRUE(IsClientConditionDone(2));
    ResetClientConditions(0);
    EXPECT_FALSE(IsClientConditionDone(1));
    EXPECT_FALSE(IsClientConditionDone(2));
}

TEST_F(ClientConditionsTest, EachKindHoldsExactlyWhereItShould)
{
    // In reachSpeed, maxSpeed is a speed to get up to and minSpeed one to get down to, so 180.01
    // km/h meets id 6 and 39.99 km/h meets id 7.
    ASSERT_TRUE(Load("3\n    offSurface\n        validSurfaces ( road )\n"
                     "4\n    useBrake\n"
                     "6\n    reachSpeed\n        maxSpeed 180\n"
                     "7\n    reachSpeed\n        minSpeed 40\n"
                     "8\n    reachSpeed\n        maxSpeed 0\n"
                     "10\n    lifespan\n        distance 5000\n"));
    struct Case {
        const char* what;
        ConditionRacer racer;
        int id;
        bool done;
    };
    auto wheels = [](int a, int b, int c, int d) {
        ConditionRacer r = AtSpeed(100);
        r.wheelSurface[0] = a; r.wheelSurface[1] = b; r.wheelSurface[2] = c; r.wheelSurface[3] = d;
        return r;
    };
    auto brake = [](float value) { ConditionRacer r = AtSpeed(100); r.brake = value; return r; };
    // The distance is what is missing from 1000 km: 995.0011 leaves 4.9989 km, just short of 5000
    // m, and 994.99 leaves 5.01 km, which is enough.
    auto lifespan = [](float km) { ConditionRacer r = AtSpeed(100); r.lifespanKm = km; return r; };
    // offSurface needs three wheels on a known surface outside the valid list. Surface 0 is not
    // counted, so three zeros and one grass make one wheel, not four.
    const Case cases[] = {
        {"two on grass", wheels(kSurfaceGrass, kSurfaceGrass, kSurfaceRoad, kSurfaceRoad), 3, false},
        {"three on grass", wheels(kSurfaceGrass, kSurfaceGrass, kSurfaceGrass, kSurfaceRoad), 3, true},
        {"unknown surface never counts", wheels(0, 0, 0, kSurfaceGrass), 3, false},
        {"brake at 0.2", brake(0.2f), 4, false},
        {"brake above 0.2", brake(0.21f), 4, true},
        {"179 km/h", AtSpeed(179), 6, false},
        {"180 km/h", AtSpeed(180.01f), 6, true},
        {"41 km/h", AtSpeed(41), 7, false},
        {"40 km/h", AtSpeed(39.99f), 7, true},
        {"maxSpeed 0 is min -1: never", AtSpeed(0), 8, false},
        {"4999 m", lifespan(995.0011f), 10, false},
        {"5000 m", lifespan(994.99f), 10, true},
    };
    for (const Case& c : cases) {
        // Done is kept until a reset. Without this one, "three on grass" would leave id 3 done and
        // the unknown surface case after it would fail.
        ResetClientConditions(0);
        // The result is ignored because other entries may be met by the same racer: standing still
        // also satisfies id 7 while id 8 is being checked.
        Evaluate(100, c.racer);
        EXPECT_EQ(IsClientConditionDone(c.id), c.done) << c.what;
    }
}

TEST_F(ClientConditionsTest, TrackpointSpeedOnlyOnTheRunsCourseAtItsGate)
{
    ResourceScope resources(GameSourcePath("/Asset"));
    // The catalog has to be loaded before the condition list, since the condition names its course
    // and is refused when the name has no id.
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    const int course = IdCatalog::IdOf("course", "course.harbourLoop");
    ASSERT_GE(course, 0) << "the catalog names the course";
    ASSERT_TRUE(Load("2\n    trackpointSpeed\n        course course.harbourLoop\n        trackpoint 12\n"
                     "        speed 100\n"));
    // Speed and gates equal those of the last, successful call, so the course alone makes this one
    // fail.
    ResetClientConditions(course + 1);
    EXPECT_FALSE(Evaluate(5, AtSpeed(150), {11, 12}));   // another course
    ResetClientConditions(course);
    EXPECT_FALSE(Evaluate(5, AtSpeed(150), {11}));
    EXPECT_FALSE(Evaluate(10, AtSpeed(90), {12}));       // too slow at the gate
    EXPECT_TRUE(Evaluate(15, AtSpeed(150), {11, 12}));
}

TEST_F(ClientConditionsTest, OutOfRangeLooksAtNeighboursInRaceOrder)
{
    ASSERT_TRUE(Load("5\n    outOfRange\n        distance 150\n"));
    ConditionRacer a, b, c;
    // Race order is a, c, b, unlike the array order. The gaps are then 100 m and 100 m, both
    // within 150, although a and b are 200 m apart.
    a.rank = 0; b.rank = 2; c.rank = 1;
    a.position = Vector3(0, 0, 0);
    c.position = Vector3(100, 0, 0);
    b.position = Vector3(200, 0, 0);   // far from the leader, 100 m from its neighbour
    const ConditionRacer* racers[] = {&a, &b, &c};
    ResetClientConditions(0);
    EXPECT_FALSE(EvaluateClientConditions(5, a, 1, racers, {}, false));   // a single racer
    EXPECT_FALSE(EvaluateClientConditions(5, a, 3, racers, {}, false));
    // The gap from c to b is now 151 m. The evaluated racer a still has its own neighbour at 100
    // m, so a gap between two others is enough.
    b.position = Vector3(251, 0, 0);
    EXPECT_TRUE(EvaluateClientConditions(10, a, 3, racers, {}, false));
}

TEST_F(ClientConditionsTest, DriftConditionsOnlyThroughTheDriftEvaluation)
{
    ASSERT_TRUE(Load("8\n    drift\n        current 3000\n9\n    drift\n        total 20000\n"));
    ResetClientConditions(0);
    EXPECT_FALSE(Evaluate(5, AtSpeed(100)));
    // This call makes id 9 done, so its own result says nothing about id 8. Joining it with the
    // check of id 8 tests only that 2999 falls short of 3000.
    EXPECT_FALSE(EvaluateDriftConditions(2999, 25000, false) && IsClientConditionDone(8));
    EXPECT_TRUE(IsClientConditionDone(9));
    EXPECT_TRUE(EvaluateDriftConditions(3000, 3000, false));
    EXPECT_TRUE(IsClientConditionDone(8));
    EXPECT_FALSE(EvaluateDriftConditions(9000, 90000, false));   // nothing new
}

TEST_F(ClientConditionsTest, DescriptionsTakeTheirValuesAndStatus)
{
    ResourceScope resources(GameSourcePath("/Asset"));
    // The string table is shared by the process, so it is emptied before the load and again at the
    // end.
    ClearStringTable();
    ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    ASSERT_TRUE(Load("1\n    keepSpeed\n        speed 100\n        duration 5\n"
                     "4\n    useBrake\n"
                     "10\n    lifespan\n        distance 5000\n"));
    ResetClientConditions(0);
    char16_t text[256] = u"untouched";
    // No condition has id 77, and the buffer must stay as it was.
    DescribeClientCondition(text, 256, 77, true, true);
    EXPECT_EQ(std::u16string(text), u"untouched");
    DescribeClientCondition(text, 256, 1, true, true);
    EXPECT_EQ(std::u16string(text), u"Drive for 5 seconds at 100 km/h or more.");
    // The first flag picks the wording, "Do not" when false. The second asks for the status, which
    // is left out here because the condition is not done.
    DescribeClientCondition(text, 256, 10, false, true);
    EXPECT_EQ(std::u16string(text), u"Do not drive 5000 m.");
    ConditionRacer braking = AtSpeed(10);
    braking.brake = 1.0f;
    // Makes id 4 done. The same state then reads as failed in the "Do not" wording and as complete
    // in the other.
    Evaluate(5, braking);
    DescribeClientCondition(text, 256, 4, false, true);
    EXPECT_EQ(std::u16string(text), u"Do not use the brake. (failed)");
    DescribeClientCondition(text, 256, 4, true, true);
    EXPECT_EQ(std::u16string(text), u"Use the brake. (complete)");
    DescribeClientCondition(text, 256, 4, true, false);
    EXPECT_EQ(std::u16string(text), u"Use the brake.");
    // Eight units hold the seven characters of "Use the" and the terminator.
    char16_t small[8];
    DescribeClientCondition(small, 8, 4, true, true);   // cut, still terminated
    EXPECT_EQ(std::u16string(small), u"Use the");
    ClearStringTable();
}

}  // namespace
