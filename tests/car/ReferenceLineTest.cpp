// Reference lines of the AI driver: extraction from replays (thinning, loop closure, the laps
// taken, the base line), preparation on hand-made lines and on the test oval (curvature, speed
// profile, sweeps, chicanes, clearances), the Bezier joint and the nearest-point search.

#include "RaceTestSupport.h"
#include "ReplayFixtures.h"

#include "car/AiController.h"
#include "car/ClientSimulator.h"
#include "tools/carsupport/AiOval.h"
#include "car/ReferenceLine.h"
#include "core/BezierSpline.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// A line point standing on a recorded state, its other fields at their defaults.
ReferencePoint PointAt(const CarStateRecord& state)
{
    ReferencePoint point;
    point.state = state;
    return point;
}

CarStateRecord RecordAt(const Vector3& position, int lap)
{
    CarStateRecord r;
    r.Clear();
    r.position = position;
    r.eventCode = lap;
    return r;
}

ReplayData ReplayOf(const std::vector<CarStateRecord>& records)
{
    ReplayData replay;
    replay.info = FixtureInfo(1);
    replay.states = records;
    return replay;
}

// A car driving the oval's centreline at speed from start metres (negative: lap 0, leaving the
// box) over the given distance, a record every 100 ms; its lap is 1 + whole laps driven.
std::vector<CarStateRecord> OvalRecords(float start, float distance, float speed = 20.0f)
{
    std::vector<CarStateRecord> records;
    for (float s = start; s < start + distance; s += speed * 0.1f) {
        const OvalPose pose = OvalCentreline(s);
        CarStateRecord r = RecordAt(pose.position, s < 0.0f ? 0 : 1 + int(s / kOvalLength));
        r.orientation = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, std::atan2(-pose.heading.x, pose.heading.y));
        r.velocity = pose.heading * speed;
        records.push_back(r);
    }
    return records;
}

// How far a point lies outside the oval's centreline (the outer wall is on the right).
float OutwardOffset(const Vector3& p)
{
    const float half = 0.5f * kOvalStraight;
    if (std::fabs(p.y) <= half)
        return std::fabs(p.x) - kOvalRadius;
    return Vector3::Distance(Vector3{p.x, p.y, 0.0f}, Vector3{0.0f, p.y > 0.0f ? half : -half, 0.0f}) - kOvalRadius;
}

ReferenceLine StraightLine(int count, float spacing = 4.0f)
{
    ReferenceLine line;
    for (int i = 0; i < count; ++i)
        line.push_back(PointAt(RecordAt(Vector3{0.0f, spacing * float(i), 0.0f}, 1)));
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        line[i].direction = (line[i + 1].Position() - line[i].Position()).Normalized();
    if (line.size() >= 2)  // a single point keeps its direction
        line.back().direction = line[line.size() - 2].direction;
    return line;
}

// Points every `step` metres along arcs of the given signed radii (positive: turning right),
// each arc `length` metres long, starting at the origin heading +y.
ReferenceLine ArcLine(const std::vector<float>& radii, float length, float step = 4.0f)
{
    ReferenceLine line;
    Vector3 p{};
    float heading = 0.0f;  // rad clockwise from +y
    line.push_back(PointAt(RecordAt(p, 1)));
    for (float r : radii) {
        for (float s = 0.0f; s < length; s += step) {
            heading += step / r;
            p = p + Vector3{std::sin(heading), std::cos(heading), 0.0f} * step;
            line.push_back(PointAt(RecordAt(p, 1)));
        }
    }
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        line[i].direction = (line[i + 1].Position() - line[i].Position()).Normalized();
    line.back().direction = line[line.size() - 2].direction;
    return line;
}

class ReferenceLineTest : public RaceTest {
protected:
    LineLimits Limits() { return ComputeLineLimits(*cars.back()->GetParams(), 1.0f, 1.0f, 1.0f); }

