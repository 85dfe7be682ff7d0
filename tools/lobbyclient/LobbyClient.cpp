// lobbyclient: a headless player for trying the lobby and race rooms with several players at once.
// It runs the game's own network client and game session (no window, no sound) and is scripted
// on standard input like the test server, one command a line ("#" starts a comment):
//
//     lobbyclient [--data DIR] [--server HOST:PORT]
//
//   login user=NAME password=PW       logs in through the login server (OnLoginComplete follows)
//   list [mode=M] [page=P]            asks for a page of the channel list
//   create title=T [limit=N] [mode=M] [teams=N] [course=C] [password=PW] [licence=MIN-MAX]
//   join id=N [password=PW] [observer]
//   leave | ready 0|1 | course ID | stage N | flagb 0|1 | title TEXT | freeseats 0|1
//   select item=N                     selects an owned car (its icon, 1066 in a room)
//   kick name=NAME | seat N STATE     the owner's requests
//   start                             the owner starts the race (1045)
//   loaded                            the race has loaded here (1048)
//   result seats=S,S,..               the race is over here, in that order (1122)
//   state                             prints the room as this client's session holds it
//   sleep ms=N                        keeps the network running for N ms
//   quit
//
// Every command is answered "ok VERB" or "error VERB REASON" once done. Every event the session
// gives its scene is printed as "event NAME ARGS..." (texts UTF-8, blanks as "_"), and "state"
// prints
//     state room=ID owner=SEAT my=SEAT course=ID stage=N laps=N seats=SEAT:NAME:GRID:READY:CAR,...
// Texts in commands may use %XX for a byte, as in the test server's reports.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/NetSocket.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Milliseconds since the first call, which main makes when it creates the session, so the values
// start near 0. The steady clock keeps them from jumping when the system time is changed; as 32
// bits they wrap after about 49.7 days.
std::uint32_t NowMs()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Makes a text one field of an output line, so that a reader can split on blanks: "Red Car"
// becomes Red_Car, and a null or empty text becomes "-" so that the field never vanishes.
std::string Text(const char16_t* text)
{
    std::string out = text ? Utf16ToUtf8(std::u16string(text)) : std::string();
    for (char& c : out)
        if (c == ' ' || c == '\t' || c == '\n')
            c = '_';
    return out.empty() ? "-" : out;
}

