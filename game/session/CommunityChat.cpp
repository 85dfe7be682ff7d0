// The chat side of CommunityModel: the history, the chat input and its slash commands, whispers,
// invitations, following, "where" and the chat macros.

#include "game/session/CommunityModel.h"

#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "net/Network.h"
#include "net/ProtocolFields.h"
#include "game/session/SessionHelpers.h"
#include "game/session/CommunityText.h"
#include "game/session/GarageModel.h"
#include "game/session/OfflineModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionLinks.h"
#include "game/session/SessionListeners.h"
#include "game/session/WideCopy.h"

#include <cstdlib>
#include <string>

// The chat's sender of system lines (game/session/GameSession.h).
const char16_t* GetSystemSenderName();

namespace {

// The three hooks are null until their setters run, and each null has a meaning of its own: no
// masker leaves lines as they are, no resolver makes every slash command unknown, and no clock
// falls back to GetMilliseconds.
ChatMasker gChatMasker = nullptr;
SlashCommandResolver gSlashCommandResolver = nullptr;
ChatClock gChatClock = nullptr;

// Word buffers of the slash-command reader, terminator included.
constexpr std::size_t kCommandWordSize = 64;
// The player name limit includes the terminator, so a name word holds kPlayerNameSize - 1
// characters at most.
constexpr std::size_t kNameWordSize = kPlayerNameSize;

// SendChat measures its quota with this clock, so a clock set here must count milliseconds too.
std::uint32_t ChatNow()
{
    return gChatClock ? gChatClock() : GetMilliseconds();
}

// Needs both a masker and the player's option. AddFormattedLine calls gChatMasker with no null
// check of its own and relies on the first half of this test.
bool MaskingOn()
{
    return gChatMasker && GetOption(kOptionForbiddenWord);
}

// Reads the words of a slash command: each word runs to the next space or the end and goes into
// a buffer of its own size; one space after it is stepped over.
class WordReader {
public:
    // Keeps only the pointer, so the text must outlive the reader and whatever Rest() gave.
    explicit WordReader(const char16_t* text) : at(text) {}

    // False when the word does not fit size (terminator included): the command ends there.
    bool Read(char16_t* out, std::size_t size)
    {
        // Reading "bob hi there" gives "bob" and leaves Rest() at "hi there". Only one space is
        // stepped over, so with two spaces the next word read is empty. At the end of the text
        // Read succeeds with an empty word, so a missing argument reaches the command as an empty
        // string.
        std::size_t n = 0;
        for (; at[n] != 0 && at[n] != u' '; ++n) {
            // Keeps one place for the terminator: a buffer of 64 takes 63 characters, and the 64th
            // makes Read fail. On failure out has no terminator and the reader has not moved, so
            // the caller must not use out.
            if (n + 1 >= size)
                return false;
            out[n] = at[n];
        }
        out[n] = 0;
        at += n;
        if (*at == u' ')
            ++at;
        return true;
    }
    const char16_t* Rest() const { return at; }

private:
    const char16_t* at;
};

// Strips leading blanks only. Blanks inside or after the rest stay, because the caller takes the
// whole rest as one argument.
const char16_t* SkipSpaces(const char16_t* text)
{
    while (*text == u' ' || *text == u'\t')
        ++text;
    return text;
}

// Whether a player of that name sits in the room (states 2 and 3).
bool IsSeated(const RoomModel& room, const char16_t* name)
{
    const RoomSlot* seats = room.GetRoomSlots();
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        // The state is tested along with the name, so a name still standing in a slot of another
        // state does not count as seated.
        if ((seats[seat].state == kSlotTaken || seats[seat].state == kSlotTakenQuiet) && SameName(seats[seat].name, name))
            return true;
    }
    return false;
}

bool IsCommand(const char16_t* command, const char16_t* name)
{
    return WcsEqual(command, name);
}

}  // namespace

// Null turns masking off, whatever the option says.
void SetChatMasker(ChatMasker masker)
{
    gChatMasker = masker;
}

// The resolver turns the typed word into one of the command names HandleSlashCommand compares
// with, or gives null for an unknown word.
void SetSlashCommandResolver(SlashCommandResolver resolver)
{
    gSlashCommandResolver = resolver;
}

// Null goes back to the device's milliseconds. lastChatTime is not converted, so a clock with
// another zero point shifts the first quota check after the change.
void SetChatClock(ChatClock clock)
{
    gChatClock = clock;
}

// The history ------------------------------------------------------------------------------------

