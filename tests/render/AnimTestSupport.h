#pragma once
// What the animation, particle, sky and camera tests share: a log recorder for one test and a
// scripted animation that records what happens to it.

#include "core/Log.h"
#include "tests/support/LogCapture.h"
#include "render/Animatable.h"
#include "render/Animation.h"

#include <string>
#include <vector>

namespace anim_test {

using ::LogCapture;

// A shared journal of events ("start A", "update A 16", "end A", ...) in the order they happen.
using Journal = std::vector<std::string>;

// A target that writes its notifications into a journal.
class JournalTarget : public Animatable {
public:
    explicit JournalTarget(Journal* journal) : journal(journal) {}
    void OnAnimationStart(Animation* animation) override;
    void OnAnimationEnd(Animation* animation) override;

    Journal* journal;
};

// An animation of a fixed length that uses time up to its end and gives back the rest.
class TimedAnim : public Animation {
public:
    TimedAnim(const char* name, int lengthMs, Journal* journal) : name(name), length(lengthMs), journal(journal) {}

    void Start(bool playForward) override
    {
        Animation::Start(playForward);
        elapsed = 0;
        ++starts;
        Log("begin");
    }
    int Update(int ms) override
    {
        Log("update " + std::to_string(ms));
        const int used = ms < length - elapsed ? ms : length - elapsed;
        elapsed += used;
        return ms - used;
    }
    bool IsFinished() const override { return elapsed >= length; }
    void Stop() override
    {
        ++stops;
        Log("stop");
    }

    std::string name;
    int length;
    int elapsed = 0;
    int starts = 0;
    int stops = 0;

private:
    void Log(const std::string& what)
    {
        if (journal != nullptr)
            journal->push_back(what + " " + name);
    }
    Journal* journal;
};

inline void JournalTarget::OnAnimationStart(Animation* animation)
{
    auto* timed = dynamic_cast<TimedAnim*>(animation);
    journal->push_back("target start " + (timed ? timed->name : std::string("?")));
}

inline void JournalTarget::OnAnimationEnd(Animation* animation)
{
    auto* timed = dynamic_cast<TimedAnim*>(animation);
    journal->push_back("target end " + (timed ? timed->name : std::string("?")));
}

}  // namespace anim_test
