/*
 * Checks what Joystick sends to a force feedback device by giving it a HapticSink that records
 * calls instead of driving hardware. The controller itself is a virtual SDL wheel opened through
 * the real InputBackend, and time comes from gNowMs, which the tests move by hand. Setters on the
 * joystick only store what is wanted; the next Poll turns that into set, start and stop calls.
 * These land in SinkRecord, where tests look them up by effect id. The fixture owns the record, so
 * it can still be read after the joystick and its sink are gone.
 */
#include "device/ForceFeedback.h"
#include "device/InputJoystick.h"
#include "platform/HapticSink.h"
#include "platform/InputBackend.h"
#include "tests/support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Milliseconds in an unsigned 32-bit counter, so it wraps to 0 after 0xFFFFFFFF; one test relies
// on that.
std::uint32_t gNowMs = 0;
std::uint32_t FakeClock() { return gNowMs; }

// One call as the sink received it. Only a "set" fills in effect and start; the other operations
// store an empty effect and false.
struct SinkCall {
    std::string op;  // "set", "start", "stop", "destroy"
    int id;
    HapticEffect effect;
    bool start;
};

// What the stand-in device was told, and how it should behave; outlives the sink.
struct SinkRecord {
    // Holds accepted effects only, so its indexes close up after a refusal while the effect ids
    // keep their gaps.
    std::vector<HapticEffect> created;
    std::vector<SinkCall> calls;
    std::set<HapticEffectType> unsupported;
    std::set<int> refusedCreations;  // creation order numbers the device refuses
    bool failSetParameters = false;
    bool failStart = false;
    bool statusUnknown = false;
    // Changed by Start, Stop and a SetParameters that asks for a start. Time does not end an
    // effect here: a 300 ms jolt still counts as playing until it is stopped.
    std::map<int, bool> playing;

    // Returns copies in call order, so a result taken earlier does not change when more calls are
    // recorded.
    std::vector<SinkCall> CallsFor(int id, const std::string& op) const
    {
        std::vector<SinkCall> out;
        for (const SinkCall& call : calls) {
            if (call.id == id && call.op == op)
                out.push_back(call);
        }
        return out;
    }
};

class StandInSink : public HapticSink {
public:
    static constexpr int kFirstId = 10;  // effect ids unlike the engine's slot numbers

    // Keeps a plain pointer without owning it; the record has to outlive the sink, because
    // destroying the joystick still writes to it.
    explicit StandInSink(SinkRecord* record) : record(record) {}

    bool Supports(HapticEffectType type) const override { return record->unsupported.count(type) == 0; }

    // The counter advances on a refusal too, so the ids of later effects do not move. With
    // creations 0 and 4 refused, the remaining three get ids 11, 12 and 13.
    int CreateEffect(const HapticEffect& effect) override
    {
        const int order = creations++;
        if (record->refusedCreations.count(order) != 0)
            return -1;
        record->created.push_back(effect);
        return kFirstId + order;
    }

    bool SetParameters(int id, const HapticEffect& effect, bool start) override
    {
        // Recorded before the failure switch is looked at, so tests can count attempts that the
        // device turned down.
        record->calls.push_back({"set", id, effect, start});
        if (record->failSetParameters)
            return false;
        if (start)
            record->playing[id] = true;
        return true;
    }

    bool Start(int id) override
    {
        record->calls.push_back({"start", id, {}, false});
        // A failed start leaves the effect not playing, so the next status query does not report
        // it as running.
        if (record->failStart)
            return false;
        record->playing[id] = true;
        return true;
    }

    bool Stop(int id) override
    {
        record->calls.push_back({"stop", id, {}, false});
        record->playing[id] = false;
        return true;
    }

    int GetStatus(int id) override
    {
        if (record->statusUnknown)
            return kStatusUnknown;
        // An id not seen before is inserted as false, so an effect that was never started reports
        // stopped.
        return record->playing[id] ? kStatusPlaying : kStatusStopped;
    }

    void DestroyEffect(int id) override { record->calls.push_back({"destroy", id, {}, false}); }

private:
    SinkRecord* record;
    int creations = 0;
};

// The ids the stand-in gives the five effects when it refuses none.
constexpr int kConstant = StandInSink::kFirstId + 0;
constexpr int kFriction = StandInSink::kFirstId + 1;
constexpr int kVibration1 = StandInSink::kFirstId + 2;
constexpr int kVibration2 = StandInSink::kFirstId + 3;
constexpr int kJolt = StandInSink::kFirstId + 4;

