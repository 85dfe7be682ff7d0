#pragma once
// CommunityModel: chat and the community as the session knows them and works them: the chat
// history and its colours, the chat input with its flood guard and slash commands, whispers,
// invitations, following and the "where" query, the chat macros, the friends, mutes and club
// lists, the player's club, mail and profiles. The game session holds one (game/session/GameSession.h),
// hands it what the servers send and calls its requests; it tells the community listeners
// (and, for messages, the connection listener) after. Online the requests go through
// net/Network.h; offline it answers them itself, so the screens see the same events.
//
//     community.LoadMessageColours();            // "msgColor" of the game data
//     community.SendChat(u"hello");              // or "/w bob hi"
//     community.EditCommunityList(0, 0, u"bob"); // add a friend
//
// Three hooks come from start-up, since the rules live above this layer: the chat masker (the
// word filter; none: nothing is masked), the slash-command resolver (the aliases; none: every
// command word is unknown) and the chat clock (the device clock; none: the monotonic clock).
// The race room's owner commands reach the room through RoomCommands once it is set.
// Main thread only.

#include "core/Format.h"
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

// Masks the forbidden chat words of text in place (its length stays); true when it masked any.
using ChatMasker = bool (*)(char16_t* text);
// The command an alternative spelling typed after "/" stands for; null when none.
using SlashCommandResolver = const char16_t* (*)(const char16_t* word);
// The device clock in milliseconds.
using ChatClock = std::uint32_t (*)();
void SetChatMasker(ChatMasker masker);
void SetSlashCommandResolver(SlashCommandResolver resolver);
void SetChatClock(ChatClock clock);

// The race room's owner commands as the chat's slash commands reach them.
class RoomCommands {
public:
    virtual ~RoomCommands() = default;
    virtual void RenameTitle(const char16_t* title) = 0;
    virtual void BanPlayer(const char16_t* name) = 0;
    virtual void KickPlayer(const char16_t* name) = 0;
};

class CommunityLink;
class GarageModel;
class OfflineModel;
class RoomModel;
class SessionListeners;

class CommunityModel {
public:
    static constexpr int kMessageColourCount = 10;
    static constexpr int kChatMacroCount = 8;
    static constexpr int kMaxChatLines = 100;
    // Mails kept, as chat lines are: a new one beyond drops the oldest.
    static constexpr int kMaxMail = 100;
    static constexpr int kMaxListMembers = 50;
    // Least time between two chat lines sent, ms.
    static constexpr std::uint32_t kChatQuotaMs = 2000;
    // Line capacities, terminator included.
    static constexpr int kChatLineSize = 133;     // chat lines and notices
    static constexpr int kWhisperLineSize = 113;
    static constexpr int kShortLineSize = 80;     // invitations, locations, friends, clubs
    // What receivers take of the texts the client sends, in characters.
    static constexpr int kMaxSentChat = 79;
    static constexpr int kMaxSentName = 16;
    static constexpr int kMaxSentClubName = 20;
    static constexpr int kMaxSentIntroduction = 80;
    static constexpr int kMaxSentDescription = 63;
    static constexpr int kMaxSentMailTitle = 19;
    static constexpr int kMaxSentMailText = 199;
    // Chat kinds (the colours of "msgColor").
    enum ChatKind {
        kChatRoom = 0,
        kChatLobby = 1,
        kChatSystem = 2,
        kChatError = 3,
        kChatWhisperFrom = 4,
        kChatWhisperTo = 5,
        kChatInvite = 6,
        kChatFollow = 7,
        kChatNotice = 8,
        kChatClub = 9,
    };

    // deviceNowMs: the device clock now, the time of the last chat line so far.
    CommunityModel(GarageModel& garage, const RoomModel& room, const OfflineModel& offline,
                   SessionListeners& listeners, std::uint32_t deviceNowMs);
    CommunityModel(const CommunityModel&) = delete;
    CommunityModel& operator=(const CommunityModel&) = delete;

    // The race room's commands; null: the room commands do nothing.
    void SetRoomCommands(RoomCommands* commands) { roomCommands = commands; }
    // Whether a race is being loaded: the room commands are refused then.
    void SetCourseLoading(bool loading) { courseLoading = loading; }
    bool IsCourseLoading() const { return courseLoading; }

