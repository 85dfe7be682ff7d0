#include "AnimTestSupport.h"

#include "core/DataNode.h"
#include "render/AnimSequence.h"
#include "render/AnimationManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace anim_test;

namespace {

// A node tree from .g text.
std::unique_ptr<DataNode> Parse(const char* text)
{
    auto node = std::make_unique<DataNode>("test");
    EXPECT_TRUE(node->ParseText(text));
    return node;
}

// A class that the factory can make: 300 ms long, no journal.
Animation* CreateTimed300()
{
    return new TimedAnim("t", 300, nullptr);
}

// A class whose Load always refuses.
class RefusingAnim : public TimedAnim {
public:
    RefusingAnim() : TimedAnim("r", 1, nullptr) {}
    bool Load(const DataNode&, AnimationManager&) override { return false; }
};

Animation* CreateRefusing()
{
    return new RefusingAnim();
}

}  // namespace

TEST(AnimationManager, PlayStartsNotifiesAndAppliesTheFirstPose)
{
    Journal journal;
    JournalTarget target(&journal);
    TimedAnim a("A", 100, &journal);
    a.SetTarget(&target);
    AnimationManager manager;

    manager.Play(&a, false);
    EXPECT_FALSE(a.IsForward());
    EXPECT_EQ(journal, (Journal{"begin A", "target start A", "update 0 A"}));
    EXPECT_TRUE(manager.IsRunning(&a));

    // Playing it again while it runs changes nothing.
    manager.Play(&a, true);
    EXPECT_EQ(a.starts, 1);
    EXPECT_FALSE(a.IsForward());
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_EQ(manager.GetRunningCount(), 1);
}

TEST(AnimationManager, FirstUpdateRecordsTimeOnlyAndEqualTimesDoNothing)
{
    Journal journal;
    TimedAnim a("A", 1000, &journal);
    AnimationManager manager;
    manager.Play(&a, true);
    journal.clear();

    manager.Update(5000);  // only records the time
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager.GetLastUpdateTime(), 5000u);
    manager.Update(5000);  // no time passed
    EXPECT_TRUE(journal.empty());
    manager.Update(5016);
    EXPECT_EQ(journal, (Journal{"update 16 A"}));

    // Time going backwards is not handed out either, but becomes the new reference.
    manager.Update(5010);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(manager.GetLastUpdateTime(), 5010u);

    // The scene manager hides loading time by setting the reference.
    manager.SetLastUpdateTime(9000);
    manager.Update(9020);
    EXPECT_EQ(journal.back(), "update 20 A");
}

TEST(AnimationManager, FinishesAreNotifiedInListOrderAfterAllUpdates)
{
    Journal journal;
    JournalTarget target(&journal);
    TimedAnim a("A", 50, &journal), b("B", 500, &journal), c("C", 40, &journal);
    for (TimedAnim* anim : {&a, &b, &c}) {
        anim->SetTarget(&target);
    }
    AnimationManager manager;
    manager.Play(&a, true);
    manager.Play(&b, true);
    manager.Play(&c, true);
    manager.Update(1000);
    journal.clear();

    manager.Update(1100);
    EXPECT_EQ(journal, (Journal{"update 100 A", "update 100 B", "update 100 C", "stop A", "target end A", "stop C",
                                "target end C"}));
    EXPECT_FALSE(manager.IsRunning(&a));
    EXPECT_TRUE(manager.IsRunning(&b));
    EXPECT_FALSE(manager.IsRunning(&c));

    // A finished animation belongs to its creator and can be played again.
    manager.Play(&a, true);
    EXPECT_TRUE(manager.IsRunning(&a));
    EXPECT_EQ(a.starts, 2);
}

TEST(AnimationManager, StopNotifiesEvenWhenNeverPlayedAndRemoveDoesNot)
{
    Journal journal;
    JournalTarget target(&journal);
    TimedAnim a("A", 100, &journal);
    a.SetTarget(&target);
    AnimationManager manager;

    manager.Stop(&a);
    EXPECT_EQ(journal, (Journal{"stop A", "target end A"}));

    manager.Play(&a, true);
    journal.clear();
    manager.Remove(&a);
    EXPECT_FALSE(manager.IsRunning(&a));
    EXPECT_TRUE(journal.empty());
}

TEST(AnimationManager, AnimationDestroyedWhileRunningLeavesTheList)
{
    AnimationManager manager;
    auto a = std::make_unique<TimedAnim>("A", 1000, nullptr);
    TimedAnim b("B", 1000, nullptr);
    manager.Play(a.get(), true);
    manager.Play(&b, true);
    a.reset();
    EXPECT_EQ(manager.GetRunningCount(), 1);
    manager.Update(10);
    manager.Update(20);  // would touch the freed animation if it were still listed
    EXPECT_EQ(b.elapsed, 10);
}

