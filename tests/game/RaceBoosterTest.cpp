// The rocket booster of a race: only where the room and the car allow it, the part used up once
// a race, a short press charged for both phases, the two phases' thrust values, the blur of
// each burn built on the last, the window's empty and charging states.

#include "game/RaceBooster.h"

#include "car/CarPhysicsData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The booster's changes as the car, the gauge, the scene and the session would take them.
class Recorded : public BoosterOutput {
public:
    void SetBurn(std::int32_t ms, float value) override
    {
        burnMs = ms;
        thrust = value;
    }
    void SetSecondPhase(std::int32_t value, float thrust2Value) override
    {
        secondValue = value;
        // Counted as well as stored, so a test can tell one start of the second phase from a
        // repeat in later frames.
        thrust2 = thrust2Value;
        ++secondPhases;
    }
    void SetGauge(float fraction) override { gauge = fraction; }
    // Hands back the value it replaces, which lets the booster restore the scene's blur when the
    // burn ends.
    float ExchangeBlur(float value) override
    {
        const float previous = blur;
        blur = value;
        return previous;
    }
    // A list rather than a flag, so a part used up twice would show.
    void ConsumePart(std::int32_t partId) override { consumed.push_back(partId); }
    void PlayDenied() override { ++denied; }

    // -1 marks a value that was not set; 0 would not do, because the end of a burn sets 0.
    std::int32_t burnMs = -1;
    float thrust = -1.0f;
    std::int32_t secondValue = -1;
    float thrust2 = -1.0f;
    int secondPhases = 0;
    float gauge = -1.0f;
    float blur = 0.2f;   // the scene's own blur
    std::vector<std::int32_t> consumed;
    int denied = 0;
};

// Round numbers for the sums below: a full charge lasts 3000 ms, and the two phases of a short
// press cost 500 + 200 = 700.
BoosterRecord Record()
{
    BoosterRecord record;
    record.capacity = 3000;
    record.readyDelay = 1000;
    record.thrust = 200.0f;
    record.thrust2 = 1.0f;
    record.phase1Time = 500;
    record.phase2Value = 200;
    record.partId = 77;
    return record;
}

// The end of the countdown makes the booster ready at once; without that call it would first have
// to wait out the 1000 ms ready delay.
RaceBooster ReadyBooster()
{
    RaceBooster booster;
    booster.SetRecord(Record());
    booster.OnCountdownEnd();
    return booster;
}

TEST(RaceBoosterTest, OnlyARacingSeatWithAnInstalledRocketInARoomThatAllowsItHasABooster)
{
    RocketSpec rocket{};
    rocket.valid = 1;
    rocket.time = 4000;
    rocket.rechargeTime = 2500;
    rocket.torque = 0.5f;
    rocket.delay = 600;
    rocket.seconds = 300;
    rocket.gravity = 2.0f;
    struct Case {
        bool allowed;
        std::int32_t partId;
        bool withRocket;
        bool rocketValid;
        bool expected;
    };
    const Case cases[] = {
        {true, 12, true, true, true},
        {false, 12, true, true, false},   // option byte D clear
        {true, 0, true, true, false},     // no booster part installed
        {true, 12, false, true, false},   // the car has no rocket block
        {true, 12, true, false, false},
    };
    // The same calls run for each case, refused or not: with the countdown ended, a press that
    // fails does so for want of a booster and not because of the ready delay.
    for (const Case& c : cases) {
        RocketSpec spec = rocket;
        spec.valid = c.rocketValid ? 1 : 0;
        RaceBooster booster;
        Recorded out;
        EXPECT_EQ(booster.SetupBooster(c.allowed, c.partId, c.withRocket ? &spec : nullptr), c.expected);
        booster.OnCountdownEnd();
        EXPECT_EQ(booster.FireBooster(out, true), c.expected);
        const BoosterDisplay shown = booster.Update(out, 10, true, false, 5000, 0);
        EXPECT_EQ(shown.window, c.expected);
        if (!c.expected) {
            EXPECT_TRUE(out.consumed.empty());
            EXPECT_EQ(out.burnMs, -1) << "a seat without a booster changes nothing on the car";
        }
    }
    // Checks how the rocket block maps onto the record: a torque of 0.5 becomes a thrust of 200,
    // while the times and the gravity pass through unchanged. The booster starts with a full
    // charge.
    RaceBooster booster;
    ASSERT_TRUE(booster.SetupBooster(true, 12, &rocket));
    const BoosterRecord& record = booster.GetRecord();
    EXPECT_EQ(record.capacity, 4000);
    EXPECT_EQ(record.readyDelay, 2500);
    EXPECT_FLOAT_EQ(record.thrust, 200.0f);
    EXPECT_FLOAT_EQ(record.thrust2, 2.0f);
    EXPECT_EQ(record.phase1Time, 600);
    EXPECT_EQ(record.phase2Value, 300);
    EXPECT_EQ(record.partId, 12);
    EXPECT_EQ(booster.GetCharge(), 4000);
    EXPECT_FLOAT_EQ(booster.GetGauge(), 1.0f);
}