    // The history ------------------------------------------------------------------------------
    // Appends {kind, sender cut to 16, text}; beyond 100 lines the oldest goes; the listener's
    // OnChatMessage follows.
    void AddChatMessage(int kind, const char16_t* sender, const char16_t* text);
    // The same with a text formatted into 133 characters; a null format adds nothing (false), a
    // format that does not match its arguments shows raw with one line logged (false).
    template <typename... Args>
    bool AddChatMessagef(int kind, const char16_t* sender, const char16_t* format, Args... args)
    {
        const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
        return AddFormattedLine(kind, sender, kChatLineSize, false, format, FormatArgs(list, sizeof...(Args)));
    }
    bool AddChatMessagef(int kind, const char16_t* sender, const char16_t* format, FormatArgs args)
    {
        return AddFormattedLine(kind, sender, kChatLineSize, false, format, args);
    }

    // Chat input -------------------------------------------------------------------------------
    // A line typed by the player: "/..." is a command; otherwise, no sooner than 2,000 ms after
    // the last line sent ("str_chat_quota_exceed" then), lobby or room chat.
    void SendChat(const char16_t* text);
    void ChatAll(const char16_t* text);
    void ChatClub(const char16_t* text);
    void HandleSlashCommand(const char16_t* text, bool loading);
    void Whisper(const char16_t* name, const char16_t* text);
    void WhereIs(const char16_t* name);
    void Invite(const char16_t* name);
    void Follow(const char16_t* name);

    // Chat received ----------------------------------------------------------------------------
    // Types 0 and 2 are lobby lines, 1 room lines, 3 club lines; other types are dropped.
    void OnChatReceived(int location, int type, const char16_t* sender, const char16_t* text);
    void OnServerNotice(const char16_t* text);
    void OnWhisperFrom(const char16_t* sender, const char16_t* text);
    // 0 sent, 1 no such player, 2 muted.
    void OnWhisperResult(int result, const char16_t* target, const char16_t* text);
    void OnInviteResult(int result, const char16_t* name);
    void OnPlayerLocation(const char16_t* name, int location, const char16_t* roomTitle);
    const char16_t* GetLastWhisperer() const { return lastWhisperer; }

    // Chat macros ------------------------------------------------------------------------------
    // The default chat macros of the data node "macro.chat" ("Can't find macro.g" without it):
    // each child "<number 1..8> <string key>" gives a macro not set by the server or the player
    // the key's display text.
    void LoadChatMacros();
    // The defaults, then the server's macros (numbers 1..8; others logged and dropped).
    void OnChatMacros(int count, const ChatMacroRecord* macros);
    // Sends the macros whose text differs from texts (8 texts); the session's stay as they are.
    void SetChatMacros(const char16_t* const* texts);
    // The macros whose text differs take it (the server confirmed).
    void StoreChatMacros(const char16_t* const* texts);
    // Macro n's text (0..7); null (logged) for another n.
    const char16_t* GetChatMacro(int n) const;
    bool IsChatMacroSet(int n) const { return n >= 0 && n < kChatMacroCount && chatMacros[n].set != 0; }
    // The colour of a chat kind; null (logged) for a kind beyond the ten.
    const MessageColour* GetMessageColour(int kind) const;
    const std::list<ChatLine>& GetChatHistory() const { return chatHistory; }
    std::uint32_t GetLastChatTime() const { return lastChatTime; }

    // Friends, mutes and club members ---------------------------------------------------------------
    void OnCommunityList(int kind, int count, const CommunityMember* members);
    // The offline ids handed out from now on lie above id (lists kept by the offline profile).
    static void KeepOfflineIdsAbove(std::uint32_t id);
    // kind 0 friends, 1 mutes, 2 club members; operation 0 add, 1 remove, 2 raise, 3 lower.
    void EditCommunityList(int kind, int operation, const char16_t* name);
    void OnEditCommunityResult(int result, int kind, int operation, const CommunityMember& member);
    void OnFriendStatus(std::uint32_t playerId, int online);
    bool IsFriend(const char16_t* name) const;
    bool IsMuted(const char16_t* name) const;
    // 0 friends, 1 mutes, 2 club members; null for another kind.
    const std::map<std::uint32_t, CommunityMember>* GetCommunityList(int kind) const;