    // Writes the records as the course's reference replay; removed at the end of the test.
    void WriteReplay(const std::vector<CarStateRecord>& records, const char* folder = "aitest", int number = 1)
    {
        const std::string path = AiController::ReferenceReplayPath(folder, true, number);
        std::vector<ReplayFrame> frames;
        for (const CarStateRecord& r : records)
            frames.push_back(ReplayFrame{1u, {r}});
        const std::vector<std::uint8_t> bytes = WriteReplayBytes(FixtureInfo(1), {FixtureUser(0, 101)}, frames);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        written.push_back(path);
    }
    void TearDown() override
    {
        for (const std::string& path : written)
            std::filesystem::remove(path);
        RaceTest::TearDown();
    }

    std::vector<std::string> written;
};

}  // namespace

TEST(BezierSplineTest, BasisAndEndPoints)
{
    BezierSpline<Vector3, float> joint;
    joint.control[0] = Vector3{0, 0, 0};
    joint.control[1] = Vector3{1, 2, 0};
    joint.control[2] = Vector3{3, 2, 0};
    joint.control[3] = Vector3{4, 0, 1};
    EXPECT_FLOAT_EQ(joint.Evaluate(0.0f).x, 0.0f);
    EXPECT_FLOAT_EQ(joint.Evaluate(1.0f).x, 4.0f);
    EXPECT_FLOAT_EQ(joint.Evaluate(1.0f).z, 1.0f);
    EXPECT_NEAR(joint.Evaluate(0.5f).y, 1.5f, 1e-6f);  // 2 x (3/8 + 3/8)
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
            sum += BezierSpline<Vector3, float>::Basis(i, t);
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    EXPECT_EQ((BezierSpline<Vector3, float>::Basis(4, 0.5f)), 0.0f);
    EXPECT_EQ((BezierSpline<Vector3, float>::Basis(-1, 0.5f)), 0.0f);
}

TEST(ReferenceLineExtractTest, KeepsPointsMoreThanThreeMetresApart)
{
    // Exactly 3 m from the last kept point is dropped, 3.01 m kept.
    const std::vector<float> ys{0.0f, 2.9f, 3.0f, 3.01f, 6.0f, 6.02f};
    std::vector<CarStateRecord> records;
    for (float y : ys)
        records.push_back(RecordAt(Vector3{0.0f, y, 0.0f}, 0));
    ReferenceLine line;
    ASSERT_TRUE(ExtractLapLine(ReplayOf(records), 0, line));
    ASSERT_EQ(line.size(), 3u);
    EXPECT_FLOAT_EQ(line[1].Position().y, 3.01f);
    EXPECT_FLOAT_EQ(line[2].Position().y, 6.02f);
    EXPECT_FLOAT_EQ(line[0].direction.y, 1.0f);
    EXPECT_FLOAT_EQ(line[2].direction.y, 1.0f);  // the last copies the one before
    EXPECT_EQ(line[1].targetSpeed, 200.0f);
    EXPECT_EQ(line[1].radius, 10000.0f);
}

TEST(ReferenceLineExtractTest, ALapMustEndUnlessItIsLapZero)
{
    struct Case {
        std::vector<int> laps;  // of records 4 m apart
        int lap;
        bool ok;
        std::size_t points;
    };
    const Case cases[] = {
        {{1, 1, 1}, 1, false, 0},        // the recording stops inside lap 1
        {{1, 1, 1, 2}, 1, true, 3},      // a later lap ends it
        {{0, 0, 0}, 0, true, 3},         // lap 0 needs no end
        {{1, 1, 2}, 3, false, 0},        // nothing of lap 3
        {{0, 1, 0, 1, 2}, 1, true, 2},   // other laps are skipped
    };
    for (const Case& c : cases) {
        std::vector<CarStateRecord> records;
        for (std::size_t i = 0; i < c.laps.size(); ++i)
            records.push_back(RecordAt(Vector3{0.0f, 4.0f * float(i), 0.0f}, c.laps[i]));
        ReferenceLine line;
        EXPECT_EQ(ExtractLapLine(ReplayOf(records), c.lap, line), c.ok) << c.laps.size() << " lap " << c.lap;
        EXPECT_EQ(line.size(), c.points);
    }
}

