/*
 * Keeps one process-wide map from lowered alternatives to command texts. Load fills it from a data
 * file, and the lookups lower their text with the same helper, so stored and typed spellings meet
 * on one key.
 */
#include "game/SlashCommandTable.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Text.h"
#include "game/GameRules.h"

#include <map>
#include <string>

namespace {

// Longest alternative spelling, in UTF-16 units.
constexpr std::size_t kMaxAliasLength = 1023;

std::map<std::u16string, std::u16string> gSlashCommands;  // lowered alternative -> command

std::u16string LowerAscii(std::u16string text)
{
    // Stored and typed texts are cut alike: two that agree in their first 1023 units count as the
    // same alternative.
    if (text.size() > kMaxAliasLength)
        text.resize(kMaxAliasLength);
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

}  // namespace

bool SlashCommandTable::Load(const char* path)
{
    DataNode root("slashCommands");
    if (!LoadPlainTree(path, root))
        return false;
    for (DataNode* command = root.FirstChild(); command; command = command->Next()) {
        if (!command->FirstChild()) {
            LogInfo("%s cmd has no alternative string.", command->PathName().c_str());
            continue;
        }
        const std::u16string commandText = Utf8ToUtf16(command->NameString(), kMaxAliasLength);
        for (DataNode* alternative = command->FirstChild(); alternative; alternative = alternative->Next()) {
            const std::u16string text = Utf8ToUtf16(alternative->NameString(), kMaxAliasLength);
            // Also catches a spelling repeated within one command, or a file loaded twice; the
            // rest of the command's alternatives still go in.
            if (IsAliasTaken(text.c_str())) {
                LogError("%s string is already in another command.", alternative->Name());
                continue;
            }
            gSlashCommands.emplace(LowerAscii(text), commandText);
        }
    }
    return true;
}

const char16_t* SlashCommandTable::FindCommand(const char16_t* text)
{
    if (!text)
        return nullptr;
    auto it = gSlashCommands.find(LowerAscii(text));
    // Points into the map's own string: later loads leave it valid, Clear does not.
    return it == gSlashCommands.end() ? nullptr : it->second.c_str();
}

bool SlashCommandTable::IsAliasTaken(const char16_t* text)
{
    return text && gSlashCommands.count(LowerAscii(text)) != 0;
}

void SlashCommandTable::Clear()
{
    gSlashCommands.clear();
}
