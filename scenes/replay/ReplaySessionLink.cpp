/*
 * Each function looks the session up anew, so with no session they answer empty or false and
 * change nothing.
 */
#include "scenes/replay/ReplaySessionLink.h"

#include "core/FileSystem.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"

namespace replay_session {

std::string TakeReplayToPlay()
{
    GameSession* session = GetGameSession();
    const char* path = session ? session->GetReplayToPlay() : nullptr;
    // The path is copied before the clear below, so the result does not depend on what the session
    // does with its own string.
    std::string taken = path ? path : "";
    if (session)
        session->SetReplayToPlay(nullptr);
    return taken;
}

void SetReplayToPlay(const std::string& path)
{
    // An empty path is stored as null, the same state TakeReplayToPlay leaves behind.
    if (GameSession* session = GetGameSession())
        session->SetReplayToPlay(path.empty() ? nullptr : path.c_str());
}

bool IsInRoom()
{
    GameSession* session = GetGameSession();
    return session && GetRoomModel()->IsInRoom();
}

bool IsRoomGuest()
{
    GameSession* session = GetGameSession();
    // Outside a room the slots are not compared and the answer is false.
    return session && GetRoomModel()->IsInRoom() && session->GetMySlot() != session->GetOwnerSlot();
}

void ListReplayFiles(std::vector<std::string>& paths)
{
    if (GameSession* session = GetGameSession())
        session->ListReplayFiles(paths);
}

std::string DatedReplayPath()
{
    GameSession* session = GetGameSession();
    if (!session)
        return {};
    session->MakeSaveFolder();
    char path[kMaxPath];
    session->MakeReplayFileName(path, sizeof path);
    return path;
}

}  // namespace replay_session