// Flushes each line, because stdout into a pipe is buffered in blocks and a script waiting for an
// answer would otherwise not see it.
void Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Turns callbacks of the session's five listener interfaces into output lines. It keeps no state
// and never calls back into the session, so reacting to an event is left to the script. Arguments
// left unnamed in a signature are not printed.
class Scene : public SessionListener, public ConnectionListener, public RoomListener, public RaceListener,
              public CommunityListener {
public:
    void Event(const std::string& text) { Print("event " + text); }

    // The connection.
    void OnLoginComplete() override { Event("OnLoginComplete"); }
    void OnServerLost() override { Event("OnServerLost"); }
    void OnDisconnected() override { Event("OnDisconnected"); }
    void OnConnectFailed() override { Event("OnConnectFailed"); }
    void OnPasswordResult(std::uint8_t result) override { Event("OnPasswordResult " + std::to_string(result)); }
    void ShowMessage(const char16_t* text, int flag) override
    {
        Event("ShowMessage " + Text(text) + " " + std::to_string(flag));
    }
    // The lobby and the room.
    void OnRecv1005(std::uint32_t mode, std::uint32_t page, std::uint32_t pages, int count,
                    const ChannelInfo* entries) override
    {
        std::string line = "OnRecv1005 mode=" + std::to_string(mode) + " page=" + std::to_string(page) +
                           " pages=" + std::to_string(pages) + " count=" + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " room=" + std::to_string(entries[n].roomId) + ":" + Text(entries[n].title) + ":" +
                    std::to_string(entries[n].firstByte) + "/" + std::to_string(entries[n].playerLimit);
        Event(line);
    }
    void OnEnterLobby(int count, const LobbyUser* users) override
    {
        std::string line = "OnEnterLobby " + std::to_string(count);
        for (int n = 0; n < count; ++n)
            line += " " + Text(users[n].name);
        Event(line);
    }
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int owner, int own, int) override
    {
        Event("OnJoinChannelResult " + std::to_string(result) + " room=" + std::to_string(room.roomId) +
              " owner=" + std::to_string(owner) + " own=" + std::to_string(own));
    }
    void OnCreateChannelResult(std::uint32_t id) override { Event("OnCreateChannelResult " + std::to_string(id)); }
    void OnTeamCountChanged(int n) override { Event("OnTeamCountChanged " + std::to_string(n)); }
    void OnCourseChanged(int id, int stage, int laps) override
    {
        Event("OnCourseChanged " + std::to_string(id) + " " + std::to_string(stage) + " " + std::to_string(laps));
    }
    void OnStageChanged(int stage, int laps) override
    {
        Event("OnStageChanged " + std::to_string(stage) + " " + std::to_string(laps));
    }
    void OnRoomFlagBChanged(int v) override { Event("OnRoomFlagBChanged " + std::to_string(v)); }
    void OnOwnerChanged(int seat) override { Event("OnOwnerChanged " + std::to_string(seat)); }
    void OnRecv1102(int seat, int state) override
    {
        Event("OnRecv1102 " + std::to_string(seat) + " " + std::to_string(state));
    }
    void OnRecv1103(int state) override { Event("OnRecv1103 " + std::to_string(state)); }
    void OnRecv1107(int from, int to, const RoomSlot&) override
    {
        Event("OnRecv1107 " + std::to_string(from) + " " + std::to_string(to));
    }
    void OnChannelAccessChanged(bool isPrivate, const char16_t*) override
    {
        Event("OnChannelAccessChanged " + std::to_string(isPrivate));
    }
    void OnRecv1109(const char16_t* title) override { Event("OnRecv1109 " + Text(title)); }
    void OnSlotCarChanged(int seat, const RoomSlot& slot) override
    {
        // Zero entries are skipped and the rest printed as index:value, so parts holding 40 at
        // index 1 and 52 at index 3 give "1:40,3:52".
        std::string parts;
        for (int n = 0; n < kPartTypeCount; ++n)
            if (slot.parts[n])
                parts += (parts.empty() ? "" : ",") + std::to_string(n) + ":" + std::to_string(slot.parts[n]);
        Event("OnSlotCarChanged " + std::to_string(seat) + " car=" + std::to_string(slot.carId) +
              " parts=" + (parts.empty() ? "-" : parts));
    }
    void OnDrivingAidsChanged(int seat, const DrivingAids&) override
    {
        Event("OnDrivingAidsChanged " + std::to_string(seat));
    }
    void OnRecv1018(int seat, const std::uint32_t* latencies) override
    {
        // Keeps the index within 0 to 13 whatever seat arrives: -1 reads entry 0 and 15 reads
        // entry 1, while the seat itself is printed unchanged.
        Event("OnRecv1018 " + std::to_string(seat) + " " + std::to_string(latencies[seat < 0 ? 0 : seat % 14]));
    }
    void OnUserJoinedChannel(int mode, int seat, const RoomSlot& slot) override
    {
        Event("OnUserJoinedChannel " + std::to_string(mode) + " " + std::to_string(seat) + " " + Text(slot.name));
    }
    void OnUserLeftChannel(int seat) override { Event("OnUserLeftChannel " + std::to_string(seat)); }
    void OnLeftChannel() override { Event("OnLeftChannel"); }
    void OnSlotByteChanged(int seat, int ready) override
    {
        Event("OnSlotByteChanged " + std::to_string(seat) + " " + std::to_string(ready));
    }
    // The race's start and end.
    void OnStartLoading() override { Event("OnStartLoading"); }
    void OnBeginRace(std::uint32_t, std::uint32_t, int, const RaceRecord*) override { Event("OnBeginRace"); }
    void OnEndRace() override { Event("OnEndRace"); }
    void OnRecv1046(int status) override { Event("OnRecv1046 " + std::to_string(status)); }
    // Chat, with the room's system lines.
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override
    {
        Event("OnChatMessage " + std::to_string(kind) + " " + Text(sender) + " " + Text(text));
    }
};

using Arguments = std::map<std::string, std::string>;

// Decodes %XX to the byte it names: "Red%20Car" gives "Red Car". out is cleared first, so it must
// not be the same string as text, and after false it holds only the part decoded so far, which
// both callers discard.
bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        char* end = nullptr;
        const std::string two = text.substr(i + 1, 2);
        const long value = std::strtol(two.c_str(), &end, 16);
        // strtol stops at the first character that is not a hex digit, so for "%4g" end points at
        // the g and the text is refused.
        if (two.size() != 2 || *end != 0)
            return false;
        out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

