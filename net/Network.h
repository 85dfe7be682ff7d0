#pragma once
// The network facade: the client's connections, one of each kind at a time, opened, pumped and
// closed here; their coming and going reported to the game session (NetEvents); the keep-alive
// pings; and one small request function per message the client sends on the channel connection.
//
// Start-up calls StartNetwork once; the main loop calls UpdateNetwork once a frame with the
// millisecond clock; shut-down calls DestroyNetwork. The login scene calls ConnectLoginServer;
// the login server's hand-over arrives at ConnectChannelServer; the channel server's messages
// reach the events (the game session) through the channel connection's dispatch. The network
// never calls the session otherwise: it knows it only as NetEvents.
//
//     StartNetwork();
//     SetNetEvents(&session);
//     ConnectLoginServer(address, "name", "password");
//     ...each frame: UpdateNetwork(now);
//     LogoutAll();                     // the servers close; Quit follows
//     DestroyNetwork();
//
// The normal course: ConnectLoginServer -> challenge, password, hand-over -> ConnectChannelServer
// and the login server's logout -> channel login -> P_UDP_SERVER -> the UDP set-up ->
// NotifyUdpSetupDone (P_UDP_DONE, OnNetworkReady) -> play -> LogoutAll.
//
// Every UpdateNetwork pings each enciphered connection every kKeepAliveMs (the first one at
// once) and pumps each connection once: one receive and at most one send each, whatever the
// servers do. A request made without a channel connection is dropped (false). The protocol's
// cipher is weak (net/Cipher.h): the client suits trusted networks only. Main thread only; the
// state is process-wide.

#include "core/SafeFile.h"
#include "net/NetEvents.h"
#include "net/ProtocolRecords.h"
#include "platform/NetSocket.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class ClientChannelConn;
class ClientLoginConn;
class ClientUdpConn;
struct CarSnapshot;

// Milliseconds between two keep-alive pings.
constexpr std::uint32_t kKeepAliveMs = 3000;
// How long LogoutAll waits for the servers to close before it closes their connections itself.
constexpr std::uint32_t kLogoutWaitMs = 3000;

// Readies the socket layer. True on success; the client goes on either way.
bool StartNetwork();
// Destroys every connection (their destructors only: nothing is reported) and wipes the
// session key.
void DestroyNetwork();
// The frame's network work, in order: greeting the room's peers, the keep-alive pings, the
// login connection's pump, the channel connection's pump, the UDP connection's pump (closed
// first when the channel connection is gone), and the end of a logout the servers did not
// answer in time.
void UpdateNetwork(std::uint32_t now);

// Where the connections' reports, the channel messages and the room's seats come from; null:
// nowhere. A channel connection keeps the events that were set when it opened.
void SetNetEvents(NetEvents* events);

// --- Connections ------------------------------------------------------------------------------

// Opens the login connection and queues the greeting; the name and password are kept (cut to
// 16 bytes) until the challenge needs them. With a login connection already there, logs
// "Already connected to login server." and returns it. Null when no socket can be made.
ClientLoginConn* ConnectLoginServer(const NetAddress& address, const char* userId, const char* password);
// The login connection, or null.
ClientLoginConn* GetLoginConnection();
// True from ConnectLoginServer until the login connection's socket connects or it ends.
bool IsLoginConnecting();

// Opens the channel connection with the account number and the cookie the login server handed
// over, and queues the channel login. With a channel connection already there, logs "Already
// connected to channel server." and returns it. Null when no socket can be made.
ClientChannelConn* ConnectChannelServer(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie);
// The same on a socket already made (connected or connecting); the tools, tests and benchmarks
// use it with a socket pair.
ClientChannelConn* OpenChannelConnection(std::unique_ptr<Socket> socket, std::uint32_t userNumber, std::uint32_t cookie);
// The channel connection, or null.
ClientChannelConn* GetChannelConnection();
// True from ConnectChannelServer until the channel connection's socket connects or it ends.
bool IsChannelConnecting();
// A channel connection is there and not ending: requests can reach the server.
bool HasChannelConnection();

// P_UDP_SERVER arrived: a UDP connection already there goes; a datagram socket is bound to any
// local address and the port of the setting "udpPort" (0: any) and the registration with the
// account begins at the next update. With "useUDP" off, port 0 or no local socket the set-up
// ends at once (NotifyUdpSetupDone) and races go through the channel server.
void OpenUdpConnection(const NetAddress& address, std::uint32_t userNumber, std::uint32_t cookie);
// The UDP connection, or null.
ClientUdpConn* GetUdpConnection();
// The UDP set-up has ended: P_UDP_DONE on the channel connection, then the session's
// OnNetworkReady.
void NotifyUdpSetupDone();
// Closes the login and channel connections now (each reports its end). Called from inside a
// connection's own report, that connection closes at the end of its pump instead.
void DisconnectAll();
// The orderly logout: P_LOGOUT on the login connection; P_PLAYER_OPTIONS and P_LOGOUT on the
// channel connection. The connections stay until the servers close them; one still open
// kLogoutWaitMs later is closed by the client and reported as closed after a logout.
void LogoutAll();