    // The club ---------------------------------------------------------------------------------
    // The player's club as the account data names it.
    void SetClub(const char16_t* name, std::uint32_t grade);
    bool HasClub() const { return clubName[0] != 0; }
    const char16_t* GetClubName() const { return clubName; }
    std::uint32_t GetClubGrade() const { return clubGrade; }
    const char16_t* GetClubIntroduction() const { return clubIntroduction; }
    const char16_t* GetClubDescription() const { return clubDescription; }
    const char16_t* GetInvitingClub() const { return invitingClub; }
    const char16_t* GetInvitingPlayer() const { return invitingPlayer; }
    void JoinClub(const char16_t* name);
    void OnJoinClubResult(int error, const char16_t* name);
    void CreateClub(const char16_t* name, const char16_t* introduction);
    void OnCreateClubResult(int error, const char16_t* name);
    void SetClubDescription(const char16_t* text);
    void OnClubDescription(const char16_t* text);
    void LeaveClub();
    void DisbandClub();
    void OnClubDisbanded();
    void OnClubInvitation(const char16_t* club, const char16_t* inviter);
    void RequestClubList(int page, int count);
    void SearchClubs(int page, int count, const char16_t* keyword);

    // Mail and profiles ------------------------------------------------------------------------
    void SendMail(const char16_t* receiver, const char16_t* title, const char16_t* text);
    void OnSendMailResult(int result);
    // Kept as the last of at most kMaxMail (the oldest dropped, one line until there is room).
    void OnMail(const MailItem& item);
    // The car and (when it has a part id and an item id) the part join the garage, each as the
    // garage's limits allow; the mail is kept as OnMail keeps it.
    void OnMailGift(const MailItem& item, const OwnedCar& car, const OwnedPart& part);
    // 0 read, 1 delete.
    void MailAction(int action, std::uint32_t mailId);
    const std::vector<MailItem>& GetMail() const { return mail; }
    void RequestPlayerProfile(const char16_t* name);

    // The ten chat colours from "msgColor" (by name; an unknown name sets the first); without
    // the table all stay black.
    void LoadMessageColours();

private:
    // The offline answers work the lists, the club and the mail as the server's answers would.
    friend class OfflineCommunity;
    // Where the requests go: the wire, or the offline answers.
    const CommunityLink& Link() const;
    // The offline answers' counters, process-wide: community ids from 1000, mail ids from 1.
    static inline std::uint32_t nextOfflineMemberId = 1000;
    static inline std::uint32_t nextOfflineMailId = 1;
    bool AddFormattedLine(int kind, const char16_t* sender, int capacity, bool mask, const char16_t* format,
                          FormatArgs args);
    // A system line: the display text of key formatted with args.
    void AddSystemLine(int kind, const char* key, int capacity, FormatArgs args);
    void ShowMessage(const char* key);
    void KeepMail(const MailItem& item);
    bool IsOwnName(const char16_t* name) const;
    // The location's chat type: 1 in a room, else 0.
    int ChatType() const;
    std::map<std::uint32_t, CommunityMember>* List(int kind);
    const CommunityMember* FindByName(int kind, const char16_t* name) const;
    void ClearClub();
    bool IsPlayer(const CommunityMember& member) const;

    GarageModel& garage;
    const RoomModel& room;
    const OfflineModel& offline;
    SessionListeners& listeners;
    RoomCommands* roomCommands = nullptr;  // not owned
    bool courseLoading = false;

    // Chat.
    std::list<ChatLine> chatHistory;       // at most kMaxChatLines
    ChatMacro chatMacros[kChatMacroCount];
    std::uint32_t lastChatTime = 0;        // device clock, ms
    char16_t lastWhisperer[kPlayerNameSize] = {};
    MessageColour messageColours[kMessageColourCount];

    // Community.
    std::map<std::uint32_t, CommunityMember> friends;
    std::map<std::uint32_t, CommunityMember> mutes;
    char16_t clubName[kClubNameSize] = {};        // empty: none
    char16_t clubIntroduction[kClubIntroductionSize] = {};
    char16_t clubDescription[64] = {};
    std::uint32_t clubGrade = 0;                   // 0 none, 1 applicant, 6 founder
    char16_t invitingClub[kClubNameSize] = {};
    char16_t invitingPlayer[kPlayerNameSize] = {};
    std::map<std::uint32_t, CommunityMember> clubMembers;
    std::vector<MailItem> mail;           // at most kMaxMail, the oldest first
    bool mailFullSaid = false;            // a dropped mail was logged since the list filled
};
