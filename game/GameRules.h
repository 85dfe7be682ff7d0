#pragma once
// The plain data trees the game rules read at start-up; the client conditions are
// game/ClientConditions.h, the chat's rules game/AbuseFilter.h and game/SlashCommandTable.h.
//
//     DataNode tree; if (!LoadPlainTree("Data/x.g", tree)) ...
//
// Main thread only.

#include <vector>

class DataNode;

// Reads a plain (unscrambled) .g file through the resource manager into root; false when it
// cannot be opened or parsed.
bool LoadPlainTree(const char* path, DataNode& root);