TEST(ReferenceLineExtractTest, ALapClosesWithinFiveMetresAheadOfItsStart)
{
    // Lap 1 goes on for 1.5 laps of distance: the line closes its loop after one.
    std::vector<CarStateRecord> records = OvalRecords(0.0f, 1.5f * kOvalLength);
    for (CarStateRecord& r : records)
        r.eventCode = 1;
    ReferenceLine line;
    ASSERT_TRUE(ExtractLapLine(ReplayOf(records), 1, line));
    float length = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        length += Vector3::Distance(line[i].Position(), line[i + 1].Position());
    EXPECT_NEAR(length, kOvalLength, 8.0f);
    EXPECT_LT(Vector3::Distance(line.back().Position(), line.front().Position()), 5.0f + 3.1f);
    // Kept through the race, the line holds no room beyond its points.
    EXPECT_EQ(line.capacity(), line.size());
    // The first user's records only: a second car far away changes nothing.
    ReplayData two = ReplayOf({});
    two.info = FixtureInfo(2);
    for (const CarStateRecord& r : records) {
        two.states.push_back(r);
        two.states.push_back(RecordAt(Vector3{500.0f, 500.0f, 0.0f}, 1));
    }
    ReferenceLine same;
    ASSERT_TRUE(ExtractLapLine(two, 1, same));
    EXPECT_EQ(same.size(), line.size());
}

TEST_F(ReferenceLineTest, LoadTakesTheLapsTheRecordingHolds)
{
    AddCar();
    struct Case {
        float laps;     // of distance driven after 50 m of lap 0
        bool jumpMode;
        int firstLap;
        int lines;
    };
    const Case cases[] = {
        {0.5f, false, 1, 0},    // lap 1 neither ends nor closes: no line
        {2.5f, false, 1, 2},    // last lap 3: lines from lap 1 (lap 3 does not end)
        {3.5f, false, 3, 1},    // last lap 4: from lap 3
        {4.5f, false, 3, 2},    // last lap 5: laps 3 and 4
        {30.5f, false, 3, 5},   // five slots fill
        {2.5f, true, 0, 3},     // jump mode: lap 0, 1, 2
    };
    for (const Case& c : cases) {
        WriteReplay(OvalRecords(-50.0f, 50.0f + c.laps * kOvalLength, 32.0f), "aitest", c.jumpMode ? 3 : 1);
        for (int n = 1; n <= 5 && c.jumpMode; ++n) {
            if (n != 3)
                WriteReplay(OvalRecords(-50.0f, 50.0f + c.laps * kOvalLength, 32.0f), "aitest", n);
        }
        AiController ai;
        ai.SetCar(cars.back().get());
        ai.LoadReferenceLine("aitest", env, c.jumpMode);
        EXPECT_EQ(ai.GetFirstLap(), c.firstLap) << c.laps;
        if (c.lines == 0) {
            // No line, and the controller cannot drive.
            EXPECT_EQ(ai.GetAltLineCount(), 0);
            EXPECT_TRUE(ai.GetMainLine().empty());
            EXPECT_FALSE(ai.IsActive());
            continue;
        }
        EXPECT_EQ(ai.GetAltLineCount(), c.lines) << c.laps;
        EXPECT_FALSE(ai.GetMainLine().empty());
        EXPECT_EQ(RecordLap(ai.GetAltLine(0).front().state), c.firstLap);
        // The base line ends with lap 2 and knows where lap 2 starts.
        const ReferenceLine& base = ai.GetBaseLine();
        ASSERT_FALSE(base.empty());
        EXPECT_EQ(RecordLap(base.back().state), 2);
        ASSERT_GT(ai.GetPitLapIndex(), 0u);
        EXPECT_EQ(RecordLap(base[ai.GetPitLapIndex()].state), 2);
        EXPECT_EQ(RecordLap(base[ai.GetPitLapIndex() - 1].state), 1);
        if (c.jumpMode) {
            // Not joined: the first point is the first record, where lap 0 starts.
            EXPECT_NEAR(ai.GetAltLine(0).front().Position().y, OvalCentreline(-50.0f).position.y, 1e-3f);
        }
    }
}

