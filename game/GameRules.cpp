#include "game/GameRules.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "core/Text.h"

#include <cstdlib>
#include <cstring>
#include <memory>

WordFilter gWordFilter;

namespace {

// Longest alternative spelling, in UTF-16 units.
constexpr std::size_t kMaxAliasLength = 1023;
// Longest forbidden word, in UTF-16 units.
constexpr std::size_t kMaxWordLength = 255;

std::map<std::u16string, std::u16string> gSlashCommands;  // lowered alternative -> command
std::vector<ClientCondition> gClientConditions;

constexpr const char* kConditionTypes[] = {
    "keepSpeed", "trackpointSpeed", "offSurface", "useBrake", "outOfRange", "reachSpeed", "drift", "lifespan",
};

std::u16string LowerAscii(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// Reads a plain .g file through the resource manager into root.
bool LoadResourceTree(const char* path, DataNode& root)
{
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return false;
    MappedView* view = resources->OpenMapped(path);
    if (!view)
        return false;
    const bool parsed = root.ParseBuffer(reinterpret_cast<const char*>(view->data), view->size);
    resources->ReleaseMapped(view);
    return parsed;
}

void AddWords(DataNode* list, std::set<std::u16string>& words)
{
    if (!list)
        return;
    for (DataNode* word = list->FirstChild(); word; word = word->Next()) {
        std::u16string text = Utf8ToUtf16(word->NameString());
        if (text.size() > kMaxWordLength)
            text.resize(kMaxWordLength);
        if (!text.empty())
            words.insert(LowerAscii(text));
    }
}

}  // namespace

bool SlashCommandTable::Load(const char* path)
{
    DataNode root("slashCommands");
    if (!LoadResourceTree(path, root))
        return false;
    for (DataNode* command = root.FirstChild(); command; command = command->Next()) {
        if (!command->FirstChild()) {
            LogInfo("%s cmd has no alternative string.", command->PathName().c_str());
            continue;
        }
        const std::u16string commandText = Utf8ToUtf16(command->NameString());
        for (DataNode* alternative = command->FirstChild(); alternative; alternative = alternative->Next()) {
            std::u16string text = Utf8ToUtf16(alternative->NameString());
            if (text.size() > kMaxAliasLength)
                text.resize(kMaxAliasLength);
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
    std::u16string key(text);
    if (key.size() > kMaxAliasLength)
        key.resize(kMaxAliasLength);
    auto it = gSlashCommands.find(LowerAscii(key));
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

bool WordFilter::Load(WordFilter& filter, const char* path)
{
    filter.nameWords.clear();
    filter.chatWords.clear();
    DataNode root("abuse");
    if (!LoadResourceTree(path, root))
        return false;
    DataNode* names = root.FirstChild();
    AddWords(names, filter.nameWords);
    AddWords(names ? names->Next() : nullptr, filter.chatWords);
    return true;
}

bool WordFilterAcceptsName(const char16_t* text)
{
    if (!text)
        return true;
    const std::u16string name = LowerAscii(text);
    for (const std::u16string& word : gWordFilter.GetNameWords()) {
        if (name.find(word) != std::u16string::npos)
            return false;
    }
    return true;
}

bool LoadClientConditions()
{
    FreeClientConditions();
    DataNode* root = GetDataRoot();
    DataNode* list = root ? root->Find("quest.clientConditions") : nullptr;
    if (!list) {
        LogError("Can't find clientConditions.g");
        return false;
    }
    for (DataNode* entry = list->FirstChild(); entry; entry = entry->Next()) {
        const long id = std::strtol(entry->Name(), nullptr, 10);
        if (id < 1) {
            LogError("invalid client condition %s", entry->Name());
            return false;
        }
        DataNode* kind = entry->FirstChild();
        int type = -1;
        for (int i = 0; kind && i < static_cast<int>(std::size(kConditionTypes)); ++i) {
            if (std::strcmp(kind->Name(), kConditionTypes[i]) == 0)
                type = i;
        }
        if (type < 0) {
            LogError("invalid client condition %s; type=%s", entry->Name(), kind ? kind->Name() : "");
            return false;
        }
        gClientConditions.push_back(ClientCondition{static_cast<int>(id), type, kind});
    }
    return true;
}

void FreeClientConditions()
{
    gClientConditions.clear();
}

const std::vector<ClientCondition>& GetClientConditions()
{
    return gClientConditions;
}
