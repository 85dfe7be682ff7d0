// The pit between the gates: when a car stops in its pit, how long the stop is planned by the
// driver's intelligence (never zero), what the stop services and when the car leaves, the pit
// lane's modes, the emergency refuel, and the sound and flags of a contact by its impulse.

#include "game/PitService.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Draws in order from a list; past its end the lowest value.
class Draws {
public:
    explicit Draws(std::deque<int> values) : values(std::move(values)) {}
    PitDraw Fn()
    {
        return [this](int low, int high) {
            calls.push_back({low, high});
            if (values.empty())
                return low;
            const int v = values.front();
            values.pop_front();
            return v;
        };
    }
    std::deque<int> values;
    std::deque<std::pair<int, int>> calls;
};

PitCar WornCarInLane()
{
    PitCar car;
    car.mode = kPitModeLane;
    car.speed = 3.0f;
    car.nearOwnPit = true;
    car.fuel = 0.3f;
    for (int w = 0; w < 4; ++w) {
        car.wear[w] = 0.6f;
        car.wearFlag[w] = 2;
    }
    return car;
}

TEST(PitServiceTest, TheStopsPlannedLengthByIntelligenceAndDraw)
{
    struct Case {
        int intelligence;
        int draw;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0, 100, 12000}, {0, 0, 12000},   {30, 100, 2000}, {30, 50, 7000},
        {31, 100, 2000},                  // 31 / 3 truncates to 10
        {36, 100, 1000}, {60, 100, 1000}, // planned 0 or less: never shorter than 1000 ms
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanPitDuration(c.intelligence, c.draw), c.expected) << c.intelligence << " " << c.draw;
}

TEST(PitServiceTest, ACarStopsOnlySlowAndAtItsOwnPitOutsideATimeAttack)
{
    struct Case {
        int mode;
        float speed;
        bool near;
        bool timeAttack;
        bool stops;
    };
    const Case cases[] = {
        {kPitModeLane, 9.9f, true, false, true},    {kPitModeLane, 10.5f, true, false, false},
        {kPitModeLane, 3.0f, false, false, false},  {kPitModeLane, 3.0f, true, true, false},
        {kPitModeDriving, 3.0f, true, false, false},
    };
    for (const Case& c : cases) {
        PitCar car = WornCarInLane();
        car.mode = c.mode;
        car.speed = c.speed;
        car.nearOwnPit = c.near;
        PitRecord pit;
        Draws draws({100, 2});
        const PitReport report = UpdatePitStop(pit, car, true, c.timeAttack, 30, 50000, 5, draws.Fn());
        EXPECT_EQ(report.stopped, c.stops) << c.mode << " " << c.speed;
        EXPECT_EQ(car.mode == kPitModeStopped, c.stops);
        if (c.stops) {
            EXPECT_EQ(pit.pitDuration, 2000);
            EXPECT_EQ(pit.pitEnd, 52000);
            EXPECT_FALSE(pit.pitMistake);
            // The mistake's chance: one in max(6 x 30 - 56, 4).
            ASSERT_EQ(draws.calls.size(), 2u);
            EXPECT_EQ(draws.calls[1], std::make_pair(1, 124));
        }
    }
    // Off every gate: nothing at all.
    PitCar car = WornCarInLane();
    PitRecord pit;
    Draws draws({});
    EXPECT_FALSE(UpdatePitStop(pit, car, false, false, 0, 0, 5, draws.Fn()).stopped);
    EXPECT_EQ(car.mode, kPitModeLane);
}

TEST(PitServiceTest, AStopServicesTheCarAndLetsItGoWhenDoneOrWhenTimeIsUp)
{
    // Intelligence 0: planned 12000 ms; the tyres change once less than 40 % is left at the latest.
    PitCar car = WornCarInLane();
    PitRecord pit;
    Draws draws({0, 2});   // a draw of 0, no mistake; every tyre draw after that 0 (below 5)
    std::int32_t now = 10000;
    ASSERT_TRUE(UpdatePitStop(pit, car, true, false, 0, now, 5, draws.Fn()).stopped);
    EXPECT_EQ(pit.pitDuration, 12000);
    bool jacked = false;
    PitReport last;
    while (car.mode == kPitModeStopped && now < 30000) {
        now += 5;
        last = UpdatePitStop(pit, car, true, false, 0, now, 5, draws.Fn());
        jacked = jacked || car.jacked;
    }
    EXPECT_TRUE(jacked);
    EXPECT_EQ(car.mode, kPitModeLeaving);
    EXPECT_FALSE(car.jacked) << "let down when leaving";
    EXPECT_TRUE(last.left);
    EXPECT_FLOAT_EQ(car.fuel, 1.0f);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(car.wear[w], 0.0f);
    // 0.7 fuel at 1/12000 a ms: done at 8400 ms, before the planned end.
    EXPECT_NEAR(double(now - 10000), 8400.0, 10.0);
}