// The computer drivers of one course hold one prepared set of lines between them, and each
// drives its copy of a line at the speeds of its own car and skills, as if it had prepared the
// line itself. The set goes with its last driver; a replay written anew is read anew.
TEST_F(ReferenceLineTest, DriversOfOneCourseShareOneSetAndDriveAtTheirOwnSpeeds)
{
    Car& carA = AddCar();
    Car& carB = AddCar();
    WriteReplay(OvalRecords(-50.0f, 50.0f + 4.5f * kOvalLength, 32.0f));  // laps 3 and 4 give lines
    auto first = std::make_unique<AiController>();
    first->SetCar(&carA);
    auto second = std::make_unique<AiController>();
    second->SetCar(&carB);
    second->SetSkills(0.7f, 0.8f, 1.0f);
    first->LoadReferenceLine("aitest", env, false);
    second->LoadReferenceLine("aitest", env, false);

    ASSERT_NE(first->GetLineSet(), nullptr);
    EXPECT_EQ(first->GetLineSet().get(), second->GetLineSet().get());
    EXPECT_EQ(first->GetLineSet().use_count(), 2);
    ASSERT_EQ(second->GetAltLineCount(), 2);
    EXPECT_EQ(&first->GetBaseLine(), &second->GetBaseLine());

    // The second driver's main line against the same lap prepared for its own car alone.
    const ReferenceLine& main = second->GetMainLine();
    int slot = 0;
    while (slot < 2 && !(second->GetAltLine(slot).front().Position() == main.front().Position()))
        ++slot;
    ASSERT_LT(slot, 2);
    ReplayData replay;
    ASSERT_TRUE(ReadReplay(replay, AiController::ReferenceReplayPath("aitest", false, 1).c_str()));
    ReferenceLine own;
    ASSERT_TRUE(ExtractLapLine(replay, second->GetFirstLap() + slot, own));
    const float grip = carB.GetSimulator()->GetRaceRules().ruleGripFactor;
    PrepareReferenceLine(own, ComputeLineLimits(*carB.GetParams(), grip, 0.7f, 0.8f), env, false);
    ASSERT_EQ(main.size(), own.size());
    const ReferenceLine& shared = second->GetAltLine(slot);
    int slower = 0;
    for (std::size_t i = 0; i < own.size(); ++i) {
        ASSERT_EQ(main[i].Position(), own[i].Position()) << i;
        EXPECT_FLOAT_EQ(main[i].targetSpeed, own[i].targetSpeed) << i;
        EXPECT_FLOAT_EQ(main[i].lateralG, own[i].lateralG) << i;
        EXPECT_FLOAT_EQ(main[i].leftClearance, own[i].leftClearance) << i;
        slower += main[i].targetSpeed < shared[i].targetSpeed ? 1 : 0;
    }
    EXPECT_GT(slower, 0) << "the shared line keeps the speeds of the car it was prepared with";

    // A replay recorded again is another set, even while the old one is held.
    WriteReplay(OvalRecords(-50.0f, 50.0f + 5.5f * kOvalLength, 32.0f));
    AiController third;
    third.SetCar(&carA);
    third.LoadReferenceLine("aitest", env, false);
    EXPECT_NE(third.GetLineSet().get(), first->GetLineSet().get());
    EXPECT_EQ(third.GetAltLineCount(), 3);

    const std::weak_ptr<const AiLineSet> held = first->GetLineSet();
    first.reset();
    EXPECT_FALSE(held.expired());
    second.reset();
    EXPECT_TRUE(held.expired());
}

