#pragma once
// SlashCommandTable: the chat commands typed after "/" and the spellings the player may type
// for each ("Data/slashCommands.g": each root child is a command, named by its command text;
// its children's names are the alternatives). Alternatives compare with A-Z lowered, every
// other character kept; the command text itself is no key unless it is also an alternative.
//
//     if (!SlashCommandTable::Load("Data/slashCommands.g")) LogError("Can't load slash command table.");
//     SlashCommandTable::FindCommand(u"TELL");   // u"whisper"
//
// One table for the process; loading adds to it. Main thread only.

class SlashCommandTable {
public:
    // Adds the file's commands (through the resource manager, plain text); false when it
    // cannot be opened or parsed. A command without alternatives is logged ("%s cmd has no
    // alternative string."), an alternative already taken too ("%s string is already in
    // another command.", the earlier one stays).
    static bool Load(const char* path);
    // The command an alternative stands for; null when none (or text is null).
    static const char16_t* FindCommand(const char16_t* text);
    static bool IsAliasTaken(const char16_t* text);
    static void Clear();
};