// A virtual wheel read through the real backend, its force feedback going to the stand-in.
class ForceFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is shared by all tests in the process and some leave it at odd values, so
        // every test sets it again.
        gNowMs = 1000;
        backend = InputBackend::Start();
        ASSERT_NE(backend, nullptr);
        // SDL needs its joystick subsystem running to attach a virtual device, so this comes after
        // the backend has started. The wheel has 3 axes, 8 buttons and no hats.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 3, 8, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
    }

    void TearDown() override
    {
        // The joystick holds a controller opened by the backend, so it goes first. Flushing the
        // queue afterwards keeps device events of this test from reaching the next one.
        joystick.reset();
        backend.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Makes the wheel; the record's behaviour switches must be set before.
    void MakeJoystick(bool withSink = true)
    {
        std::unique_ptr<InputController> controller = backend->OpenController(0);
        ASSERT_NE(controller, nullptr);
        // Left null when withSink is false, which is how a controller without force feedback looks
        // to Joystick.
        std::unique_ptr<HapticSink> sink;
        if (withSink)
            sink = std::make_unique<StandInSink>(&record);
        joystick = std::make_unique<Joystick>(std::move(controller), std::move(sink), &FakeClock);
    }

    void Poll()
    {
        // The backend update comes first so that the joystick reads the current device state.
        backend->Update();
        joystick->Poll();
    }

    // Returns the parameters most recently sent to an effect. With nothing sent it fails the test
    // and returns a default effect, since calling back() on an empty vector would be undefined.
    HapticEffect LastSet(int id) const
    {
        const std::vector<SinkCall> sets = record.CallsFor(id, "set");
        EXPECT_FALSE(sets.empty()) << id;
        return sets.empty() ? HapticEffect{} : sets.back().effect;
    }

    // Counts log lines holding the text, not occurrences: a line that contains it twice adds 1.
    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : log.Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order, so log and record outlive the backend and the
    // joystick that report to them.
    LogCapture log;
    SinkRecord record;
    std::unique_ptr<InputBackend> backend;
    std::unique_ptr<Joystick> joystick;
};

TEST_F(ForceFeedbackTest, FiveEffectsAreCreatedAndNothingIsSentBeforeThePoll)
{
    MakeJoystick();
    // Must stop the test on failure, because the lines below index all five entries.
    ASSERT_EQ(record.created.size(), 5u);
    EXPECT_EQ(record.created[0].type, HapticEffectType::ConstantForce);
    EXPECT_EQ(record.created[0].durationUs, HapticEffect::kInfinite);
    EXPECT_EQ(record.created[0].magnitude, 0);
    EXPECT_EQ(record.created[1].type, HapticEffectType::Friction);
    EXPECT_EQ(record.created[1].coefficient, 0);
    EXPECT_EQ(record.created[1].saturation, 10000u);
    for (int v : {2, 3}) {
        EXPECT_EQ(record.created[v].type, HapticEffectType::Triangle);
        EXPECT_EQ(record.created[v].durationUs, HapticEffect::kInfinite);
        EXPECT_EQ(record.created[v].periodUs, 200000u);
        EXPECT_EQ(record.created[v].magnitude, 0);
        EXPECT_EQ(record.created[v].phase, 0u);
    }
    const HapticEffect& jolt = record.created[4];
    EXPECT_EQ(jolt.type, HapticEffectType::Triangle);
    EXPECT_EQ(jolt.durationUs, 300000u);
    EXPECT_EQ(jolt.periodUs, 100000u);
    EXPECT_EQ(jolt.magnitude, 1);
    EXPECT_EQ(jolt.phase, 14000u);  // 50000 hundredths of a degree, brought into one turn

    joystick->SetConstantForce(0.5f);
    joystick->SetVibration(100, 0.5f);
    // Two wishes are pending by now, yet without a Poll neither has reached the device.
    EXPECT_TRUE(record.calls.empty());
}