TEST_F(ReferenceLineTest, AReplayThatCannotBeReadSwitchesTheDriverOff)
{
    AddCar();
    AiController ai;
    ai.SetCar(cars.back().get());
    ai.LoadReferenceLine("no-such-course", env, false);
    EXPECT_FALSE(ai.IsActive());
    EXPECT_EQ(ai.GetAltLineCount(), 0);
    ai.SetActive(true);
    EXPECT_FALSE(ai.IsActive());  // no main line, no driving
}

TEST_F(ReferenceLineTest, TheJumpModeReplayIsOneOfFive)
{
    for (int i = 0; i < 2000; ++i) {
        const int pick = GlobalRandom().RandomIntBelow(1, 6);
        ASSERT_GE(pick, 1);
        ASSERT_LE(pick, 5);
    }
    EXPECT_NE(AiController::ReferenceReplayPath("c", true, 5).find("/c/ai05.qvr"), std::string::npos);
    EXPECT_NE(AiController::ReferenceReplayPath("c", false, 5).find("/c/ai01.qvr"), std::string::npos);
}

TEST_F(ReferenceLineTest, StraightsBendsAndChicanesGetTheirSpeeds)
{
    AddCar();
    const LineLimits limits = Limits();

    ReferenceLine straight = StraightLine(40);
    PrepareReferenceLine(straight, limits, nullptr, true);
    for (std::size_t i = 1; i + 1 < straight.size(); ++i) {
        EXPECT_EQ(straight[i].radius, kLineStraightRadius);
        EXPECT_EQ(straight[i].targetSpeed, kLineMaxSpeed);
    }

    // Too short for a curvature: the top speed, never the 200 of extraction.
    for (int count : {1, 2}) {
        ReferenceLine stub = StraightLine(count);
        PrepareReferenceLine(stub, limits, nullptr, false);
        for (const ReferencePoint& p : stub)
            EXPECT_EQ(p.targetSpeed, kLineMaxSpeed) << count;
    }

    // A long left bend of the oval's radius: 21.2 m/s within 5 % for the sample car.
    ReferenceLine bend = ArcLine({-kOvalRadius}, 120.0f, 3.5f);
    PrepareReferenceLine(bend, limits, nullptr, true);
    const ReferencePoint& middle = bend[bend.size() / 2];
    EXPECT_NEAR(middle.radius, kOvalRadius, 0.5f);
    EXPECT_NEAR(middle.targetSpeed, 21.2f, 21.2f * 0.05f);
    EXPECT_LT(middle.turnAngle, 0.0f);  // a left turn
    EXPECT_NEAR(middle.lateralG, middle.targetSpeed * middle.targetSpeed / middle.radius / 9.8f, 1e-4f);

    // Tight right then left (8 m radii, too tight for the wider look at the radius): where the
    // direction changes the speed the radius allows is taken times sqrt(0.8); the same radius
    // away from the change keeps it all.
    ReferenceLine chicane = ArcLine({8.0f, -8.0f}, 30.0f, 2.0f);
    PrepareReferenceLine(chicane, limits, nullptr, true);
    const auto cornerSpeed = [&](const ReferencePoint& p) {
        const float v3 = std::clamp(std::sqrt(p.radius * limits.latSkill * limits.latStatic * 9.8f), 5.0f, 150.0f);
        return std::clamp(std::sqrt(p.radius * limits.LatCap(v3, p)), 5.0f, 150.0f);
    };
    int changes = 0;
    for (std::size_t i = 6; i + 5 < chicane.size(); ++i) {
        const ReferencePoint& p = chicane[i];
        if (p.radius < 500.0f && chicane[i - 5].radius < 500.0f && chicane[i + 5].radius < 500.0f &&
            chicane[i - 5].turnAngle > 0.0f && chicane[i + 5].turnAngle < 0.0f) {
            ++changes;
            EXPECT_NEAR(p.targetSpeed / cornerSpeed(p), std::sqrt(0.8f), 0.005f) << i;
        }
    }
    EXPECT_GT(changes, 0);
    EXPECT_NEAR(chicane[2].targetSpeed / cornerSpeed(chicane[2]), 1.0f, 0.005f);
    EXPECT_NEAR(chicane[2].radius, 8.0f, 0.1f);
}