// A missing key and a broken escape both give an empty text. A caller that must know whether the
// key was given asks args itself, as create does for the password.
std::u16string Wide(const Arguments& args, const char* key)
{
    auto it = args.find(key);
    std::string text;
    if (it == args.end() || !Unescape(it->second, text))
        return u"";
    return Utf8ToUtf16(text);
}

// Reads a decimal argument. A missing key is no error and yields the fallback, so false means only
// that a value was given and is unusable; value is then left as it was. Commands that require the
// key pass 0 as the fallback and refuse 0 afterwards.
bool Number(const Arguments& args, const char* key, std::uint32_t& value, std::uint32_t fallback)
{
    auto it = args.find(key);
    if (it == args.end()) {
        value = fallback;
        return true;
    }
    char* end = nullptr;
    const unsigned long v = std::strtoul(it->second.c_str(), &end, 10);
    // The empty text needs its own test because strtoul would leave end at its terminator, as
    // after a good number. The range is checked before the cast, which would turn 4294967296 into
    // 0.
    if (it->second.empty() || *end != 0 || v > 0xFFFFFFFFul)
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// Fills a fixed buffer of size units, terminator included, so size must be at least 1. A longer
// text is cut: with size 4, "Sunny" is stored as "Sun". Units after the terminator are left
// untouched.
void CopyInto(char16_t* out, std::size_t size, const std::u16string& text)
{
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
}

// Carries out the script's commands on the one game session. For a lobby or room request an empty
// result means that it was handed to the session, not that the server agreed; what comes back is
// printed by Scene when UpdateNetwork runs. No room state is kept here.
class Client {
public:
    explicit Client(NetAddress server) : server(server) {}

    // One command; "" when it went, else the reason.
    std::string Execute(const std::string& verb, const std::vector<std::string>& words, const Arguments& args)
    {
        GameSession* session = GetGameSession();
        std::uint32_t a = 0, b = 0, c = 0;
        // Words count from the verb at 0, and a missing one reads as empty. The commands below
        // that pass it through atoi therefore send 0 when the operand is left out.
        const auto word = [&](std::size_t n) { return n < words.size() ? words[n] : std::string(); };
        const auto has = [&](const char* w) {
            for (const std::string& s : words)
                if (s == w)
                    return true;
            return false;
        };
        if (verb == "login") {
            if (!args.count("user") || !args.count("password"))
                return "user= and password= needed";
            return ConnectLoginServer(server, args.at("user").c_str(), args.at("password").c_str()) ? ""
                                                                                                    : "cannot connect";
        }
        if (verb == "list") {
            if (!Number(args, "mode", a, 1) || !Number(args, "page", b, 0))
                return "bad number";
            session->Room().SetGameMode(a);
            session->RequestChannelList(static_cast<std::uint8_t>(a), static_cast<std::uint16_t>(b));
            return "";
        }
        if (verb == "create") {
            ChannelSettings settings;
            if (!Number(args, "limit", a, 8) || !Number(args, "mode", b, 1) || !Number(args, "course", c, 1))
                return "bad number";
            std::uint32_t teams = 0;
            if (!Number(args, "teams", teams, 0))
                return "bad number";
            CopyInto(settings.title, kRoomTitleSize, Wide(args, "title"));
            settings.playerLimit = a;
            settings.gameMode = b;
            settings.courseId = c;
            settings.teamCount = teams;
            settings.laps = 1;
            settings.roomFlagC = 1;
            // Naming the key is what makes the room private, so "password=" with nothing after it
            // still sets privateRoom, with an empty password.
            if (args.count("password")) {
                settings.privateRoom = 1;
                CopyInto(settings.password, kRoomPasswordSize, Wide(args, "password"));
            }
            if (args.count("licence")) {
                const std::string& range = args.at("licence");
                // Splits at the first dash: "2-5" puts 2 in roomValueG and 5 in roomValueH.
                // Without a dash the command ends here, before the session has been touched.
                const std::size_t dash = range.find('-');
                if (dash == std::string::npos)
                    return "licence=MIN-MAX needed";
                settings.roomValueG = static_cast<std::uint32_t>(std::atoi(range.substr(0, dash).c_str()));
                settings.roomValueH = static_cast<std::uint32_t>(std::atoi(range.substr(dash + 1).c_str()));
            }
            settings.wideRange = 1;
            session->Room().SetGameMode(b);
            session->CreateChannel(settings);
            return "";
        }
        if (verb == "join") {
            if (!Number(args, "id", a, 0) || a == 0)
                return "id= needed";
            const std::u16string password = Wide(args, "password");
            // The bare word "observer" may stand anywhere after the verb. Without a password an
            // empty text is passed, not null.
            session->JoinChannelDirect(a, password.c_str(), has("observer") ? 3 : 2);
            return "";
        }
        if (verb == "leave") {
            session->LeaveChannel();
            return "";
        }
        if (verb == "ready") {
            // Only the exact word 1 means ready; anything else, a missing word included, sends
            // false.
            session->SendReady(word(1) == "1");
            return "";
        }
        if (verb == "course") {
            session->SetCourse(static_cast<std::uint32_t>(std::atoi(word(1).c_str())));
            return "";
        }
        if (verb == "stage") {
            session->SetRaceStage(std::atoi(word(1).c_str()));
            return "";
        }
        if (verb == "flagb") {
            session->SetRoomFlagB(word(1) == "1");
            return "";
        }
        if (verb == "title") {
            // Only the first word is taken, so blanks in the title must be written %20: "title
            // Red%20Car".
            std::string text;
            if (!Unescape(word(1), text))
                return "bad title";
            session->RenameTitle(Utf8ToUtf16(text).c_str());
            return "";
        }
        if (verb == "freeseats") {
            session->SetFreeSeatsState(std::atoi(word(1).c_str()));
            return "";
        }
        if (verb == "select") {
            if (!Number(args, "item", a, 0) || a == 0)
                return "item= needed";
            session->SelectCar(a, 0);
            return session->GetSelectedCarItemId() == a ? "" : "not owned";
        }
        if (verb == "kick") {
            session->KickPlayer(Wide(args, "name").c_str());
            return "";
        }
        if (verb == "seat") {
            session->SetSeatState(std::atoi(word(1).c_str()), std::atoi(word(2).c_str()));
            return "";
        }
        if (verb == "start") {
            if (!session->IsRoomOwner())
                return "not the owner";
            session->InitiateCourseLoading();
            return "";
        }
        if (verb == "loaded") {
            session->ReportLoaded();
            return "";
        }
        if (verb == "result") {
            // The seats are passed on in the order listed: "seats=2,0,1" puts seat 2 first.
            // Numbers beyond kDriverSlotCount are ignored, and a missing or empty list leaves
            // count at 0 and is refused.
            int seats[kDriverSlotCount] = {};
            int count = 0;
            std::stringstream list(args.count("seats") ? args.at("seats") : std::string());
            std::string seat;
            while (count < kDriverSlotCount && std::getline(list, seat, ','))
                seats[count++] = std::atoi(seat.c_str());
            if (count == 0)
                return "seats= needed";
            session->EndRace(count, seats, 0, Price());
            return "";
        }
        if (verb == "state") {
            PrintState();
            return "";
        }
        if (verb == "sleep") {
            if (!Number(args, "ms", a, 0))
                return "bad number";
            // The main loop stands still while a command runs, so the network has to be driven
            // here. Events that arrive in this time are printed before "ok sleep", and lines
            // already read wait their turn. The pause of 2 ms keeps the loop from using a whole
            // processor core.
            const std::uint32_t end = NowMs() + a;
            while (NowMs() < end) {
                UpdateNetwork(NowMs());
                usleep(2000);
            }
            return "";
        }
        return "unknown verb";
    }

    void PrintState()
    {
        GameSession* session = GetGameSession();
        std::string seats;
        const RoomSlot* slots = session->GetRoomSlots();
        // IsInRoom is part of the condition so that slots are not listed outside a room; seats
        // then stays empty and prints as "-".
        for (int n = 0; n < kRoomSlotCount && session->Room().IsInRoom(); ++n) {
            if (slots[n].state != kSlotTaken)
                continue;
            // A ready driver "ace" on seat 0 with grid order 1 and car 12 gives "0:ace:1:1:12".
            seats += (seats.empty() ? "" : ",") + std::to_string(n) + ":" + Text(slots[n].name) + ":" +
                     std::to_string(slots[n].gridOrder) + ":" + std::to_string(slots[n].ready) + ":" +
                     std::to_string(slots[n].carId);
        }
        Print("state room=" + std::to_string(session->Room().GetRoomId()) + " owner=" + std::to_string(session->GetOwnerSlot()) +
              " my=" + std::to_string(session->GetMySlot()) + " course=" + std::to_string(session->GetCourseId()) +
              " stage=" + std::to_string(session->Room().GetStage()) + " laps=" + std::to_string(session->GetLapCount()) +
              " seats=" + (seats.empty() ? "-" : seats));
    }

private:
    NetAddress server;
};

// Takes four decimal numbers and a port; a host name is refused, since nothing is looked up.
// address is written only once the checks have passed, so a refused text leaves it as it was.
bool ParseAddress(const std::string& text, NetAddress& address)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    unsigned a, b, c, d, port;
    if (std::sscanf(text.substr(0, colon).c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4 || a > 255 || b > 255 ||
        c > 255 || d > 255 || std::sscanf(text.substr(colon + 1).c_str(), "%u", &port) != 1 || port > 65535)
        return false;
    address.ip = (a << 24) | (b << 16) | (c << 8) | d;
    address.port = static_cast<std::uint16_t>(port);
    return true;
}

}  // namespace