TEST_F(ForceFeedbackTest, ConstantForceAndFrictionAreClampedAndResentEachPoll)
{
    MakeJoystick();
    struct Case {
        float value;
        std::int32_t sent;
    };
    // Values are scaled by 10000 and limited to -10000..10000. 0.33339 gives 3333.9 and is sent as
    // 3333, so the fraction is cut off rather than rounded; NaN is sent as 0.
    const Case cases[] = {{1.7f, 10000}, {-0.25f, -2500}, {-3.0f, -10000}, {0.33339f, 3333}, {NAN, 0}, {0.0f, 0}};
    for (const Case& c : cases) {
        joystick->SetConstantForce(c.value);
        // Friction gets the opposite sign, so each case tests both ends of the range: 1.7 sends
        // 10000 to the constant force and -10000 to friction.
        joystick->SetSpringStrength(-c.value);
        Poll();
        EXPECT_EQ(LastSet(kConstant).magnitude, c.sent) << c.value;
        EXPECT_EQ(LastSet(kFriction).coefficient, c.sent == 0 ? 0 : -c.sent) << c.value;
        EXPECT_EQ(LastSet(kFriction).saturation, 10000u);
    }
    const size_t before = record.CallsFor(kConstant, "set").size();
    Poll();
    Poll();
    const std::vector<SinkCall> sets = record.CallsFor(kConstant, "set");
    // Two polls without a new value still send two updates. Each asks for a start as well, so an
    // effect that the device has stopped begins again.
    ASSERT_EQ(sets.size(), before + 2);
    EXPECT_TRUE(sets.back().start);
    EXPECT_TRUE(record.CallsFor(kFriction, "set").back().start);
}

TEST_F(ForceFeedbackTest, VibrationRunsWhileItHasAMagnitude)
{
    MakeJoystick();
    joystick->SetVibration(20, 0.5f);
    Poll();
    HapticEffect sent = LastSet(kVibration1);
    EXPECT_EQ(sent.periodUs, 50000u);
    EXPECT_EQ(sent.magnitude, 5000);
    // The parameters go out without the start flag; a separate Start follows because the device
    // reports the effect as stopped.
    EXPECT_FALSE(record.CallsFor(kVibration1, "set").back().start);
    EXPECT_EQ(record.CallsFor(kVibration1, "start").size(), 1u);
    EXPECT_EQ(record.CallsFor(kVibration2, "stop").size(), 1u);  // vibration 2 has no magnitude

    Poll();  // still playing: new parameters, no restart
    EXPECT_EQ(record.CallsFor(kVibration1, "set").size(), 2u);
    EXPECT_EQ(record.CallsFor(kVibration1, "start").size(), 1u);

    joystick->SetVibration2(9000, 2.0f);
    // A zero magnitude stops the vibration without sending new parameters, which is why the number
    // of sets must stay the same below.
    joystick->SetVibration(5000, 0);
    const size_t setsBefore = record.CallsFor(kVibration1, "set").size();
    Poll();
    EXPECT_EQ(record.CallsFor(kVibration1, "set").size(), setsBefore);
    EXPECT_FALSE(record.CallsFor(kVibration1, "stop").empty());
    sent = LastSet(kVibration2);
    EXPECT_EQ(sent.periodUs, 4000000u);
    // The strength 2.0 is limited to 1.0 before scaling, giving 10000.
    EXPECT_EQ(sent.magnitude, 10000);
}

TEST_F(ForceFeedbackTest, VibrationStartsAgainWhenTheDeviceCannotTellOrRefuses)
{
    // An unknown status counts as not playing, so each poll tries to start again. Each refused
    // start writes its own line: two polls, two attempts, two lines.
    record.statusUnknown = true;
    record.failStart = true;
    MakeJoystick();
    joystick->SetVibration(100, 0.2f);
    Poll();
    Poll();
    EXPECT_EQ(record.CallsFor(kVibration1, "start").size(), 2u);
    EXPECT_EQ(CountLines("Could not start"), 2);
}

