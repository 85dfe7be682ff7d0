// A race's contacts in real Bullet: two cars pushed apart knock once for their pair, both carry
// the car-contact flag for one recorded state, the local player's collision is told once, and
// contacts without a car of the race are skipped; the local car alone takes collision damage, and
// a hard touch of the viewed car jolts the wheel.

#include "game/RaceContacts.h"
#include "tests/support/TestPaths.h"

#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "core/DataRoot.h"
#include "game/RaceWorld.h"
#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "world/ContactReport.h"
#include "world/SceneEnv.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The data root and the physics SDK are set up once and shared by the suite's tests, while each
// test builds its own RaceWorld on top, so no cars or contacts carry over from one test to the
// next.
class RaceContactsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        // An SDK that already exists in the process is reused; a new one is created only when
        // there is none.
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
    }
    static void TearDownTestSuite()
    {
        ReleasePhysicsSdk();
        DestroyDataRoot();
    }
};

// Keeps each kind of callback in its own list, so a test can check both how often something was
// told (the size) and what was told (the values).
class Heard : public RaceModeEvents {
public:
    void OnLocalCollision(int kind) override { kinds.push_back(kind); }
    void OnCarContact(int slot, const Vector3&) override { contactSlots.push_back(slot); }
    void OnLocalDamage(float lost) override { damage.push_back(lost); }
    void OnViewedJolt(float strength) override { jolts.push_back(strength); }
    std::vector<float> damage;
    std::vector<float> jolts;
    std::vector<int> kinds;
    std::vector<int> contactSlots;
};

// Hands every step's contacts to the race's contacts, as the race run does.
class AfterEachStep : public RaceStepHooks {
public:
    AfterEachStep(RaceWorld& world, RaceContacts& contacts, Heard& heard) : world(world), contacts(contacts), heard(heard) {}
    // Contacts go in first and the flags are taken right after, in the same step. Taking clears
    // them, so a flag raised in one step has to be collected here or a later check would find
    // nothing.
    void AfterPhysics(std::uint32_t) override
    {
        contacts.HandleContacts(world.GetEnv()->GetContactPairs(), world, 0, false, &heard);
        // Any nonzero flags become a plain 1, so the sum over the steps says whether a car was
        // ever flagged, not which event bits it had.
        for (int i = 0; i < world.GetCarCount(); ++i)
            collected[i] |= contacts.TakeFlags(i) ? 1 : 0;
    }
    RaceWorld& world;
    RaceContacts& contacts;
    Heard& heard;
    // One entry per car, so the world these hooks serve may hold at most two cars.
    int collected[2] = {};
};

// Every racer is AI driven, slot 0 included: which car counts as the local one is decided by the
// slot passed to HandleContacts, not by the racer's control. The slot also serves as the start
// slot, so a racer in slot 1 goes with a second grid place.
RacerSetup SampleRacer(int slot)
{
    RacerSetup racer;
    BuildSampleCarParams(racer.params);
    racer.control = kRacerAi;
    racer.slot = slot;
    racer.startSlot = slot;
    racer.makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddBodyBox(entity, params); };
    return racer;
}