TEST(AnimationManager, AnimationsOutliveTheirManager)
{
    TimedAnim a("A", 1000, nullptr);
    {
        AnimationManager manager;
        manager.Play(&a, true);
    }
    // a's destructor must not reach the manager that is gone (checked by the sanitizers).
    SUCCEED();
}

// An animation that stops another one from inside its own update.
class StoppingAnim : public TimedAnim {
public:
    StoppingAnim(AnimationManager* manager, Animation* victim) : TimedAnim("S", 1000, nullptr), manager(manager), victim(victim) {}
    int Update(int ms) override
    {
        if (ms > 0 && victim != nullptr) {
            manager->Stop(victim);
            victim = nullptr;
        }
        return TimedAnim::Update(ms);
    }
    AnimationManager* manager;
    Animation* victim;
};

TEST(AnimationManager, StoppingAnEarlierAnimationDuringTheWalkSkipsNoOne)
{
    AnimationManager manager;
    TimedAnim a("A", 1000, nullptr), c("C", 1000, nullptr);
    StoppingAnim s(&manager, &a);
    manager.Play(&a, true);
    manager.Play(&s, true);
    manager.Play(&c, true);
    manager.Update(100);
    manager.Update(150);
    EXPECT_EQ(s.elapsed, 50);
    EXPECT_EQ(c.elapsed, 50);
    EXPECT_EQ(a.elapsed, 50);  // it had its update before s stopped it
    EXPECT_EQ(manager.GetRunningCount(), 2);
}

TEST(AnimSequence, CarriesTheOverflowIntoItsNextChild)
{
    Journal journal;
    AnimSequence sequence;
    auto* first = new TimedAnim("A", 300, &journal);
    auto* second = new TimedAnim("B", 300, &journal);
    sequence.AddChild(first);
    sequence.AddChild(second);
    sequence.Start(true);
    journal.clear();

    EXPECT_EQ(sequence.Update(500), 0);
    EXPECT_EQ(journal, (Journal{"update 500 A", "update 200 B"}));
    EXPECT_TRUE(first->IsFinished());
    EXPECT_EQ(second->elapsed, 200);
    EXPECT_EQ(sequence.GetCurrentIndex(), 1);
    EXPECT_FALSE(sequence.IsFinished());

    sequence.Update(100);
    EXPECT_TRUE(sequence.IsFinished());
    // A finished sequence takes no more time.
    journal.clear();
    sequence.Update(100);
    EXPECT_TRUE(journal.empty());

    // Stop goes last child first.
    sequence.Stop();
    EXPECT_EQ(journal, (Journal{"stop B", "stop A"}));
}

// A child that gives all its time back and never finishes.
class StuckAnim : public TimedAnim {
public:
    StuckAnim() : TimedAnim("S", 100, nullptr) {}
    int Update(int ms) override { return ms; }
};

TEST(AnimSequence, AChildThatNeitherUsesTimeNorFinishesDoesNotHangTheSequence)
{
    AnimSequence sequence;
    sequence.AddChild(new StuckAnim());
    sequence.AddChild(new TimedAnim("B", 100, nullptr));
    sequence.Start(true);
    EXPECT_EQ(sequence.Update(50), 0);
    EXPECT_EQ(sequence.GetCurrentIndex(), 0);
}

TEST(AnimSequence, TargetReachesEveryChildAndStartRewinds)
{
    Journal journal;
    JournalTarget target(&journal);
    AnimSequence sequence;
    auto* first = new TimedAnim("A", 10, nullptr);
    auto* second = new TimedAnim("B", 10, nullptr);
    sequence.AddChild(first);
    sequence.AddChild(second);
    sequence.SetTarget(&target);
    EXPECT_EQ(first->GetTarget(), &target);
    EXPECT_EQ(second->GetTarget(), &target);

    sequence.Start(true);
    sequence.Update(50);
    EXPECT_TRUE(sequence.IsFinished());
    sequence.Start(false);
    EXPECT_FALSE(sequence.IsFinished());
    EXPECT_FALSE(first->IsForward());
    EXPECT_EQ(first->starts, 2);
}

TEST(AnimGroups, EmptyGroupsAreFinishedAtOnce)
{
    AnimSequence sequence;
    CompositeAnim composite;
    sequence.Start(true);
    composite.Start(true);
    EXPECT_TRUE(sequence.IsFinished());
    EXPECT_TRUE(composite.IsFinished());
    EXPECT_EQ(sequence.Update(100), 0);
    EXPECT_EQ(composite.Update(100), 0);
}