// --- Racing peers ------------------------------------------------------------------------------
// Each taken seat of the room has a greeting state: 0 not greeted yet, 1 the peer answered (its
// states go by UDP), 2 no UDP path (port 0, or six greetings unanswered: its states go through
// the channel server). The table starts afresh when the room changes; a seat goes back to 0
// when it is vacated.

// Greets the room's peers that have not answered yet, one P_UDP_GREET per seat every 1,000 ms,
// at most six. UpdateNetwork calls it first.
void GreetRoomPeers(std::uint32_t now);
// A peer answered: the seats with its address go to state 1 (the own seat's is logged).
void OnUdpGreetAck(const NetAddress& sender);
// A state by UDP: to the first driver seat other than the own whose peer has this address;
// from an address of no such seat it is dropped.
void DeliverPeerCarState(const NetAddress& sender, const CarSnapshot& state);
// The local car's state to every other taken seat: by UDP to the peers in state 1, to the rest
// in one P_CAR_STATE_RELAY through the channel server. Without a channel connection nothing
// goes. The car controllers reach it through car/'s SendCarStateToPeers hook.
void SendPeerCarState(const CarSnapshot& state);
// The greeting state of a seat; 0 for a bad seat.
int GetPeerGreetState(int seat);

// --- Player options ---------------------------------------------------------------------------

// The controller kind code of a configured device name: "keyboard" 'K', "mouse" 'M', "gamepad"
// 'G', "joystick" 'J', "wheel" 'W' (exactly, case and all), anything else 'N'.
std::uint32_t DeviceTypeFromName(const char* name);
// Fills the seven binding names of a device: the steering binding in two variants, the
// accelerator, the brake and the first three button bindings. The application sets it (the
// input configuration lives above this layer); without one the names stay empty.
using BindingNameReader = void (*)(const char* device, char (&names)[kPlayerOptionBindings][kBindingNameSize]);
void SetBindingNameReader(BindingNameReader reader);
// The settings reported before logging out, from the configuration values "autoshift",
// "fullscreen", "windowWidth", "windowHeight", "reflectionLevel", "shadowLevel" and
// "axisControl", and the binding names of that device (each cut to 9 characters).
void BuildPlayerOptions(PlayerOptions& options);

// --- Requests on the channel connection --------------------------------------------------------
// Each sends one message; false (nothing sent) without a channel connection or when the message
// could not be queued.

bool SendPlayerName(const char16_t* name);
bool SendDrivingAids(const DrivingAids& aids);
bool SendConditionDone(std::uint8_t conditionId);
bool SendLicenseResult(std::uint8_t mission, std::uint8_t state, std::uint32_t time);
bool SendQuestStep(const QuestKey& key, std::uint8_t rewardOption);
bool SendLicenseRecordsRequest(std::uint16_t category);
bool SendFileRequest(const FileRequest& request);
bool SendFileOffer(const FileRequestEx& offer);
bool SendUploadFiles();
bool SendStartLoadingRequest();
bool SendLoaded();
bool SendContact(bool withCar);
bool SendLap(std::uint8_t lap, std::uint32_t time);
bool SendRaceResult(int count, const std::uint8_t* seats, std::uint16_t driftScore, const Price& repairPrice);
bool SendTimeSync(std::uint32_t clientClock);
bool SendRaceValue(std::uint8_t viewedSeat);
bool SendCountdownEnd();
bool SendJump(const JumpResult& jump);
bool SendBestRecordsRequest(std::uint8_t carId, std::uint8_t courseId);

// Chat and community. Texts go as given (the session cuts them to what the receivers take).
bool SendChat(std::uint8_t location, std::uint8_t type, const char16_t* text);
// count macros: their numbers (1..8) and texts, at most 8.
bool SendChatMacros(int count, const std::uint8_t* numbers, const char16_t* const* texts);
bool SendClubListRequest(std::uint16_t page, std::uint16_t count);
bool SendClubSearch(std::uint16_t page, std::uint16_t count, const char16_t* keyword);
bool SendCreateClub(const char16_t* name, const char16_t* introduction);
bool SendJoinClub(const char16_t* name);
bool SendLeaveClub();
bool SendDisbandClub();
bool SendEditCommunity(std::uint8_t kind, std::uint8_t operation, const char16_t* name);
bool SendClubDescription(const char16_t* text);
bool SendMailMessage(const char16_t* receiver, const char16_t* title, const char16_t* text);
bool SendMailAction(std::uint16_t action, std::uint32_t mailId);
bool SendInvite(const char16_t* name);
bool SendFollow(const char16_t* name);
bool SendWhere(const char16_t* name);
bool SendWhisper(const char16_t* receiver, const char16_t* text);
// The name goes in lower case (A-Z), cut to 16 characters.
bool SendProfileRequest(const char16_t* name);
// The garage, the shops and the staff. A digest is the 16 bytes of the client's price data;
// request lists that would not fit one packet are refused (logged, nothing sent).
bool SendBuyCar(const std::uint8_t (&digest)[16], std::uint8_t carId, std::uint32_t paintPartId, std::uint8_t flag);
bool SendPresentCar(const char16_t* receiver, const char16_t* title, const char16_t* message,
                    const std::uint8_t (&digest)[16], std::uint8_t carId, std::uint32_t value, std::uint8_t flag);