TEST(PitServiceTest, AFumbledStopWaitsItsExtraTimeAndTheBoosterIsRecharged)
{
    PitCar car = WornCarInLane();
    car.fuel = 0.99f;
    car.hasBooster = true;
    car.boosterCapacity = 3000;
    car.boosterCharge = 2990;
    PitRecord pit;
    Draws draws({100, 1, 3000});   // planned 2000 ms, a mistake, 3000 ms extra
    std::int32_t now = 0;
    ASSERT_TRUE(UpdatePitStop(pit, car, true, false, 30, now, 5, draws.Fn()).stopped);
    ASSERT_TRUE(pit.pitMistake);
    EXPECT_EQ(pit.pitExtra, 3000);
    // Every tyre draw 0: serviced at once once less than 70 % is left.
    bool extraShown = false;
    while (car.mode == kPitModeStopped && now < 20000) {
        now += 5;
        const PitReport report = UpdatePitStop(pit, car, true, false, 30, now, 5, draws.Fn());
        if (report.extraShown) {
            extraShown = true;
            EXPECT_FLOAT_EQ(report.extraSeconds, 3.0f);
        }
    }
    EXPECT_TRUE(extraShown);
    EXPECT_EQ(car.boosterCharge, 3000);
    EXPECT_EQ(car.mode, kPitModeLeaving);
    // The planned 2000 ms end holds: the extra time only waits inside it.
    EXPECT_LE(now, 2000);
}

TEST(PitServiceTest, ThePitLanesModes)
{
    EXPECT_EQ(PitLaneMode(kPitModeDriving, true), kPitModeLane);
    EXPECT_EQ(PitLaneMode(kPitModeLane, true), kPitModeLane);
    EXPECT_EQ(PitLaneMode(kPitModeLeaving, true), kPitModeLeaving);
    EXPECT_EQ(PitLaneMode(kPitModeLane, false), kPitModeDriving);
    EXPECT_EQ(PitLaneMode(kPitModeLeaving, false), kPitModeDriving);
    EXPECT_EQ(PitLaneMode(kPitModeStopped, false), kPitModeStopped);
    EXPECT_EQ(PitLaneMode(kPitModeHeld, false), kPitModeHeld);
}

TEST(PitServiceTest, AnEmergencyRefuelAddsAtMostAFifthOverFiveSecondsAndWaitsForTheCarToStand)
{
    Refuel refuel;
    refuel.active = true;
    float fuel = 0.05f;
    int mode = kPitModeDriving;
    // Moving: nothing but the window.
    RefuelReport report = UpdateRefuel(refuel, 5.0f, fuel, mode, 5);
    EXPECT_TRUE(report.windowShown);
    EXPECT_EQ(mode, kPitModeDriving);
    EXPECT_FLOAT_EQ(fuel, 0.05f);
    int steps = 0;
    while (refuel.active && steps < 5000) {
        UpdateRefuel(refuel, 0.2f, fuel, mode, 5);
        ++steps;
        if (refuel.active) {
            EXPECT_EQ(mode, kPitModeHeld);
        }
    }
    EXPECT_FLOAT_EQ(fuel, 0.2f);
    EXPECT_LE(refuel.refuelled, 0.2f + 1e-6f);
    EXPECT_EQ(mode, kPitModeDriving);
    // 0.15 at 0.2 per 5000 ms: 750 steps of 5 ms, then one that ends it.
    EXPECT_NEAR(steps, 751, 2);

    // Nearly empty: the whole fifth in 5000 ms, never more.
    Refuel second;
    second.active = true;
    fuel = 0.0f;
    for (int t = 0; t < 5000; t += 5)
        UpdateRefuel(second, 0.0f, fuel, mode, 5);
    EXPECT_NEAR(fuel, 0.2f, 1e-4f);
    for (int t = 0; t < 5000; t += 5)
        UpdateRefuel(second, 0.0f, fuel, mode, 5);
    EXPECT_LE(fuel, 0.2f + 1e-6f);
    EXPECT_FALSE(second.active);
}

TEST(PitServiceTest, AContactsSoundAndFlagsByItsImpulse)
{
    const float w = 2000.0f * 9.80665f;   // two 1000 kg cars
    struct Case {
        int cars;
        float mass;
        float impulse;
        const char* sound;
        float volume;
        std::uint32_t flags;
        int kind;
    };
    const Case cases[] = {
        {1, 1000.0f, 196133.0f, "sound.cartoterrain", 0.75f, kEventTerrainContact, 0},
        {1, 1000.0f, 0.0f, "sound.cartoterrain", 0.5f, kEventTerrainContact, 0},
        {1, 1000.0f, 1e9f, "sound.cartoterrain", 1.0f, kEventTerrainContact, 0},
        {2, 2000.0f, 2.5f * w, "sound.weakcartocar", 0.625f, kEventWeakCarContact, 1},
        {2, 2000.0f, 10.0f * w, "sound.weakcartocar", 1.0f, kEventWeakCarContact, 1},
        {2, 2000.0f, 15.0f * w, "sound.strongcartocar", 0.625f, kEventStrongCarContact, 1},
        {2, 2000.0f, 50.0f * w, "sound.strongcartocar", 1.0f, kEventStrongCarContact, 1},
    };
    for (const Case& c : cases) {
        const ContactSound sound = ClassifyContact(c.cars, c.mass, c.impulse);
        EXPECT_STREQ(sound.sound, c.sound) << c.impulse;
        EXPECT_NEAR(sound.volume, c.volume, 1e-4f) << c.impulse;
        EXPECT_EQ(sound.flags, c.flags);
        EXPECT_EQ(sound.kind, c.kind);
    }
}

}  // namespace