TEST(CompositeAnim, PlaysItsChildrenTogether)
{
    Journal journal;
    CompositeAnim composite;
    auto* shortAnim = new TimedAnim("A", 100, &journal);
    auto* longAnim = new TimedAnim("B", 300, &journal);
    composite.AddChild(shortAnim);
    composite.AddChild(longAnim);
    composite.Start(true);
    journal.clear();

    composite.Update(150);
    EXPECT_FALSE(composite.IsFinished());
    composite.Update(150);
    // The finished child gets no more time.
    EXPECT_EQ(journal, (Journal{"update 150 A", "update 150 B", "update 150 B"}));
    EXPECT_TRUE(composite.IsFinished());
}

TEST(AnimationManager, CreatesAnimationsByClassName)
{
    LogCapture log;
    AnimationManager manager;
    manager.RegisterClass("timed", &CreateTimed300);
    manager.RegisterClass("refusing", &CreateRefusing);
    EXPECT_FALSE(manager.RegisterClass("timed", &CreateRefusing));  // the first creator stays

    auto flags = Parse("def(type timed, autoPlay false, onOpen no, onClose yes)");
    std::unique_ptr<Animation> plain(manager.CreateAnimation(*flags->FindChild("def")));
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<TimedAnim*>(plain.get()), nullptr);
    EXPECT_FALSE(plain->IsAutoPlay());
    EXPECT_FALSE(plain->PlaysOnOpen());
    EXPECT_TRUE(plain->PlaysOnClose());

    auto unknown = Parse("def(type wobble)");
    EXPECT_EQ(manager.CreateAnimation(*unknown->FindChild("def")), nullptr);
    EXPECT_TRUE(log.Has("unknown animation wobble."));

    auto refused = Parse("def(type refusing)");
    EXPECT_EQ(manager.CreateAnimation(*refused->FindChild("def")), nullptr);
    EXPECT_TRUE(log.Has("failed to evaluate animation refusing."));
}

TEST(AnimationManager, FreshAnimationFlagsAndLoadDefaults)
{
    TimedAnim fresh("A", 1, nullptr);
    EXPECT_TRUE(fresh.IsForward());
    EXPECT_TRUE(fresh.PlaysOnOpen());
    EXPECT_FALSE(fresh.PlaysOnClose());

    AnimationManager manager;
    auto empty = Parse("def");
    ASSERT_TRUE(fresh.Load(*empty->FindChild("def"), manager));
    EXPECT_TRUE(fresh.IsAutoPlay());
    EXPECT_TRUE(fresh.PlaysOnOpen());
    EXPECT_TRUE(fresh.PlaysOnClose());
}

TEST(AnimationManager, BuildsSequencesAndCompositesFromData)
{
    LogCapture log;
    AnimationManager manager;
    manager.RegisterClass("timed", &CreateTimed300);
    auto tree = Parse(
        "def\n"
        "  type sequence\n"
        "  anim(type timed)\n"
        "  other(type timed)\n"
        "  anim(type composite, anim(type timed), anim(type timed))\n");
    std::unique_ptr<Animation> anim(manager.CreateAnimation(*tree->FindChild("def")));
    auto* sequence = dynamic_cast<AnimSequence*>(anim.get());
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->GetChildCount(), 2);  // only children named "anim"
    auto* composite = dynamic_cast<CompositeAnim*>(sequence->GetChild(1));
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->GetChildCount(), 2);

    // Played through the manager: 300 ms for the first child, 300 for the pair.
    manager.Play(anim.get(), true);
    manager.Update(1);
    manager.Update(401);
    EXPECT_TRUE(manager.IsRunning(anim.get()));
    manager.Update(601);
    EXPECT_FALSE(manager.IsRunning(anim.get()));

    auto badSequence = Parse("def(type sequence, anim(type timed), anim(type nothing))");
    EXPECT_EQ(manager.CreateAnimation(*badSequence->FindChild("def")), nullptr);
    EXPECT_TRUE(log.Has("failed to evaluate animation sequence."));
    auto badComposite = Parse("def(type composite, anim(type nothing))");
    EXPECT_EQ(manager.CreateAnimation(*badComposite->FindChild("def")), nullptr);
    EXPECT_TRUE(log.Has("failed to evaluate animations."));
    EXPECT_TRUE(log.Has("failed to evaluate animation composite."));
}

TEST(AnimationManager, RefUsesTheRegisteredDefinition)
{
    LogCapture log;
    AnimationManager manager;
    manager.RegisterClass("timed", &CreateTimed300);
    auto table = Parse("slide(type timed, autoPlay false)");
    manager.SetDefinitionLookup([&](const char* id) -> const DataNode* {
        return std::string(id) == "slide" ? table->FindChild("slide") : nullptr;
    });
    auto use = Parse("def(ref slide, type wobble)");
    std::unique_ptr<Animation> anim(manager.CreateAnimation(*use->FindChild("def")));
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->IsAutoPlay());

    auto missing = Parse("def(ref nowhere)");
    EXPECT_EQ(manager.CreateAnimation(*missing->FindChild("def")), nullptr);
    EXPECT_TRUE(log.Has("unknown animation nowhere."));
}
