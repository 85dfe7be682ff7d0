#include "car/AiLineSet.h"

#include "car/Replay.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

namespace {

// What tells one replay file from another at the same path: a file written again between two
// races has a new time (and mostly a new size).
struct ReplayFileKey {
    std::string path;
    std::uintmax_t size = 0;
    std::int64_t writeTime = 0;  // the file system's ticks
    const SceneEnv* env = nullptr;
    bool jumpMode = false;

    bool operator<(const ReplayFileKey& other) const
    {
        return std::tie(path, size, writeTime, env, jumpMode) <
               std::tie(other.path, other.size, other.writeTime, other.env, other.jumpMode);
    }
};

// False when the file cannot be looked at (the reader then tells why it cannot be read).
bool FileKey(const std::string& path, const SceneEnv* env, bool jumpMode, ReplayFileKey& key)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    key = ReplayFileKey{path, size, static_cast<std::int64_t>(time.time_since_epoch().count()), env, jumpMode};
    return true;
}

// The sets drivers hold now. Expired entries are swept on each request.
std::map<ReplayFileKey, std::weak_ptr<const AiLineSet>>& SharedSets()
{
    static std::map<ReplayFileKey, std::weak_ptr<const AiLineSet>> sets;
    return sets;
}

}  // namespace

void AiLineSet::Extract(const ReplayData& replay, bool jumpMode)
{
    *this = AiLineSet{};
    firstLap = 3;
    if (!replay.states.empty() && RecordLap(replay.states.back()) < 4)
        firstLap = 1;
    if (jumpMode)
        firstLap = 0;
    for (int lap = firstLap; lap < kAiLastExtractedLap && altLineCount < kAiAltLineSlots; ++lap) {
        if (!ExtractLapLine(replay, lap, altLines[std::size_t(altLineCount)]))
            break;
        ++altLineCount;
    }
    // A lap that gave no line leaves its slot holding whatever the extraction left there.
    for (int slot = altLineCount; slot < kAiAltLineSlots; ++slot)
        altLines[std::size_t(slot)].clear();
    if (altLineCount > 0)
        pitLapIndex = ExtractBaseLine(replay, baseLine);
}

void AiLineSet::Prepare(const LineLimits& limits, SceneEnv* env, bool jumpMode)
{
    for (int i = 0; i < altLineCount; ++i)
        PrepareReferenceLine(altLines[std::size_t(i)], limits, env, jumpMode);
    PrepareReferenceLine(baseLine, limits, env, jumpMode);
}

std::shared_ptr<const AiLineSet> ShareAiLineSet(const std::string& path, const LineLimits& limits, SceneEnv* env,
                                                bool jumpMode)
{
    auto& sets = SharedSets();
    for (auto it = sets.begin(); it != sets.end();)
        it = it->second.expired() ? sets.erase(it) : std::next(it);

    ReplayFileKey key;
    const bool shareable = limits.params && FileKey(path, env, jumpMode, key);
    if (shareable) {
        if (auto it = sets.find(key); it != sets.end()) {
            if (std::shared_ptr<const AiLineSet> held = it->second.lock())
                return held;
        }
    }

    ReplayData replay;
    if (!ReadReplay(replay, path.c_str()))
        return nullptr;
    auto made = std::make_shared<AiLineSet>();
    made->Extract(replay, jumpMode);
    made->Prepare(limits, env, jumpMode);
    if (shareable)
        sets[key] = made;
    return made;
}
