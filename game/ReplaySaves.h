#pragma once
// ReplaySaves: the race's recording kept under a name of the player's: the dated name the
// session makes (to the minute) or one typed in the results window. A name already taken gets
// a counter before its extension ("Replay-2026-12-15-11-05-2.qvr"), so a second save in the
// same minute keeps the first. The recording itself stays where it is for the next save.
//
//   std::string saved;
//   if (SaveReplayCopy(tempPath, datedPath, saved)) ... shows saved
//
// Main thread only.

#include <string>

constexpr int kMaxReplayNameCounter = 999;

// path when no file has it, else the first free "<stem>-N<ext>" with N from 2; empty when
// every counter up to kMaxReplayNameCounter is taken, or the name does not fit in kMaxPath.
std::string FreeReplayName(const std::string& path);

// Copies the closed recording to the free form of name (through a ".tmp" and a rename). False
// after one log line when the recording is missing or the copy fails; saved then stays empty.
bool SaveReplayCopy(const std::string& recording, const std::string& name, std::string& saved);
