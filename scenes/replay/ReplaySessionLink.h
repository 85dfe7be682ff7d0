#pragma once
// What the replay scene asks of the game session, in plain types: the scene also holds the car
// data's records (car/), which the protocol's records (net/) name alike, so only this file sees
// the session.

#include <string>
#include <vector>

namespace replay_session {

// The replay the session was asked to play; empty when none. Taking it clears it.
std::string TakeReplayToPlay();
void SetReplayToPlay(const std::string& path);
bool IsInRoom();
// A room member who does not own the room watches stopped until told otherwise.
bool IsRoomGuest();
// The ".qvr" files of the player's replay folder.
void ListReplayFiles(std::vector<std::string>& paths);
// The dated name a saved replay takes now (the folder made first); empty without a session.
std::string DatedReplayPath();

}  // namespace replay_session
