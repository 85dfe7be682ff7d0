#pragma once
// The licence missions' rules that the garage's licence window and the licence scene share:
// whether the player may drive a mission, and a mission's display name.
//
// A mission is a child of the data root's "license" node; its requirements:
//
//     none02
//         requiredLicense beginner                 // at least this licence
//         requiredMission ( license.none01 )       // each with a trophy
//         requiredNumRaces 3                       // races run (both race counters)
//
// A mission already holding a trophy stays available whatever its requirements say.
//
//     if (IsMissionAvailable(node)) ... start it ...
//     char16_t name[64];
//     FormatMissionName("license.none01", name, 64);   // "str_fmt_mission": "Beginner 01"
//
// Main thread only.

#include <cstddef>

class DataNode;

// The requirement rule over the game session's progress; false for a null node.
bool IsMissionAvailable(const DataNode* mission);
// The mission's id (ID catalog type "mission", the node's dotted path), -1 when it has none.
int MissionIdOf(const DataNode* mission);
// The player's trophy in a mission: 0 none, 1 bronze, 2 silver, 3 gold.
int MissionTrophy(int missionId);
// The player's race count: individual and team races.
int PlayerRaceCount();

// A mission name ("license.none01") as the player reads it: "str_fmt_mission" formatted with the
// text of "license_" and the name's letters ("license_none") and the name's digits ("01"). The
// leading "license." is skipped only when the name has it; the digits keep at most 15 characters
// and the letters 23 (the rest is dropped). A format that does not fit its two texts shows its raw
// text (logged).
void FormatMissionName(const char* name, char16_t* out, std::size_t count);