TEST_F(RaceContactsTest, TwoCarsPushedApartKnockOnceAndCarryTheirFlag)
{
    RaceCourse course;
    course.buildTrack = [](SceneEnv& env) { return BuildFlatRoad(env) != nullptr; };
    course.grid.push_back({Vector3{0.0f, 0.0f, 0.0f}, Quaternion::Identity()});
    // Only 1.0 in x lies between the two grid places, so the cars meet from where they are placed
    // and nobody has to drive into the other.
    course.grid.push_back({Vector3{1.0f, 0.0f, 0.0f}, Quaternion::Identity()});
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(0));
    racers.push_back(SampleRacer(1));
    RaceWorld world;
    ASSERT_TRUE(world.Start(course, std::move(racers)));
    world.SetCollisionGroups(true, true);
    RaceContacts contacts;
    Heard heard;
    AfterEachStep hooks(world, contacts, heard);
    world.SetStepHooks(&hooks);
    std::uint32_t flagsA = 0;
    std::uint32_t flagsB = 0;
    // 50 frames of 20 ms make one second of simulation, long enough for the pair to be reported
    // over many steps and still count as a single knock.
    for (int i = 0; i < 50; ++i) {
        world.RunFrame(20);
        (void)i;
    }
    flagsA = std::uint32_t(hooks.collected[0]);
    flagsB = std::uint32_t(hooks.collected[1]);
    EXPECT_EQ(contacts.GetKnockCount(), 1) << "one knock for the pair, not one a step";
    const ContactSound& sound = contacts.GetLastSound();
    ASSERT_NE(sound.sound, nullptr);
    // How hard the cars part depends on the solver, so the weak and the strong variant are both
    // accepted, here and for the flags below.
    EXPECT_TRUE(std::string(sound.sound) == "sound.weakcartocar" || std::string(sound.sound) == "sound.strongcartocar")
        << sound.sound;
    EXPECT_EQ(sound.kind, 1);
    EXPECT_TRUE(sound.flags == kEventWeakCarContact || sound.flags == kEventStrongCarContact);
    EXPECT_EQ(flagsA, 1u);
    EXPECT_EQ(flagsB, 1u);
    EXPECT_EQ(heard.kinds, std::vector<int>{1}) << "the local car's collision told once";
    // The hooks already took the flags after the last step, so nothing is left here.
    EXPECT_EQ(contacts.TakeFlags(0), 0u) << "taken once";
    // The hooks are declared after the world and so destroyed before it; unhooking keeps the world
    // from holding a pointer to a dead object.
    world.SetStepHooks(nullptr);
}

TEST_F(RaceContactsTest, ContactsWithoutACarOfTheRaceAreSkipped)
{
    RaceCourse course;
    course.buildTrack = [](SceneEnv& env) { return BuildFlatRoad(env) != nullptr; };
    course.grid.push_back({Vector3{0.0f, 0.0f, 0.0f}, Quaternion::Identity()});
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(0));
    RaceWorld world;
    ASSERT_TRUE(world.Start(course, std::move(racers)));
    Entity* other = world.GetEnv()->CreateEntity(kEntityDynamic);
    ContactPairInfo pair{};
    pair.entityA = other;
    pair.entityB = nullptr;
    // A large force, so the pair is passed over for lacking a race car and not for being too weak.
    pair.normalForce = 1e6f;
    pair.events = kNotifyOnStartTouch;
    RaceContacts contacts;
    Heard heard;
    contacts.HandleContacts({pair}, world, 0, false, &heard);
    EXPECT_EQ(contacts.GetKnockCount(), 0);
    EXPECT_TRUE(heard.kinds.empty());
    // The same with the race's car against the course: a terrain knock, kind 0.
    pair.entityA = world.GetCar(0)->GetEntity();
    contacts.HandleContacts({pair}, world, 0, false, &heard);
    EXPECT_EQ(contacts.GetKnockCount(), 1);
    EXPECT_STREQ(contacts.GetLastSound().sound, "sound.cartoterrain");
    // The whole value is compared, so a terrain knock must raise this flag and no other.
    EXPECT_EQ(contacts.TakeFlags(0), kEventTerrainContact);
    EXPECT_EQ(heard.kinds, std::vector<int>{0});
    // An observer tells nobody.
    RaceContacts watching;
    Heard quiet;
    // A fresh RaceContacts gets the same pair that was just told as kind 0, so the silence comes
    // from the observer argument and not from an earlier knock.
    watching.HandleContacts({pair}, world, 0, true, &quiet);
    EXPECT_TRUE(quiet.kinds.empty());
    world.GetEnv()->RemoveEntity(other);
}