TEST(RaceBoosterTest, TwoBurnsUseThePartOnce)
{
    RaceBooster booster = ReadyBooster();
    Recorded out;
    ASSERT_TRUE(booster.FireBooster(out, true));
    booster.EndBooster(out);
    // A frame as long as the ready delay, since the end of a burn sets the ready timer back to 0
    // and the next press would be denied.
    booster.Update(out, 1000, true, false, 10000, 0);   // the ready delay again
    ASSERT_TRUE(booster.FireBooster(out, true));
    EXPECT_EQ(out.consumed, std::vector<std::int32_t>{77});
}

TEST(RaceBoosterTest, AShortPressCostsBothPhases)
{
    RaceBooster booster = ReadyBooster();
    Recorded out;
    ASSERT_TRUE(booster.FireBooster(out, true));
    EXPECT_EQ(out.burnMs, 3000);
    EXPECT_FLOAT_EQ(out.thrust, 200.0f);
    // 300 ms is less than the first phase's 500, so the burn is released before the second phase
    // begins.
    booster.Update(out, 300, true, false, 10000, 0);
    EXPECT_EQ(booster.GetPhase(), 1);
    booster.EndBooster(out);
    // The charge is not billed by the 300 ms held: the whole first phase and the second are paid,
    // 500 + 200 = 700, which leaves 2300.
    EXPECT_EQ(booster.GetCharge(), 3000 - 700);
    EXPECT_EQ(out.burnMs, 0);
    EXPECT_FLOAT_EQ(out.thrust, 0.0f);
    // Released in the first phase: the second phase still pushes.
    EXPECT_EQ(out.secondValue, 200);
    EXPECT_FLOAT_EQ(out.thrust2, 1.0f);
    EXPECT_FLOAT_EQ(out.gauge, 2300.0f / 3000.0f);
    EXPECT_EQ(booster.GetReadyTimer(), 0);
    // Not ready again before the delay: denied.
    EXPECT_FALSE(booster.FireBooster(out, true));
    EXPECT_EQ(out.denied, 1);
}