// Sets up the game's data, session and network, then runs everything on one thread: each round
// waits briefly for input, carries out the complete lines and drives the network once. Returns 2
// for bad arguments and 0 after quit or the end of input, whether or not commands failed.
int main(int argc, char** argv)
{
    std::string data = ".";
    NetAddress server{0x7F000001u, 0};
    for (int n = 1; n < argc; ++n) {
        const std::string arg = argv[n];
        if (arg == "--data" && n + 1 < argc) {
            data = argv[++n];
        } else if (arg == "--server" && n + 1 < argc) {
            if (!ParseAddress(argv[++n], server)) {
                std::fprintf(stderr, "lobbyclient: bad server address %s\n", argv[n]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: lobbyclient [--data DIR] [--server HOST:PORT]\n");
            return 2;
        }
    }
    CreateResourceManager(data.c_str());
    IdCatalog::Load("Data/id.g");
    CreateDataRoot((data + "/Data").c_str());
    LoadLanguageStringTable();
    CreateGameSession(nullptr, NowMs());
    GameSession* session = GetGameSession();
    // The session is given a pointer to this local, which therefore has to live until
    // DestroyGameSession below.
    Scene scene;
    session->SetNullScene(&scene);
    StartNetwork();
    SetNetEvents(session);
    Client client(server);
    Print("ready");

    // Input read but not yet ended by a newline. A read may stop in the middle of a command, and
    // the rest joins it here in a later round.
    std::string pending;
    bool quit = false;
    while (!quit) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // The 5 ms limit lets the loop go on to UpdateNetwork when no input comes, and keeps an
        // idle client from spinning.
        if (poll(&input, 1, 5) > 0) {
            char buffer[4096];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            // End of input and a read error both stop the client; a last line without its newline
            // is then not carried out.
            if (got <= 0)
                quit = true;
            else
                pending.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t end;
        while (!quit && (end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // The cut is made before %XX is decoded, so a # inside a text has to be written %23.
            const std::size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            std::istringstream in(line);
            std::vector<std::string> words;
            Arguments args;
            for (std::string w; in >> w;) {
                // A key=value word goes into both words and args, so it also counts as a position
                // for word(n). The split is at the first =, and a key given twice keeps its last
                // value.
                words.push_back(w);
                const std::size_t eq = w.find('=');
                if (eq != std::string::npos)
                    args[w.substr(0, eq)] = w.substr(eq + 1);
            }
            if (words.empty())
                continue;
            if (words[0] == "quit") {
                // Handled here because it has to end both loops; lines after it are dropped.
                Print("ok quit");
                quit = true;
                break;
            }
            const std::string error = client.Execute(words[0], words, args);
            Print(error.empty() ? "ok " + words[0] : "error " + words[0] + " " + error);
        }
        UpdateNetwork(NowMs());
    }
    // Logout comes first, while the network still exists. The network is destroyed and its event
    // receiver cleared before the session goes, so that no network event can reach a session that
    // has been destroyed.
    session->Logout();
    DestroyNetwork();
    SetNetEvents(nullptr);
    DestroyGameSession();
    DestroyDataRoot();
    DestroyResourceManager();
    IdCatalog::Clear();
    ClearConfigValues();
    return 0;
}