void CommunityModel::AddChatMessage(int kind, const char16_t* sender, const char16_t* text)
{
    ChatLine line;
    line.kind = static_cast<std::uint32_t>(kind);
    CopyWide(line.sender, sender);
    // A null text is stored as an empty one, so the listener below gets a valid pointer.
    line.text = text ? text : u"";
    chatHistory.push_back(std::move(line));
    // One line comes in at a time, so dropping one from the front is enough to keep the limit.
    if (chatHistory.size() > static_cast<std::size_t>(kMaxChatLines))
        chatHistory.pop_front();
    // The listener gets the stored copies, not the arguments. It runs after the trim, so what it
    // reads from the history already respects the limit.
    listeners.Community().OnChatMessage(kind, chatHistory.back().sender, chatHistory.back().text.c_str());
}

// Formats into a local buffer, masks the result in place when asked, and adds it to the history.
// Returns false for a null format, where no line is added, and for a format that does not fit its
// arguments, where the raw text is still added. The capacity must be from 1 to kChatLineSize, the
// size of the buffer.
bool CommunityModel::AddFormattedLine(int kind, const char16_t* sender, int capacity, bool mask, const char16_t* format,
                                      FormatArgs args)
{
    if (!format)
        return false;
    char16_t line[kChatLineSize];
    const std::size_t size = static_cast<std::size_t>(capacity);
    // The length can be larger than the buffer when the text was cut. With a capacity of 10, a
    // length of 4 puts the terminator at index 4, while a length of 12 puts it at index 9, the
    // last place.
    const int length = FormatWide(line, size, format, args);
    const bool matched = length != kFormatMismatch;
    if (length < 0)
        SafeSwprintfArgs(line, size, format, args);   // the raw text, and the mismatch logged
    else
        line[static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size - 1] = 0;
    // Masking comes after formatting, so it covers the sender's name and the fixed words of the
    // format as well as the message.
    if (mask && MaskingOn())
        gChatMasker(line);
    AddChatMessage(kind, sender, line);
    return matched;
}

// Looks up the format by key and adds it under the system's sender name, unmasked. The arguments
// must match the placeholders of the string table's text.
void CommunityModel::AddSystemLine(int kind, const char* key, int capacity, FormatArgs args)
{
    AddFormattedLine(kind, GetSystemSenderName(), capacity, false, LookupString(key), args);
}

// Goes to the connection listener and not into the chat history, unlike the system lines.
void CommunityModel::ShowMessage(const char* key)
{
    listeners.Connection().ShowMessage(LookupString(key), 0);
}

// Until the player's name is known, nothing counts as the player's own name.
bool CommunityModel::IsOwnName(const char16_t* name) const
{
    return garage.GetPlayerName()[0] != 0 && SameName(garage.GetPlayerName(), name);
}

int CommunityModel::ChatType() const
{
    return room.IsInRoom() ? 1 : 0;
}

// Chat input ------------------------------------------------------------------------------------

void CommunityModel::SendChat(const char16_t* text)
{
    if (!text || !text[0])
        return;
    // Commands leave before the quota check, so they neither wait for it nor use it up. The
    // loading flag goes along to hold back the room commands.
    if (text[0] == u'/') {
        HandleSlashCommand(text, courseLoading);
        return;
    }
    const std::uint32_t now = ChatNow();
    // The subtraction is unsigned, so it stays right when the millisecond counter wraps: a last
    // time 100 ms before the wrap and a now of 50 give 150. A refused line leaves lastChatTime
    // alone, so trying again does not lengthen the wait.
    if (now - lastChatTime < kChatQuotaMs) {
        AddChatMessage(kChatSystem, GetSystemSenderName(), LookupString("str_chat_quota_exceed"));
        return;
    }
    lastChatTime = now;
    const int location = static_cast<int>(room.GetLocation());
    Link().SendChat(*this, location, ChatType(), text);
}

// Stops only a null text and leaves lastChatTime untouched, so these lines stand outside the quota
// of SendChat.
void CommunityModel::ChatAll(const char16_t* text)
{
    if (!text)
        return;
    Link().ChatAll(*this, static_cast<int>(room.GetLocation()), text);
}

void CommunityModel::ChatClub(const char16_t* text)
{
    if (!text)
        return;
    Link().ChatClub(*this, static_cast<int>(room.GetLocation()), text);
}