bool SendSellCar(std::uint32_t itemId);
bool SendItemListRequest();
bool SendBuyParts(std::uint32_t carId, const std::uint8_t (&digest)[16], int count, const OwnedPart* parts);
bool SendBuyGarageSlot(std::uint8_t extensions);
bool SendRepairCar(std::uint32_t itemId, std::uint8_t carClass);
bool SendPayFee(std::uint32_t amount);
bool SendHireStaff(const std::uint8_t (&digest)[16], int count, const StaffItem* staff);
bool SendRemoveStaff(const StaffItem& staff);
bool SendRenewStaff(int count, const IdPair* entries);
bool SendInstallPart(std::uint32_t carItemId, int count, const PartChange* changes);
bool SendUseBoosters(int count, const IdPair* entries);
bool SendCarWear(std::uint32_t itemId, std::uint32_t wear);
bool SendInstallStaff(std::uint8_t staffType, std::uint32_t itemId);
bool SendRemoveItem(std::uint32_t itemId);
bool SendChangePart(std::uint8_t partType, std::uint8_t partId);

// The lobby and the race room.
bool SendChannelListRequest(std::uint8_t gameMode, std::uint16_t page);
bool SendLobbyPlayersRequest(std::uint16_t location);
bool SendCreateChannel(const ChannelSettings& settings);
bool SendAutoJoinA(const ValuePair& pair);
bool SendAutoJoinB(const ValuePair& pair);
bool SendJoinChannel(std::uint32_t roomId, const char16_t* password, std::uint8_t value, const CarSummary& car);
bool SendLeaveChannel();
bool SendReportLatency(std::uint8_t seat, std::uint32_t latency);
bool SendMyCarInfo(const CarSummary& car, std::int32_t valueA, std::int32_t valueB, std::uint32_t gradeMin,
                   std::uint32_t gradeMax);
bool SendCourse(std::uint8_t courseId, std::uint8_t stage, std::uint8_t laps);
bool SendStage(std::uint8_t stage, std::uint8_t laps);
bool SendRoomFlagB(bool value);
bool SendRoomText(const char16_t* text);
bool SendSeatState(std::uint8_t seat, std::uint8_t state);
bool SendFreeSeatsState(std::uint8_t state);
bool SendBanPlayer(const char16_t* name);
bool SendRoomTitle(const char16_t* title);
bool SendReady(std::uint8_t ready);

// The channel connection's latency in milliseconds; 0 without one.
std::uint32_t GetChannelLatency();

// --- Files on the channel connection ----------------------------------------------------------

// Sends size bytes of file (open for reading) in P_FILE_DATA chunks; the connection closes the
// file when done. Without a channel connection the file is closed at once.
void SendFileToServer(std::FILE* file, std::uint32_t size);
// Writes the next size bytes of P_FILE_DATA through file (the safe writer of the file they are
// for), which the connection then owns: complete, the file is committed under its name; else it
// is discarded. The end is reported to the session (OnBestFileReceived or OnBestFileFailed).
// False, the file discarded and nothing reported, without a channel connection or while a
// reception runs.
bool ReceiveFileFromServer(std::unique_ptr<SafeFileWriter> file, std::uint32_t size);
// Refuses the reception: P_FILE_ABORT, and the file being received closed (reported as failed).
void AbortFileFromServer();
// Fractions 0..1 of the running transfers; 1 without a channel connection.
float GetFileReceiveProgress();
float GetFileSendProgress();

// --- Hooks ------------------------------------------------------------------------------------

// In launcher mode the login sends the launcher's 60-byte credential block and takes the text
// at its byte 28 as the secret. The reader fills block (60 bytes) and answers true in launcher
// mode; null or false: the player's own name and password.
using LauncherBlockReader = bool (*)(std::uint8_t* block);
void SetLauncherBlockReader(LauncherBlockReader reader);

// Told the name of each step UpdateNetwork takes ("greet", "ping", "login", "channel"), as it
// takes it, for tests and profiling; null: nobody.
using UpdateTrace = void (*)(const char* step);
void SetUpdateTrace(UpdateTrace trace);
