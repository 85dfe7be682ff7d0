#pragma once
// The game rules' data that the client loads at start-up: the slash-command aliases
// ("Data/slashCommands.g"), the chat word filter ("Data/abuse.g") and the quests' client
// conditions (the data path "quest.clientConditions").
//
//     if (!SlashCommandTable::Load("Data/slashCommands.g")) LogError("Can't load slash command table.");
//     if (!WordFilter::Load(gWordFilter, "Data/abuse.g")) LogError("Can't load Data/abuse.g");
//     if (!LoadClientConditions()) return false;      // start-up stops
//
// The two tables are read as plain .g text through the resource manager. Main thread only.

#include <map>
#include <set>
#include <string>
#include <vector>

class DataNode;

// Chat commands typed after "/": each alternative spelling (lower-cased) names its command.
class SlashCommandTable {
public:
    // Adds the file's commands; false when it cannot be opened or parsed.
    static bool Load(const char* path);
    // The command an alternative stands for (letters A-Z compared in lower case); null if none.
    static const char16_t* FindCommand(const char16_t* text);
    static bool IsAliasTaken(const char16_t* text);
    static void Clear();
};

// The forbidden words: one list for player names, one for chat.
class WordFilter {
public:
    // Empties both lists and reads them from the file's first two root children; false when it
    // cannot be opened or parsed.
    static bool Load(WordFilter& filter, const char* path);

    const std::set<std::u16string>& GetNameWords() const { return nameWords; }
    const std::set<std::u16string>& GetChatWords() const { return chatWords; }

private:
    std::set<std::u16string> nameWords;   // lower-cased (A-Z only)
    std::set<std::u16string> chatWords;
};

// The process's word filter.
extern WordFilter gWordFilter;

// Whether a player name or room title holds none of gWordFilter's name words (letters A-Z
// compared in lower case). The name checks of net/ProtocolFields.h ask it.
bool WordFilterAcceptsName(const char16_t* text);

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