TEST(RaceBoosterTest, AHeldBurnRunsBothPhasesUntilTheChargeIsSpent)
{
    RaceBooster booster = ReadyBooster();
    Recorded out;
    ASSERT_TRUE(booster.FireBooster(out, true));
    int frames = 0;
    // The frame limit keeps the loop from hanging if the burn should fail to end.
    while (booster.GetPhase() != 0 && frames < 1000) {
        booster.Update(out, 100, true, false, 10000, 0);
        ++frames;
        if (booster.GetPhase() == 2) {
            EXPECT_EQ(out.secondValue, 200);
        }
    }
    EXPECT_EQ(out.secondPhases, 1);
    // After 30 frames of 100 ms the burn has lasted exactly 3000 ms and still runs; the 31st frame
    // passes the charge and ends it, and the charge stops at 0 instead of going negative.
    EXPECT_EQ(frames, 31) << "the burn ends in the frame that passes the charge";
    EXPECT_EQ(booster.GetCharge(), 0);
    EXPECT_FLOAT_EQ(out.gauge, 0.0f);
    // Empty: a press is denied, the icon is red with the warning; a refill turns it white.
    booster.Update(out, 1000, true, false, 20000, 0);
    EXPECT_FALSE(booster.FireBooster(out, true));
    EXPECT_EQ(out.denied, 1);
    BoosterDisplay shown = booster.Update(out, 10, true, false, 20000, 0);
    EXPECT_TRUE(shown.iconRed);
    EXPECT_TRUE(shown.emptyWarning);
    // A third of the capacity is enough to clear both the red icon and the warning.
    booster.AddCharge(out, 1000);
    shown = booster.Update(out, 10, true, false, 20000, 19900);
    EXPECT_FALSE(shown.iconRed);
    EXPECT_FALSE(shown.emptyWarning);
    EXPECT_FALSE(shown.iconShown) << "the icon blinks off at a refilled second";
    // 200 ms later, with the same last argument, the icon is back: the gap was a blink and not a
    // hidden icon.
    shown = booster.Update(out, 10, true, false, 20200, 19900);
    EXPECT_TRUE(shown.iconShown);
}

TEST(RaceBoosterTest, EachBurnsBlurBuildsOnTheLastUpToTheMaximum)
{
    RaceBooster booster = ReadyBooster();
    booster.SetBlur(BoosterBlur{0.0f, 0.05f, 0.0005f, 0.42f});
    Recorded out;
    ASSERT_TRUE(booster.FireBooster(out, true));
    // The burn replaces the scene's 0.2 instead of adding to it, so the first burn's blur can be
    // the lower one.
    EXPECT_FLOAT_EQ(out.blur, 0.15f);
    booster.EndBooster(out);
    EXPECT_FLOAT_EQ(out.blur, 0.2f) << "the scene's own blur between burns";
    booster.Update(out, 1000, true, false, 10000, 0);
    ASSERT_TRUE(booster.FireBooster(out, true));
    // The booster keeps its own sum across burns although the scene went back to 0.2 in between:
    // 0.15 + 0.15 = 0.30. A third step would reach 0.45 and is held at 0.42.
    EXPECT_FLOAT_EQ(out.blur, 0.30f);
    booster.EndBooster(out);
    EXPECT_FLOAT_EQ(out.blur, 0.2f);
    booster.Update(out, 1000, true, false, 10000, 0);
    ASSERT_TRUE(booster.FireBooster(out, true));
    EXPECT_FLOAT_EQ(out.blur, 0.42f) << "never above the maximum";
}

TEST(RaceBoosterTest, TheReadyDelayRunsOnlyForAPlayerAndChargingShowsWhileRacing)
{
    RaceBooster booster;
    // No countdown end here, so the ready timer starts at 0 and has to be run up by frames.
    booster.SetRecord(Record());
    Recorded out;
    BoosterDisplay shown = booster.Update(out, 400, true, false, 10000, 0);
    EXPECT_TRUE(shown.charging);
    EXPECT_TRUE(shown.iconRed);
    EXPECT_FALSE(booster.CanRefill());
    booster.Update(out, 400, true, true, 10000, 0);   // an observer's frame
    // Still 400 after two frames of 400 ms, as the observer's frame does not count.
    EXPECT_EQ(booster.GetReadyTimer(), 400);
    // 400 + 600 reaches the delay of 1000 exactly, and that is enough to be ready.
    shown = booster.Update(out, 600, true, false, 10000, 0);
    EXPECT_FALSE(shown.charging);
    EXPECT_TRUE(booster.CanRefill());
    // Outside Racing or Finished the button does nothing.
    EXPECT_FALSE(booster.FireBooster(out, false));
    // The booster is ready and charged, yet the press is ignored without the denied sound, unlike
    // a press made too early or on an empty charge.
    EXPECT_EQ(out.denied, 0);
}

}  // namespace