TEST_F(ForceFeedbackTest, StrongerJoltPlaysAtOnceWeakerOneWaitsOutTheFirst)
{
    MakeJoystick();
    // This jolt is sent at time 1000. The 300 ms in which weaker ones must wait count from here,
    // even though the device is told to stop it at 1016.
    joystick->SetEffectGain(0.8f);
    Poll();
    std::vector<SinkCall> sets = record.CallsFor(kJolt, "set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].effect.magnitude, 8000);
    EXPECT_EQ(sets[0].effect.durationUs, 300000u);
    EXPECT_TRUE(sets[0].start);

    gNowMs += 16;
    const size_t stopsBefore = record.CallsFor(kJolt, "stop").size();
    Poll();  // nothing new asked: the jolt is cut
    EXPECT_EQ(record.CallsFor(kJolt, "stop").size(), stopsBefore + 1);

    gNowMs = 1100;
    // 0.5 is weaker than the 0.8 played 100 ms ago, so it is held over several polls and sent at
    // 1301, the first poll more than 300 ms after 1000.
    joystick->SetEffectGain(0.5f);
    Poll();
    EXPECT_EQ(record.CallsFor(kJolt, "set").size(), 1u);  // waits
    gNowMs = 1300;
    Poll();
    EXPECT_EQ(record.CallsFor(kJolt, "set").size(), 1u);  // exactly 300 ms is not past
    gNowMs = 1301;
    Poll();
    sets = record.CallsFor(kJolt, "set");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1].effect.magnitude, 5000);
    EXPECT_TRUE(sets[1].start);

    // 100 ms later a stronger one plays at once, though the 0.5 jolt was cut meanwhile.
    gNowMs = 1320;
    Poll();
    gNowMs = 1401;
    // 0.9 beats the 0.5 sent at 1301, so it does not wait. The effect was stopped at 1320, hence
    // the start flag.
    joystick->SetEffectGain(0.9f);
    Poll();
    sets = record.CallsFor(kJolt, "set");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[2].effect.magnitude, 9000);
    EXPECT_TRUE(sets[2].start);
}

TEST_F(ForceFeedbackTest, StrongerJoltReplacesARunningOneWithoutRestart)
{
    MakeJoystick();
    joystick->SetEffectGain(0.3f);
    Poll();
    const size_t stops = record.CallsFor(kJolt, "stop").size();
    joystick->SetEffectGain(0.6f);  // asked before the next poll: the first is never cut
    gNowMs += 50;
    Poll();
    const std::vector<SinkCall> sets = record.CallsFor(kJolt, "set");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1].effect.magnitude, 6000);
    // The first jolt is still playing on the device, so new parameters are enough; a start flag
    // would play it from the beginning.
    EXPECT_FALSE(sets[1].start);
    EXPECT_EQ(record.CallsFor(kJolt, "stop").size(), stops);
}

TEST_F(ForceFeedbackTest, JoltTimingSurvivesTheClockWrapping)
{
    // 256 ms before the counter wraps. Unsigned subtraction still gives the elapsed time: 0x10 -
    // 0xFFFFFF00 is 0x110, or 272, and 0x30 gives 304. Only the second is past 300, so the weaker
    // jolt waits at the first poll and plays at the next.
    gNowMs = 0xFFFFFF00u;
    MakeJoystick();
    joystick->SetEffectGain(0.8f);
    Poll();
    gNowMs = 0x10;  // 272 ms later
    joystick->SetEffectGain(0.5f);
    Poll();
    EXPECT_EQ(record.CallsFor(kJolt, "set").size(), 1u);
    gNowMs = 0x30;  // 304 ms later
    Poll();
    EXPECT_EQ(record.CallsFor(kJolt, "set").size(), 2u);
}

TEST_F(ForceFeedbackTest, StopForcesStopsAllFiveAtOnce)
{
    MakeJoystick();
    joystick->SetConstantForce(0.7f);
    joystick->SetSpringStrength(0.4f);
    joystick->SetVibration(100, 0.5f);
    joystick->SetVibration2(200, 0.5f);
    joystick->SetEffectGain(1.0f);
    Poll();
    // Everything recorded from here on comes from StopForces itself, as no Poll runs before the
    // checks.
    record.calls.clear();

    joystick->StopForces();
    // The constant force and friction are silenced by sending zero, while the vibrations and the
    // jolt get a stop.
    EXPECT_EQ(LastSet(kConstant).magnitude, 0);
    EXPECT_EQ(LastSet(kFriction).coefficient, 0);
    EXPECT_EQ(record.CallsFor(kVibration1, "stop").size(), 1u);
    EXPECT_EQ(record.CallsFor(kVibration2, "stop").size(), 1u);
    EXPECT_EQ(record.CallsFor(kJolt, "stop").size(), 1u);
    EXPECT_TRUE(record.CallsFor(kVibration1, "set").empty());

    // The running jolt was forgotten too: a weaker one plays at the next poll.
    joystick->SetEffectGain(0.2f);
    Poll();
    ASSERT_EQ(record.CallsFor(kJolt, "set").size(), 1u);
    EXPECT_EQ(LastSet(kJolt).magnitude, 2000);
}

