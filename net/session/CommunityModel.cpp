/*
 * Keeps the chat history, fills the colour and macro tables from the game data tree and answers
 * lookups into them. The two Load calls need the data root in place; without it the tables keep
 * what they hold. A chat line stores only its kind, which GetMessageColour turns into a colour.
 * Lookups return pointers into the model itself, so they last no longer than it does.
 */
#include "net/session/CommunityModel.h"
#include <cstdlib>
#include "core/Text.h"
#include "core/StringTable.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "net/session/WideCopy.h"

#include <cstring>

namespace {

// The position is the chat kind, so the order matters: "sysError" is kind 3, "club" kind 9.
constexpr const char* kMessageColourNames[CommunityModel::kMessageColourCount] = {
    "channel", "garage", "sysNormal", "sysError", "whisperFrom", "whisperTo", "invite", "follow", "notice", "club",
};

int MessageColourIndex(const char* name)
{
    for (int kind = 0; kind < CommunityModel::kMessageColourCount; ++kind) {
        if (std::strcmp(kMessageColourNames[kind], name) == 0)
            return kind;
    }
    // Index 0 is also "channel", so an unknown name read after it replaces its colour.
    return 0;
}

}  // namespace

void CommunityModel::AddChatLine(int kind, const char16_t* sender, const char16_t* text)
{
    ChatLine line;
    line.kind = static_cast<std::uint32_t>(kind);
    SafeWcscpy(line.sender, kPlayerNameSize, sender ? sender : u"");
    line.text = text ? text : u"";
    chatHistory.push_back(std::move(line));
    // Each call adds one line, so dropping one is enough: the 101st pushes out the first.
    if (chatHistory.size() > static_cast<std::size_t>(kMaxChatLines))
        chatHistory.pop_front();
}

void CommunityModel::LoadMessageColours()
{
    DataNode* root = GetDataRoot();
    const DataNode* colours = root ? root->Find("msgColor") : nullptr;
    if (!colours)
        return;
    for (const DataNode* colour = colours->FirstChild(); colour; colour = colour->Next()) {
        MessageColour& entry = messageColours[MessageColourIndex(colour->Name())];
        // An absent component counts as 0 and an absent alpha as 1, not as the entry's earlier
        // value.
        entry.r = colour->GetFloat("r", 0.0f);
        entry.g = colour->GetFloat("g", 0.0f);
        entry.b = colour->GetFloat("b", 0.0f);
        entry.a = colour->GetFloat("a", 1.0f);
    }
}

const char16_t* CommunityModel::GetChatMacro(int n) const
{
    if (n < 0 || n >= kChatMacroCount) {
        LogError("GameSession: no such chat macro; index=%d", n);
        return nullptr;
    }
    return chatMacros[n].text;
}

const MessageColour* CommunityModel::GetMessageColour(int kind) const
{
    if (kind < 0 || kind >= kMessageColourCount) {
        LogError("GameSession: no such chat colour; kind=%d", kind);
        return nullptr;
    }
    return &messageColours[kind];
}

void CommunityModel::SetClub(const char16_t* name, std::uint32_t grade)
{
    CopyWide(clubName, name);
    clubGrade = grade;
}

const std::map<std::uint32_t, CommunityMember>* CommunityModel::GetCommunityList(int kind) const
{
    switch (kind) {
    case 0: return &friends;
    case 1: return &mutes;
    case 2: return &clubMembers;
    default: return nullptr;
    }
}

void CommunityModel::LoadChatMacros()
{
    const DataNode* root = GetDataRoot();
    const DataNode* macros = root ? root->Find("macro.chat") : nullptr;
    if (!macros) {
        LogError("Can't find macro.g");
        return;
    }
    for (const DataNode* macro = macros->FirstChild(); macro; macro = macro->Next()) {
        // A name that does not start with a number gives 0, which the range check rejects.
        const int number = std::atoi(macro->Name());
        const char* key = macro->Value();
        if (number < 1 || number > kChatMacroCount || !key) {
            LogError("invalid chat macro; index=%d", number);
            continue;
        }
        // The data counts macros from 1, the array from 0: "3" fills chatMacros[2].
        ChatMacro& entry = chatMacros[number - 1];
        // The flag is only read here, so a default text can still be replaced by a later load.
        if (!entry.set)
            SafeWcscpy(entry.text, ChatMacro::kTextSize, LookupString(key));
    }
}