// Reads the first word after the slash, lets the resolver name the command, and runs the matching
// branch. For "/whisper bob hi there", if the resolver gives "whisper", the name is "bob" and the
// text "hi there". While a course loads, renameTitle, ban, kick, invite and follow match no branch
// and end without a message, as does a resolved name that has no branch.
void CommunityModel::HandleSlashCommand(const char16_t* text, bool loading)
{
    if (!text || text[0] != u'/')
        return;
    WordReader reader(text + 1);
    char16_t word[kCommandWordSize];
    // A first word of more than 63 characters ends the command with no message.
    if (!reader.Read(word, sizeof word / sizeof word[0]))
        return;
    const char16_t* command = gSlashCommandResolver ? gSlashCommandResolver(word) : nullptr;
    if (!command) {
        AddSystemLine(kChatError, "str_unknown_slash_cmd", kChatLineSize, {static_cast<const char16_t*>(word)});
        return;
    }
    char16_t name[kNameWordSize];
    if (IsCommand(command, u"whisper")) {
        // The name must be a single word that fits its buffer; everything after it, spaces
        // included, is the text.
        if (reader.Read(name, kNameWordSize))
            ::SendWhisper(name, CutText(reader.Rest(), kMaxSentChat).c_str());
    } else if (IsCommand(command, u"reply")) {
        // Whisper returns at once while lastWhisperer is empty, so a reply before a whisper has
        // come in does nothing.
        Whisper(lastWhisperer, reader.Rest());
    } else if (IsCommand(command, u"who")) {
        // Takes the whole rest as the name, so spaces in it are kept, unlike the commands that
        // read one word.
        RequestPlayerProfile(reader.Rest());
    } else if (IsCommand(command, u"where")) {
        if (reader.Read(name, kNameWordSize))
            WhereIs(name);
    } else if (!loading && IsCommand(command, u"renameTitle")) {
        // roomCommands can be null, and the command is then dropped.
        if (roomCommands)
            roomCommands->RenameTitle(reader.Rest());
    } else if (!loading && IsCommand(command, u"ban")) {
        // The ban takes the whole rest without its leading blanks, while the kick below takes one
        // word.
        if (roomCommands)
            roomCommands->BanPlayer(SkipSpaces(reader.Rest()));
    } else if (!loading && IsCommand(command, u"kick")) {
        if (reader.Read(name, kNameWordSize) && roomCommands)
            roomCommands->KickPlayer(name);
    } else if (!loading && IsCommand(command, u"invite")) {
        Invite(reader.Rest());
    } else if (!loading && IsCommand(command, u"follow")) {
        if (reader.Read(name, kNameWordSize))
            Follow(name);
    } else if (IsCommand(command, u"addFriend")) {
        // The first number is the list (0 friends, 1 mutes) and the second the operation (0 add, 1
        // remove). EditCommunityList checks the name and reports what is wrong with it.
        if (reader.Read(name, kNameWordSize))
            EditCommunityList(0, 0, name);
    } else if (IsCommand(command, u"addMute")) {
        if (reader.Read(name, kNameWordSize))
            EditCommunityList(1, 0, name);
    } else if (IsCommand(command, u"delFriend")) {
        if (reader.Read(name, kNameWordSize))
            EditCommunityList(0, 1, name);
    } else if (IsCommand(command, u"delMute")) {
        // Goes to the link's Unmute instead of EditCommunityList, so the name checks are made
        // here: first the form of the name, then whether it is the player's own.
        if (!reader.Read(name, kNameWordSize))
            return;
        const int check = ValidatePlayerName(name);
        if (check != kNameOk) {
            AddChatMessage(kChatError, GetSystemSenderName(), NameErrorText(check));
        } else if (IsOwnName(name)) {
            ShowMessage("str_impossible");
        } else {
            Link().Unmute(*this, name);
        }
    } else if (IsCommand(command, u"all")) {
        ChatAll(reader.Rest());
    } else if (IsCommand(command, u"club")) {
        ChatClub(reader.Rest());
    }
}

// An empty name or text sends nothing. Both are cut to the sending limits; the cut strings are
// temporaries that live until the call has returned.
void CommunityModel::Whisper(const char16_t* name, const char16_t* text)
{
    if (!name || !name[0] || !text || !text[0])
        return;
    ::SendWhisper(CutText(name, kMaxSentName).c_str(), CutText(text, kMaxSentChat).c_str());
}

// OnPlayerLocation turns an answer into a chat line.
void CommunityModel::WhereIs(const char16_t* name)
{
    if (!name)
        return;
    Link().WhereIs(*this, name);
}