TEST_F(ReferenceLineTest, TheOvalLineBrakesInTimeAndMeasuresItsWalls)
{
    AddCar();
    ASSERT_NE(BuildAiOval(*env), nullptr);
    ReferenceLine line;
    ASSERT_TRUE(ExtractLapLine(ReplayOf(OvalRecords(10.0f, 1.2f * kOvalLength, 25.0f)), 1, line));
    const LineLimits limits = Limits();
    PrepareReferenceLine(line, limits, env, false);
    // Joined: the first point follows the last within the spacing.
    EXPECT_LT(Vector3::Distance(line.back().Position(), line.front().Position()), 6.0f);
    float slowest = 1e9f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const ReferencePoint& p = line[i];
        EXPECT_GE(p.targetSpeed, kLineMinSpeed);
        EXPECT_LE(p.targetSpeed, kLineMaxSpeed);
        slowest = std::min(slowest, p.targetSpeed);
        EXPECT_NEAR(p.tiltCos, 1.0f, 1e-4f);
        EXPECT_NEAR(p.bank, 0.0f, 1e-4f);
        // The walls are 7 m either side of the centreline: the clearances are the point's own
        // distances to them (the joint leaves the centreline a little).
        const float outward = OutwardOffset(p.Position());
        EXPECT_NEAR(p.leftClearance, kOvalHalfWidth + outward, 0.05f) << i;
        EXPECT_NEAR(p.rightClearance, kOvalHalfWidth - outward, 0.05f) << i;
        if (i + 1 < line.size()) {
            const float vi = p.targetSpeed;
            const float vn = line[i + 1].targetSpeed;
            const float d = Vector3::Distance(p.Position(), line[i + 1].Position());
            EXPECT_LE(vi * vi, (vn * vn + 2.0f * limits.LongCap(vn, p) * d) * 1.01f) << i;
        }
    }
    EXPECT_NEAR(slowest, 21.2f, 21.2f * 0.05f);
    EXPECT_TRUE(env->GetDebugLines().empty());  // nobody draws them
}

TEST_F(ReferenceLineTest, DebugLinesAreQueuedOnlyWhileDrawing)
{
    AddCar();
    ReferenceLine line = ArcLine({-60.0f}, 200.0f);
    ReferenceLine same = line;
    PrepareReferenceLine(line, Limits(), env, false);
    EXPECT_TRUE(env->GetDebugLines().empty());
    env->SetDebugDrawing(true);
    PrepareReferenceLine(same, Limits(), env, false);
    EXPECT_GT(env->GetDebugLines().size(), same.size());  // the joint's and the speed's
}

TEST(ReferenceLineSearchTest, NearestPoint)
{
    ReferenceLine line = StraightLine(20, 4.0f);
    struct Case {
        Vector3 probe;
        std::size_t expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0},
        {{0.5f, 9.0f, 0.0f}, 2},    // 8 m is nearer than 12
        {{0.0f, 10.0f, 0.0f}, 2},   // 8 and 12 equally near: the earlier
        {{0.0f, 200.0f, 0.0f}, 18}, // the last point is never taken
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNearestLinePoint(line, c.probe), c.expected) << c.probe.y;
    // Once within sqrt(10) m and past points beyond sqrt(20) m the search stops: a later point
    // nearer still is not found.
    ReferenceLine loop = StraightLine(10, 4.0f);
    loop[8].state.position = Vector3{0.0f, 8.1f, 0.0f};
    EXPECT_EQ(FindNearestLinePoint(loop, Vector3{0.0f, 8.1f, 0.0f}), 2u);
    EXPECT_EQ(FindNearestLinePoint(ReferenceLine{}, Vector3{}), 0u);
    EXPECT_EQ(FindNearestLinePoint(StraightLine(1), Vector3{}), 0u);
}