TEST_F(RaceContactsTest, OnlyTheLocalCarTakesCollisionDamageAndItsRepairIsHeard)
{
    RaceCourse course;
    course.buildTrack = [](SceneEnv& env) { return BuildFlatRoad(env) != nullptr; };
    course.grid.push_back({Vector3{0.0f, 0.0f, 0.0f}, Quaternion::Identity()});
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(0));
    RaceWorld world;
    ASSERT_TRUE(world.Start(course, std::move(racers)));
    // Forces are given per kilogram and scaled by the real mass, so the cases hold if the sample
    // car's weight changes.
    const float mass = world.GetCar(0)->GetParams()->GetMass();
    ASSERT_GT(mass, 0.0f);
    struct Case {
        const char* what;
        float forcePerKg;      // the touch's force over the car's mass (N/kg)
        std::uint32_t events;
        int localSlot;
        bool observer;
        bool damaged;
    };
    // The first case is the one that damages. Each of the others changes a single input from it:
    // the event, the force, the local slot or the observer flag.
    const Case cases[] = {
        {"a wall hit at speed", 40000.0f, kNotifyOnStartTouch, 0, false, true},
        {"the same hit still touching", 40000.0f, kNotifyOnTouch, 0, false, false},
        {"a brush", 50.0f, kNotifyOnStartTouch, 0, false, false},
        {"another player's car", 40000.0f, kNotifyOnStartTouch, 5, false, false},
        {"an observer", 40000.0f, kNotifyOnStartTouch, 0, true, false},
    };
    for (const Case& c : cases) {
        ClientSimulator* simulator = world.GetCar(0)->GetSimulator();
        // The cases share one car, so its durability goes back to 100 before each; otherwise the
        // loss of the first case would show up in the later ones.
        simulator->SetDurability(100.0f);
        ContactPairInfo pair{};
        pair.entityA = world.GetCar(0)->GetEntity();
        pair.normalForce = c.forcePerKg * mass;
        pair.events = c.events;
        RaceContacts contacts;
        Heard heard;
        contacts.HandleContacts({pair}, world, c.localSlot, c.observer, &heard);
        const float durability = simulator->GetWear().durability;
        if (c.damaged) {
            ASSERT_EQ(heard.damage.size(), 1u) << c.what;
            EXPECT_GT(heard.damage[0], 1.0f) << c.what;
            // The loss that is told must be exactly what was taken off: if 30 is heard, 70 is
            // left.
            EXPECT_FLOAT_EQ(durability, 100.0f - heard.damage[0]) << c.what;
        } else {
            EXPECT_TRUE(heard.damage.empty()) << c.what;
            EXPECT_FLOAT_EQ(durability, 100.0f) << c.what;
        }
    }
}

TEST_F(RaceContactsTest, AHardTouchOfTheViewedCarJoltsTheWheel)
{
    RaceCourse course;
    course.buildTrack = [](SceneEnv& env) { return BuildFlatRoad(env) != nullptr; };
    course.grid.push_back({Vector3{0.0f, 0.0f, 0.0f}, Quaternion::Identity()});
    std::vector<RacerSetup> racers;
    racers.push_back(SampleRacer(0));
    RaceWorld world;
    ASSERT_TRUE(world.Start(course, std::move(racers)));
    const float weight = world.GetCar(0)->GetParams()->GetMass() * 9.80665f;
    struct Case {
        float weights;   // the touch in the car's weights
        int viewSlot;
        bool jolt;
    };
    // The first two rows put the threshold between 1.1 and 2 times the car's weight. The last two
    // keep the hard touch but view another slot or none (-1); the local slot stays 0 throughout,
    // so the viewed slot alone makes the difference.
    const Case cases[] = {{2.0f, 0, true}, {1.1f, 0, false}, {2.0f, 3, false}, {2.0f, -1, false}};
    for (const Case& c : cases) {
        ContactPairInfo pair{};
        pair.entityA = world.GetCar(0)->GetEntity();
        pair.normalForce = c.weights * weight;
        // A touch that merely continues is enough for a jolt, whereas the damage test expects no
        // loss from this event.
        pair.events = kNotifyOnTouch;
        RaceContacts contacts;
        Heard heard;
        contacts.HandleContacts({pair}, world, 0, false, &heard, c.viewSlot);
        if (c.jolt) {
            ASSERT_EQ(heard.jolts.size(), 1u) << c.weights << " " << c.viewSlot;
            // The strength grows linearly with the force: for a car of 1000 kg, two weights are
            // about 19613 N and give a jolt of about 0.196.
            EXPECT_FLOAT_EQ(heard.jolts[0], pair.normalForce * 0.00001f);
        } else {
            EXPECT_TRUE(heard.jolts.empty()) << c.weights << " " << c.viewSlot;
        }
    }
}

}  // namespace
