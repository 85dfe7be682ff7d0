#pragma once
// The game rules' data that the client loads at start-up: the quests' client conditions (the
// data path "quest.clientConditions"); the chat's rules are game/AbuseFilter.h and
// game/SlashCommandTable.h.
//
//     if (!LoadClientConditions()) return false;      // start-up stops
//
// Main thread only.

#include <vector>

class DataNode;

// Reads a plain (unscrambled) .g file through the resource manager into root; false when it
// cannot be opened or parsed.
bool LoadPlainTree(const char* path, DataNode& root);

// One objective condition of the quests and licence tests: its id and its kind.
struct ClientCondition {
    int id = 0;
    int type = 0;                // index in the kind table ("keepSpeed" is 0 ... "lifespan" 7)
    DataNode* parameters = nullptr;  // the kind's node in the data root (not owned)
};

// Builds the list from "quest.clientConditions"; false (logged) when the node is missing or an
// entry has a bad id or an unknown kind.
bool LoadClientConditions();
void FreeClientConditions();
const std::vector<ClientCondition>& GetClientConditions();