// The checks run from the general to the particular: the player must be in a room, the name must
// not be the player's own, and it must not already be seated here. The first refusal is shown as a
// message, the other two as error lines in the chat.
void CommunityModel::Invite(const char16_t* name)
{
    if (!name)
        return;
    if (!room.IsInRoom()) {
        listeners.Connection().ShowMessage(LookupString("str_must_in_channel"), 0);
        return;
    }
    if (IsOwnName(name)) {
        AddChatMessage(kChatError, GetSystemSenderName(), LookupString("str_impossible"));
        return;
    }
    if (IsSeated(room, name)) {
        AddChatMessage(kChatError, GetSystemSenderName(), LookupString("str_already_in_channel"));
        return;
    }
    ::SendInvite(CutText(name, kMaxSentName).c_str());
}

void CommunityModel::Follow(const char16_t* name)
{
    if (!name)
        return;
    if (IsOwnName(name)) {
        ShowMessage("str_impossible");
        return;
    }
    // The seats are looked at only while the player is in a room, since only then do they tell who
    // is there with them.
    if (room.IsInRoom() && IsSeated(room, name)) {
        AddChatMessage(kChatError, GetSystemSenderName(), LookupString("str_already_in_channel"));
        return;
    }
    ::SendFollow(CutText(name, kMaxSentName).c_str());
}

// Chat received -----------------------------------------------------------------------------------

void CommunityModel::OnChatReceived(int, int type, const char16_t* sender, const char16_t* text)
{
    int kind;
    // Types 0 and 2 both land in the lobby kind, and an unknown type is dropped before a line is
    // made. Type 1 from "bob" with "hi" becomes the room line "[bob]: hi".
    switch (type) {
    case 0:
    case 2: kind = kChatLobby; break;
    case 1: kind = kChatRoom; break;
    case 3: kind = kChatClub; break;
    default: return;
    }
    AddFormattedLine(kind, sender, kChatLineSize, true, u"[%s]: %s", {sender ? sender : u"", text ? text : u""});
}

void CommunityModel::OnServerNotice(const char16_t* text)
{
    // The notice is first held to kShortLineSize, before the heading from the string table is put
    // in front of it.
    char16_t notice[kShortLineSize];
    CopyWide(notice, text);
    AddFormattedLine(kChatNotice, GetSystemSenderName(), kChatLineSize, false, u"%s! %s",
                     {LookupString("str_server_notice"), static_cast<const char16_t*>(notice)});
}

void CommunityModel::OnWhisperFrom(const char16_t* sender, const char16_t* text)
{
    // Stored before the line is added, so a listener that reacts to the line already finds the
    // right player to reply to. Each new whisper replaces the name.
    CopyWide(lastWhisperer, sender);
    AddFormattedLine(kChatWhisperFrom, sender, kWhisperLineSize, true, LookupString("str_format_whisper_from"),
                     {sender ? sender : u"", text ? text : u""});
}

void CommunityModel::OnWhisperResult(int result, const char16_t* target, const char16_t* text)
{
    const char16_t* who = target ? target : u"";
    switch (result) {
    case 0:
        // The player's own whisper enters the history here, when the result reports success, and
        // not when it is sent. The target's name stands in the text, as the sender of the line is
        // the system.
        AddFormattedLine(kChatWhisperTo, GetSystemSenderName(), kWhisperLineSize, true,
                         LookupString("str_format_whisper_to"), {who, text ? text : u""});
        break;
    case 1: AddSystemLine(kChatError, "str_cannot_find_player", kWhisperLineSize, {who}); break;
    case 2: AddSystemLine(kChatError, "str_mute_message", kWhisperLineSize, {who}); break;
    default: break;
    }
}

// Each known result gives one chat line naming the player; a result other than 0, 1 or 2 gives
// none.
void CommunityModel::OnInviteResult(int result, const char16_t* name)
{
    const char16_t* who = name ? name : u"";
    switch (result) {
    case 0: AddSystemLine(kChatInvite, "str_invite_succeeded", kShortLineSize, {who}); break;
    case 1: AddSystemLine(kChatError, "str_cannot_find_player", kShortLineSize, {who}); break;
    case 2: AddSystemLine(kChatError, "str_mute_message", kShortLineSize, {who}); break;
    default: break;
    }
}