TEST_F(ForceFeedbackTest, DestructionStopsAndReleasesEveryEffect)
{
    MakeJoystick();
    joystick->SetConstantForce(0.7f);
    joystick->SetVibration(100, 0.5f);
    Poll();
    record.calls.clear();
    // No Poll follows, so the destructor alone must silence the device and release the effects
    // through the sink before the sink goes away.
    joystick.reset();
    EXPECT_EQ(LastSet(kConstant).magnitude, 0);
    EXPECT_EQ(record.CallsFor(kVibration1, "stop").size(), 1u);
    EXPECT_EQ(record.CallsFor(kJolt, "stop").size(), 1u);
    for (int id : {kConstant, kFriction, kVibration1, kVibration2, kJolt})
        EXPECT_EQ(record.CallsFor(id, "destroy").size(), 1u) << id;
    EXPECT_EQ(record.calls.back().op, "destroy");
}

TEST_F(ForceFeedbackTest, DeviceWithoutFrictionSkipsItWithOneLine)
{
    record.unsupported.insert(HapticEffectType::Friction);
    MakeJoystick();
    ASSERT_EQ(record.created.size(), 4u);
    // With friction skipped, the first vibration moves up to index 1.
    EXPECT_EQ(record.created[1].type, HapticEffectType::Triangle);
    EXPECT_EQ(CountLines("ForceFeedback: no friction effect"), 1);
    joystick->SetSpringStrength(1.0f);
    joystick->SetConstantForce(0.5f);
    Poll();
    Poll();
    // The line is written when the effects are set up and not repeated by later polls, although a
    // spring strength is set.
    EXPECT_EQ(CountLines("friction"), 1);
    // Ids follow the device's answers: the constant force is the first, the vibrations follow.
    EXPECT_EQ(LastSet(StandInSink::kFirstId).magnitude, 5000);
    EXPECT_EQ(record.calls.size(), 2u * 4u);  // per poll: constant, two vibration stops, jolt stop
}

TEST_F(ForceFeedbackTest, RefusedEffectsAndFailedChangesLeaveTheRestWorking)
{
    record.refusedCreations = {0, 4};  // no constant force, no jolt
    record.failSetParameters = true;
    MakeJoystick();
    EXPECT_EQ(record.created.size(), 3u);
    EXPECT_EQ(CountLines("ForceFeedback"), 0);  // refusals are silent
    joystick->SetConstantForce(1.0f);
    joystick->SetVibration(100, 0.5f);
    joystick->SetEffectGain(1.0f);
    Poll();
    // Id 10 belongs to the refused constant force, so nothing may be sent to it even with a full
    // force requested.
    EXPECT_EQ(record.CallsFor(StandInSink::kFirstId + 0, "set").size(), 0u);
    // Friction is sent on each poll even at zero strength, so it fails here too. Vibration 2 has
    // no magnitude and gets only a stop, which adds no line.
    EXPECT_EQ(CountLines("Could not set parameters"), 2);  // friction and vibration 1
    EXPECT_EQ(record.CallsFor(StandInSink::kFirstId + 2, "start").size(), 1u);  // vibration 1 all the same
}

TEST_F(ForceFeedbackTest, ControllerWithoutForceFeedbackIgnoresEverything)
{
    // With a null sink every setter, the poll, StopForces and the destructor must do nothing and
    // write nothing.
    MakeJoystick(false);
    joystick->SetConstantForce(1.0f);
    joystick->SetSpringStrength(1.0f);
    joystick->SetVibration(100, 1.0f);
    joystick->SetVibration2(100, 1.0f);
    joystick->SetEffectGain(1.0f);
    Poll();
    joystick->StopForces();
    joystick.reset();
    EXPECT_TRUE(record.calls.empty());
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(ForceFeedbackTest, NothingIsSentWhileTheControllerCannotBeRead)
{
    MakeJoystick();
    joystick->SetConstantForce(0.5f);
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    Poll();  // the centring SDL sends on removal
    record.calls.clear();
    // The constant force is normally sent again on each poll, so an empty record shows that this
    // poll gave up before reaching the effects.
    Poll();
    EXPECT_TRUE(record.calls.empty());
}

}  // namespace
