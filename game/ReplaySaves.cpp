/*
 * Finds an unused file name and copies the recorded race to it. SaveReplayCopy checks the
 * recording first, then takes its target from FreeReplayName, where an empty string means refusal,
 * and hands the target back only once the copy has succeeded.
 */
#include "game/ReplaySaves.h"

#include "core/FileSystem.h"
#include "core/Log.h"

std::string FreeReplayName(const std::string& path)
{
    // A name that does not fit a path is refused whole, never cut into another name.
    if (path.empty() || path.size() >= std::size_t(kMaxPath))
        return std::string();
    if (!FileExists(path.c_str()))
        return path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "a.b/run" has no extension and becomes "a.b/run-2",
    // while "a/run.qvr" becomes "a/run-2.qvr".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    for (int n = 2; n <= kMaxReplayNameCounter; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + extension;
        // Later counters are never shorter, so once one is too long the rest cannot fit either.
        if (candidate.size() >= std::size_t(kMaxPath))
            return std::string();
        if (!FileExists(candidate.c_str()))
            return candidate;
    }
    return std::string();
}

bool SaveReplayCopy(const std::string& recording, const std::string& name, std::string& saved)
{
    // Cleared before the arguments are read, so saved must not be the same string as recording or
    // name.
    saved.clear();
    if (!FileExists(recording.c_str())) {
        LogError("Replay: nothing recorded to save; path=%s", recording.c_str());
        return false;
    }
    const std::string target = FreeReplayName(name);
    if (target.empty()) {
        LogError("Replay: no free name to save under; path=%s", name.c_str());
        return false;
    }
    if (!SafeCopyFile(recording.c_str(), target.c_str())) {
        LogError("Replay: the replay could not be saved; path=%s", target.c_str());
        return false;
    }
    saved = target;
    return true;
}