void CommunityModel::OnPlayerLocation(const char16_t* name, int location, const char16_t* roomTitle)
{
    const char16_t* who = name ? name : u"";
    // Location 1 is a race room and is told with the room's title. The others are told by a place
    // name from the string table.
    if (location == 1) {
        AddSystemLine(kChatSystem, "str_user_location_race_room", kShortLineSize, {who, roomTitle ? roomTitle : u""});
        return;
    }
    const char* key = LocationStringKey(static_cast<std::uint32_t>(location));
    // A location without a key gives an empty place name, so the line still appears with the
    // player's name.
    const char16_t* place = key && key[0] ? LookupString(key) : u"";
    AddSystemLine(kChatSystem, "str_user_location_lobby", kShortLineSize, {who, place});
}

// Chat macros --------------------------------------------------------------------------------------

void CommunityModel::LoadChatMacros()
{
    // Fills in the default macros: each child's name is the macro's number from 1 and its value a
    // key of the string table. One bad entry is logged and skipped, and the rest still load.
    const DataNode* root = GetDataRoot();
    const DataNode* macros = root ? root->Find("macro.chat") : nullptr;
    if (!macros) {
        LogError("Can't find macro.g");
        return;
    }
    for (const DataNode* macro = macros->FirstChild(); macro; macro = macro->Next()) {
        // A name that is no number gives 0, which the range check below refuses.
        const int number = std::atoi(macro->Name());
        const char* key = macro->Value();
        if (number < 1 || number > kChatMacroCount || !key) {
            LogError("invalid chat macro; index=%d", number);
            continue;
        }
        ChatMacro& entry = chatMacros[number - 1];
        // A macro marked as set holds a text given by the server or the player, and the default
        // must not overwrite it. Defaults leave the mark off, so a later load can replace them.
        if (!entry.set)
            SafeWcscpy(entry.text, ChatMacro::kTextSize, LookupString(key));
    }
}

void CommunityModel::OnChatMacros(int count, const ChatMacroRecord* macros)
{
    // The defaults go in first, so a macro missing from the records has a text; the records then
    // overwrite their own entries.
    LoadChatMacros();
    for (int n = 0; n < count; ++n) {
        const std::uint32_t number = macros[n].index;
        // Numbers count from 1 and the array from 0, so number 1 goes into entry 0, and number 0
        // must be refused before the subtraction.
        if (number < 1 || number > static_cast<std::uint32_t>(kChatMacroCount)) {
            LogError("GameSession: chat macro out of range; index=%u", number);
            continue;
        }
        ChatMacro& entry = chatMacros[number - 1];
        SafeWcscpy(entry.text, ChatMacro::kTextSize, macros[n].text);
        entry.set = 1;
    }
}

void CommunityModel::SetChatMacros(const char16_t* const* texts)
{
    // Sends only the macros that differ from the stored ones; StoreChatMacros is what changes the
    // stored ones. The texts must be kChatMacroCount pointers, null standing for empty. If only
    // the third differs, count is 1, numbers[0] is 3 and sent[0] is its text.
    std::uint8_t numbers[kChatMacroCount];
    std::u16string kept[kChatMacroCount];
    const char16_t* sent[kChatMacroCount];
    int count = 0;
    for (int n = 0; n < kChatMacroCount; ++n) {
        const char16_t* text = texts[n] ? texts[n] : u"";
        if (WcsEqual(chatMacros[n].text, text))
            continue;
        numbers[count] = static_cast<std::uint8_t>(n + 1);
        kept[count] = CutText(text, kChatMacroTextSize - 1);
        // Points into kept, which must live until the send below. The array never moves its
        // strings, so the pointers stay good while later entries are filled.
        sent[count] = kept[count].c_str();
        ++count;
    }
    ::SendChatMacros(count, numbers, sent);
}

void CommunityModel::StoreChatMacros(const char16_t* const* texts)
{
    // Stores the changed texts and marks them as set, so LoadChatMacros leaves them alone. An
    // unchanged default keeps its mark off.
    for (int n = 0; n < kChatMacroCount; ++n) {
        const char16_t* text = texts[n] ? texts[n] : u"";
        if (WcsEqual(chatMacros[n].text, text))
            continue;
        SafeWcscpy(chatMacros[n].text, ChatMacro::kTextSize, text);
        chatMacros[n].set = 1;
    }
}

// Counts from 0, unlike the numbers in the data and the records. Null when out of range, so the
// caller must check.
const char16_t* CommunityModel::GetChatMacro(int n) const
{
    if (n < 0 || n >= kChatMacroCount) {
        LogError("GameSession: no such chat macro; index=%d", n);
        return nullptr;
    }
    return chatMacros[n].text;
}
