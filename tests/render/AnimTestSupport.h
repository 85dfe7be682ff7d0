#pragma once
// What the animation, particle, sky and camera tests share: a log recorder for one test and a
// scripted animation that records what happens to it.

#include "core/Log.h"
#include "render/Animatable.h"
#include "render/Animation.h"

#include <string>
#include <vector>

namespace anim_test {

// Records every log line (without its line end) from construction to destruction.
class LogCapture {
public:
    LogCapture() { AddLogHandler(new Recorder(this)); }
    ~LogCapture() { RemoveLogHandlers(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    bool Has(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }

private:
    class Recorder : public LogHandler {
    public:
        explicit Recorder(LogCapture* owner) : LogHandler(LOG_INFO), owner(owner) {}
        void Write(int, const char*, int, const char* text) override
        {
            std::string line(text);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            owner->lines.push_back(line);
        }

    private:
        LogCapture* owner;
    };

    std::vector<std::string> lines;
};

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
