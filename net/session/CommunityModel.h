#pragma once
// CommunityModel: chat and the community as the session knows them: the chat history and its
// colours, the chat macros, the friends, mutes and club lists, the player's club, invitations
// and mail. The game session holds one (net/GameSession.h), tells it what the servers send and
// tells the community listeners after.
//
//     community.LoadMessageColours();            // "msgColor" of the game data
//     const MessageColour* colour = community.GetMessageColour(kind);
//
// Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

// An RGBA colour of the chat.
struct MessageColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// One line of the chat history.
struct ChatLine {
    std::uint32_t kind = 0;            // index of its message colour
    char16_t sender[kPlayerNameSize] = {};
    std::u16string text;
};

// A chat macro: its text, and whether it came from the server or the player.
struct ChatMacro {
    static constexpr int kTextSize = 40;
    std::uint8_t set = 0;
    char16_t text[kTextSize] = {};
};

class CommunityModel {
public:
    static constexpr int kMessageColourCount = 10;
    static constexpr int kChatMacroCount = 8;
    static constexpr int kMaxChatLines = 100;

    // deviceNowMs: the device clock now, the time of the last chat line so far.
    explicit CommunityModel(std::uint32_t deviceNowMs) : lastChatTime(deviceNowMs) {}

    // The ten chat colours from "msgColor" (by name; an unknown name sets the first); without
    // the table all stay black.
    void LoadMessageColours();

    // The default chat macros of the data node "macro.chat" ("Can't find macro.g" without it):
    // each child "<number 1..8> <string key>" gives a macro not set by the server or the player
    // the key's display text.
    void LoadChatMacros();
    // Macro n's text (0..7); null (logged) for another n.
    const char16_t* GetChatMacro(int n) const;
    // The colour of a chat kind; null (logged) for a kind beyond the ten.
    const MessageColour* GetMessageColour(int kind) const;
    const std::list<ChatLine>& GetChatHistory() const { return chatHistory; }
    // Appends a line (the sender cut to 16 characters); beyond kMaxChatLines the oldest goes.
    void AddChatLine(int kind, const char16_t* sender, const char16_t* text);
    std::uint32_t GetLastChatTime() const { return lastChatTime; }

    // The player's club as the account data names it.
    void SetClub(const char16_t* name, std::uint32_t grade);
    bool HasClub() const { return clubName[0] != 0; }
    const char16_t* GetClubName() const { return clubName; }
    std::uint32_t GetClubGrade() const { return clubGrade; }
    // 0 friends, 1 mutes, 2 club members; null for another kind.
    const std::map<std::uint32_t, CommunityMember>* GetCommunityList(int kind) const;

private:
    // Chat.
    std::list<ChatLine> chatHistory;       // at most kMaxChatLines
    ChatMacro chatMacros[kChatMacroCount];
    std::uint32_t lastChatTime = 0;        // device clock, ms
    MessageColour messageColours[kMessageColourCount];

    // Community.
    std::map<std::uint32_t, CommunityMember> friends;
    std::map<std::uint32_t, CommunityMember> mutes;
    char16_t clubName[kClubNameSize] = {};
    std::uint32_t clubGrade = 0;
    std::map<std::uint32_t, CommunityMember> clubMembers;
    std::vector<MailItem> mail;
};
