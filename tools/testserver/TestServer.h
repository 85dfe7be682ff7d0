#pragma once
// The protocol test server: a login server, a channel server and a UDP server in one process,
// for the network client's tests and for a person trying the game without the real servers.
//
// One thread runs one poll loop over three ports on 127.0.0.1 (login, channel, UDP), the
// streams it accepted and standard input. It shares core/ and the socket layer with the game
// but nothing of net/: it frames, numbers and enciphers the protocol by itself, so a mistake
// in the client cannot hide behind the same mistake here.
//
//     testserver [--login PORT] [--channel PORT] [--udp PORT] [--accounts FILE] [--seed N]
//
// Port 0 (the default) takes a free port. Once listening it prints
//     ready login=N channel=N udp=N
// and then one report line per event on standard output. It ends at "quit", at the end of its
// standard input, or when it is killed.
//
// What it does by itself
// - Accounts come from a .g file (accounts.g beside the tool is the sample): each "account" has
//   "name", "password", "userNumber" and an optional "player" node (none: a new player).
// - Login port: P_GREETING -> P_CHALLENGE (status 1 and 16 bytes from an MT19937 seeded by
//   --seed). P_LOGIN -> the key is the challenge XOR the stored password (cut at 16 bytes), the
//   password field is deciphered and compared; P_PASSWORD_RESULT 1 when it matches (then both
//   directions are enciphered, the receiving state going on after the password's 17 bytes),
//   else 2. After a 1 comes the hand-over P_CHANNEL_SERVER_INFO: 127.0.0.1, the channel port,
//   the account's number and a fresh cookie that carries the key, lives 60 s and lets in once.
//   P_LAUNCHER_LOGIN reads the account name from bytes 0..27 of the block and the secret from
//   byte 28 on. The login port closes a connection only after the client's P_LOGOUT.
// - Channel port: P_CHANNEL_LOGIN (user, cookie) -> P_CHANNEL_LOGIN_RESULT 1 in plain and then
//   both directions enciphered with the cookie's key from fresh states; a bad, used or expired
//   cookie gets 0 and the connection is closed. After the login: P_PLAYER_INFO from the account
//   (player id = account number), or for an account without a player P_NEW_PLAYER, and on the
//   client's P_CREATE_PLAYER a P_CREATE_PLAYER_RESULT (accepted: the account keeps the player,
//   and P_PLAYER_INFO follows); then P_UDP_SERVER (127.0.0.1 and the UDP port, or port 0). The
//   client's P_UDP_DONE, P_PLAYER_OPTIONS and the rest are reported; P_LOGOUT closes.
//   P_FILE_REQUEST is answered with P_FILE_OFFER (error 1 without a best file of that kind) and
//   the file in P_FILE_DATA chunks of at most 2,048 bytes; P_UPLOAD_FILES with
//   P_UPLOAD_FILES_DONE; the file an "askfile" asked for is stored when its bytes arrive.
// - UDP port: P_UDP_REGISTER (user, cookie) of a known cookie is answered with
//   P_UDP_REGISTER_ACK from the same port, to the port it came from.
// - On every stream: P_PING is answered with P_PONG; P_LOGOUT closes; a bad length or
//   sequence number is reported and closes.
//
// Command language (one command a line on standard input; "#" starts a comment). Words are
// separated by blanks; arguments are key=value; numbers are decimal; bytes are hexadecimal
// digit pairs. conn=N picks a stream by the number its "accept" report gave; without it the
// command goes to the stream accepted last that is still open. Every command is answered with
// "ok <verb>" or "error <verb> <reason>", in order.
//   send [conn=N] type=T [body=HEX] [seq=S] [len=L] [count=K] [plain]
//                          frames a packet (K copies, each numbered): seq=S writes S instead
//                          of the next number (the count goes on unchanged), len=L writes L
//                          into the length field; plain skips the stream's cipher.
//   raw [conn=N] hex=HEX | random=K   queues bytes as they are (K random bytes), through the
//                          stream's cipher unless "plain" is given.
//   hold [conn=N]          keeps what is queued from now on;  release [conn=N]  writes it in
//                          one write.
//   pace [conn=N] bytes=B every=MS    writes at most B bytes every MS ms;  pace [conn=N] off
//   read [conn=N] off|on   stops (and resumes) reading the stream; with off the stream's
//                          receive room also shrinks, so the client's sends stall soon.
//   close [conn=N]         closes the stream at once.
//   challenge status=S     status of the next challenges (1: go on).
//   result value=R | result auto      the next password results (auto: 1 or 2 by the password).
//   handover off|on        whether a password result of 1 is followed by the hand-over.
//   handover to=A.B.C.D:P  the address the hand-over names (port 0: the channel port).
//   udp ack=off|on         whether P_UDP_REGISTER is acknowledged.
// The channel part (conn= as above; texts in names are escaped as in reports: %XX for a byte):
//   newplayer accept|refuse           how the next P_CREATE_PLAYERs are answered.
//   udpserver own|zero     P_UDP_SERVER names the UDP port, or port 0.
//   logout close|stay      whether P_LOGOUT on the channel port closes the stream.
//   player [conn=N] [name=TEXT] [license=N] [money=N]
//                          sends P_PLAYER_INFO of the stream's account, fields overridden.
//   stategroups [conn=N] list=G:DIGITS,...   sends P_STATE_GROUPS.
//   quest [conn=N] group=G item=I state=S    sends P_QUEST_INFO.
//   questupdate [conn=N] group=G item=I count=C [kind=K] [reason=R] [value=V]
//   rewards [conn=N] count=C [kind=K] [reason=R] [value=V]
//                          P_QUEST_UPDATE / P_REWARDS with C records (kinds 1, 2, 7, 8 and
//                          those without a payload; count may exceed the client's limit).
//   licence [conn=N] category=C [records=M:T,...]   sends P_LICENSE_RECORDS.
//   value1138 [conn=N] a=A b=B             sends P_VALUE_1138.
//   askfile [conn=N] kind=K [course=C] [car=D] [value=V] store=PATH
//                          sends P_FILE_REQUEST; the upload the offer announces is written to
//                          PATH, then reported ("upload").
//   bestfile kind=K path=PATH [announce=S] [cut=end|close at=B] [second=B] | bestfile kind=K none
//                          what P_FILE_REQUEST of kind K gets: the file at PATH (announced as S
//                          bytes when given), cut after B bytes by P_FILE_END or by closing the
//                          stream, or with a second P_FILE_OFFER after B bytes; none: error 1.
//   offer [conn=N] kind=K size=S [path=PATH]  an offer nobody asked for, then PATH's bytes.
// The progress part (licence results and quests, kept per account while the server runs):
//   P_LICENSE_RESULT keeps the mission's better medal and, for a medal above 0, the faster time,
//   and is answered with P_QUEST_UPDATE (group 0, the mission) carrying the licence rewards when
//   the medal beat the account's earlier one, else none. P_LICENSE_RECORDS_REQUEST gets
//   P_LICENSE_RECORDS of the category: the kept times of its missions (of every mission while
//   the category has no "missions" list). P_QUEST_STEP gets P_QUEST_INFO (state 3) and
//   P_QUEST_UPDATE with the quest rewards. P_CONDITION_DONE is reported. Reports add mission=
//   state= time= best=yes|no (1145), category= count= (1152), group= item= option= (1147),
//   condition= (1058).
//   licencerewards [count=C] [kind=K] [reason=R] [value=V]   the licence rewards (C records as
//                          questupdate makes them; count 0, the default: none).
//   questrewards [count=C] [kind=K] [reason=R] [value=V]     the quest step's rewards, the same way.
//   licenceanswer on|off   whether P_LICENSE_RESULT is answered (off: kept, reported, unanswered).
//   missions category=C list=M,...   the missions whose records category C's answer carries.
// The race part (the room: the seated channel streams and at most one scripted peer):
//   peer [seat=P] [client=S] [loss=PCT] [dup=PCT] [reorder=MS] [delay=MS] [seed=N] [port=zero]
//        [greet=off]       makes the scripted peer (reported "peer port=N"): its own UDP socket
//                          in seat P, greeting the client in seat S (every 1,000 ms, six times,
//                          until answered), answering greetings only from that client's
//                          registered address, and sending what it sends with the seeded loss,
//                          duplication, extra delay up to reorder ms and fixed delay.
//   peerstates on|off      the peer's state every 40 ms (stamps rising by 40, a car on a circle)
//                          to its client: by UDP when the client's seat has a port, else as
//                          P_CAR_STATE through the client's stream.
//   peerstats              reports "peerstats greets= acks= udp= udpbytes= relayed= sent=
//                          rising=yes|no": what reached the peer (by UDP, by the relay) and
//                          whether those states' stamps rose strictly.
//   udpsend port=P hex=HEX [count=K]   K copies of the bytes from the UDP server's port to
//                          127.0.0.1:P.
//   seat [conn=N] seat=S [room=R] [owner=O] [port=zero] [bots=S,...]   seats the stream's
//                          account (bots: further taken seats at 127.0.0.1:9, never answering): to it
//                          P_JOIN_CHANNEL_RESULT then a P_USER_JOINED_CHANNEL per taken seat
//                          (the peer's too); to the other seated streams one for the newcomer.
//                          A seat's address is where its account's P_UDP_REGISTER came from
//                          (none, or port=zero: port 0).
//   match status=S         P_START_LOADING_REQUEST gets P_MATCH_STATUS S (0: P_START_LOADING
//                          to all seats, the default).
//   begin race|records|short|none [at=MS]   what follows P_LOADED's P_SEAT_LOADED (to all
//                          seats): P_BEGIN_RACE, P_BEGIN_RACE_WITH_RECORDS, P_BEGIN_RACE_SHORT or
//                          nothing; the begin time is the server's clock plus MS (3000 unless
//                          given; negative: a begin in the past). In the scripted room the first
//                          P_LOADED begins the race; a learned room begins once every player
//                          seated in it has loaded (or left).
//   clock offset=N         the server's clock (time-sync replies, begin times) runs N ms ahead of
//                          its own millisecond clock (negative: behind).
//   lap relay=sender|all   P_LAP's P_LAP_UPDATE to the sender only (the default) or to every
//                          seated stream.
//   endrace [room=R | conn=N]          P_END_RACE to all seats of the room (room R, or the room
//                          stream N sits in; neither: the scripted room).
//   racelimit ms=MS        a race runs at most MS after its start signal (0: the game's rule, 60 s
//                          and 120 s a lap, the default); then the seats still racing get
//                          P_END_RACE (reported "race time up room=R ended=K"). Not in time
//                          attack rooms (game mode 2) nor after a short begin.
//   raceending [conn=N] seats=S,.. [prize=P] [levelups=F,..] [driver=ID,LEVEL,EXP]
//              [queens=I+I,..] [money=M]
//                          P_RACE_ENDING with a record per seat in results order (the stream's
//                          own seat earning P), the level-up flags, the driver's record and the
//                          race-queen groups (gold first), then P_PLAYER_INFO with the balance M
//                          (default: the account's money plus the own prize), kept by the account.
//   seatloaded [conn=N] seat=S         P_SEAT_LOADED of seat S to the stream's room.
//   racevalue [conn=N] seat=S value=V  P_SEAT_RACE_VALUE (seat S watches seat V) to the stream's room.
//   jump seat=S [flags=F] [mm=D] [room=R | conn=N]   P_JUMP for seat S (flags: bit 0 expired,
//                          bit 1 collision; D millimetres, negative allowed) to all seats of the
//                          room (chosen as for endrace), as if S had jumped.
//   By itself: P_TIME_SYNC -> P_TIME_SYNC_REPLY; P_CAR_STATE_RELAY -> P_CAR_STATE to the seats of
//   the mask in the sender's room, never the sender (the report adds mask=); P_LAP -> P_LAP_UPDATE to the sender;
//   P_JUMP to every seat, the sender too; P_RACE_RESULT -> P_RACE_ENDING with a reward per seat
//   of the finishing order (base points 100 a place from the last, points four times that; the
//   sender's reported repair charge, at most half its points, comes off its own prize, and its
//   account is paid the rest; the report adds prize=); P_RACE_VALUE -> P_SEAT_RACE_VALUE (the
//   sender's seat, the seat it watches) to the room, the sender too (the report adds viewed=).
// The garage part: an account's "garage" node holds "slots", and "car" (carId, itemId, wear),
// "part" (itemId, carId, type, id, parent, flag, state), "staff" (name, type, id, itemId, days,
// installed, permanent), "driver" (itemId, level, experience and the seven skills) and "item"
// (group, type, code, flag) nodes. After P_PLAYER_INFO come P_OWNED_CARS, P_OWNED_PARTS in two
// pages and P_STAFF_LIST. Answers, with item ids from 10,000 up: P_BUY_CAR -> P_BUY_CAR_RESULT
// (the car, and its paint when one is given), P_PRESENT_CAR -> P_PRESENT_RESULT, P_ITEM_LIST_REQUEST
// -> P_ITEM_LIST, P_BUY_PARTS -> P_BUY_PARTS_RESULT, P_BUY_GARAGE_SLOT -> P_GARAGE_RESULT,
// P_REPAIR_CAR -> P_REPAIR_RESULT, P_HIRE_STAFF -> P_HIRE_STAFF_RESULT (the hired kept by the
// account). P_RENEW_STAFF -> P_RENEW_STAFF_RESULT: 7 with each member's days after the period
// was added, the price of every member (the accounts file's top-level "staffPrice" nodes: type,
// id, money) taken from the account's money; 1 and no entries when a member is not the
// account's, has no price, or the money does not reach. P_REMOVE_STAFF takes the member (and
// its driver record) from the account. Reports add digest= car= paint= flag= (1061), to= digest=
// car= (1063), car= digest= count= (1074), slots= (1076), item= class= (1078), digest= count=
// (1081), count= result= money= (1085), item= removed=yes|no (1083); the other garage requests
// are reported with their bodies.
//   garage result=R        the next purchase (car, present, parts, slot, repair, hire, renewal)
//                          is answered with result R and changes nothing.
//   staffprice type=T id=I money=M     what renewing staff member (T, I) costs.
//   ownedparts [conn=N] [page=P] [last=0|1] [count=C] [type=T] [id=I] [car=C] [parent=P] [flag=F]
//              [item=I]    sends P_OWNED_PARTS with C parts (items I, I+1...; count may exceed the
//                          client's limit).
//   staffupdate [conn=N] list=TYPE:ID:ITEM:DAYS,...   sends P_STAFF_UPDATE; drivers carry a record.
//   seatpart [conn=N] seat=S type=T id=I              sends P_SEAT_PART.
//   udp ack=on|off|other|twice   the UDP server's acknowledgement: from its port, none, from
//                          another port, or two.
// The chat and community part (players by name; an account's "player" node may list "friend"
// and "mute" names, a "club" with its "clubGrade", and "mail" nodes with from/title/text):
//   notice [conn=N] text=TEXT          sends P_SERVER_NOTICE.
//   giftmail [conn=N] car=C [part=P]   sends P_MAIL_GIFT: a mail with car C (item id 900+)
//                          and, with part=P, part P fitted to it.
//   clubinvite [conn=N] club=NAME from=NAME   sends P_CLUB_INVITATION.
//   invite [conn=N] from=NAME room=R  sends P_INVITED: NAME invites the player to learned room R.
//   macros ok | macros fail=CODE       how P_SET_CHAT_MACROS is answered.
//   clubs count=N                      N clubs more ("Club101"...) in the club lists.
//   By itself, after a player's login: P_COMMUNITY_LIST of friends, mutes and club members,
//   the mail waiting (P_MAIL), and P_FRIEND_STATUS 1 to the online players who have this one
//   as a friend (0 when the stream closes). P_CHAT -> P_CHAT_MESSAGE with the sender's name to
//   every online player who has not muted the sender (club chat: the club's members);
//   P_WHISPER -> P_WHISPER_RECEIVED to the receiver and P_WHISPER_RESULT 0, or 1 (no such
//   player online), 2 (the receiver muted the sender) to the sender; P_EDIT_COMMUNITY edits
//   the account's lists (P_EDIT_COMMUNITY_RESULT, 1 for an unknown player); P_SEND_MAIL
//   delivers at once or at the receiver's next login (P_SEND_MAIL_RESULT 0, 1 for an unknown
//   receiver); P_PROFILE_REQUEST -> P_PROFILE of a known player; P_WHERE -> P_WHERE_RESULT;
//   P_CLUB_LIST_REQUEST and P_CLUB_SEARCH -> the accounts' clubs, 7 a page, led by the page
//   count; P_CREATE_CLUB, P_JOIN_CLUB and P_LEAVE_CLUB change the account's club;
//   P_CLUB_DESCRIPTION is echoed; P_INVITE ->
//   P_INVITE_RESULT 0, or 1 for a player not online; P_FOLLOW -> P_FOLLOW_INFO 1 for a player
//   not online, else 0 with the learned room the player sits in (none outside a room).
// The rooms part (TestServerRooms.cpp): rooms learned from the clients' requests, beside the
// scripted room of "seat". P_CHANNEL_LIST_REQUEST -> P_CHANNEL_LIST of the rooms of that game
// mode, 8 a page, with the page count; P_LOBBY_PLAYERS_REQUEST -> P_LOBBY_PLAYERS (the players
// online outside rooms for location 0, in rooms for 1); P_CREATE_CHANNEL -> P_CREATE_CHANNEL_RESULT
// with a new room id, the creator its owner in seat 0; P_JOIN_CHANNEL -> P_JOIN_CHANNEL_RESULT:
// 2 no such room, 6 banned, 4 wrong password, 3 full, 9 licence or car outside the room's range,
// else 1 and a P_USER_JOINED_CHANNEL (mode 0) per taken seat from the back of the grid to the
// front, the newcomer last, a P_SEAT_STATE per seat nobody holds, and one P_USER_JOINED_CHANNEL
// to the others; P_LEAVE_CHANNEL -> P_LEFT_CHANNEL, and
// P_USER_LEFT_CHANNEL to the rest, who close up the grid; when the owner left, the player at the
// back of the grid owns the room (P_OWNER to all); a room nobody is in closes. Relayed to
// everybody in the room: P_MY_CAR_INFO as P_SEAT_CAR (the car and its fitted parts from the
// account's garage), P_READY as P_SEAT_READY, P_DRIVING_AIDS as P_SEAT_DRIVING_AIDS, P_REPORT_LATENCY
// as P_LATENCIES, and from the owner only P_COURSE, P_STAGE, P_ROOM_FLAG_B, P_FREE_SEATS_STATE,
// P_ROOM_TITLE and P_SEAT_STATE (on a taken seat: a kick, the kicked player leaves);
// P_START_LOADING_REQUEST in a learned room from the owner only, to that room. Reports:
// "room id=N created by=NAME", "joined=SEAT by=NAME", "left=SEAT", "kicked=SEAT", "owner=SEAT",
// "closed", "scripted". The laps of learned rooms are kept by course and car: P_BEST_RECORDS_REQUEST
// gets P_BEST_RECORDS with the three fastest (time, car, driver; value = their count).
//   create accept|refuse   whether P_CREATE_CHANNEL makes a room (refuse: result 0).
//   room [title=T] [mode=M] [limit=L] [course=C] [licence=MIN-MAX] [grade=MIN-MAX] [rating=R]
//        [private=PWD] [flags=abcdw] [bots=S,...] [botcar=C] [botready=0|1] [owner=guest] [time=0|1]
//                          a room nobody created (time=1: its races run at night; flags A-D
//                          and wide range; bots: taken seats
//                          without a client, in car C (1 unless given), ready with botready=1
//                          (they never report loaded), the first of
//                          them the owner unless owner=guest, which leaves the room to the first
//                          player to join), kept when empty. The owner's kick of a bot empties its
//                          seat (P_USER_LEFT_CHANNEL to the room, reported kicked=SEAT).
//   quit
// Reports (one line each; facts as key=value; secrets never appear: a password only as
// password=ok|bad, a cookie only as cookie=ok|bad|used|expired):
//   ready login=N channel=N udp=N
//   accept port=P conn=N from=A
//   packet port=P conn=N type=T len=L seq=S enc=0|1 [facts]
//       P_GREETING value=; P_ECHO_REPLY count= match=yes|no; P_PING value=; P_PONG value=;
//       P_FILE_DATA count=; P_LOGIN user= password=; P_LAUNCHER_LOGIN user= password=;
//       P_CHANNEL_LOGIN user= cookie=; every other channel message body=HEX, and
//       P_CREATE_PLAYER name=; P_FILE_REQUEST kind= course= car= value=;
//       P_FILE_OFFER kind= course= car= value= error= size=; P_LAP lap= time=;
//       P_RACE_RESULT count= seats=A,B,... drift= price=HEX; P_BEST_RECORDS_REQUEST car= course=
//   bad port=P conn=N reason=length|sequence|body [length=L] [seq=S expected=E]
//   closed port=P conn=N by=peer|server
//   udp type=T len=L from=A [user= cookie=]
//   upload conn=N size=S stored=yes|no     an asked-for file has arrived whole
// Later protocol parts add verbs to the command table and facts to the packet table in
// TestServer.cpp; existing verbs and report words keep their meaning.

#include "core/Random.h"
#include "core/Rc4.h"
#include "platform/NetSocket.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DataNode;

class TestServer {
public:
    struct Options {
        std::uint16_t loginPort = 0;
        std::uint16_t channelPort = 0;
        std::uint16_t udpPort = 0;
        std::string accountsFile;
        std::uint32_t seed = 1;
    };

    explicit TestServer(const Options& options);
    ~TestServer();

    // Loads the accounts and opens the three ports; false (reported on standard error) when
    // one cannot be opened.
    bool Start();
    // The poll loop; returns at "quit" or the end of standard input.
    int Run();

    // One command line; returns its answer ("ok send", "error send no stream").
    std::string Execute(const std::string& line);

private:
    enum class Port { Login, Channel, Udp };

    // An account's garage, as the wire carries its records.
    struct Garage {
        std::uint32_t slots = 0;
        int carCount = 0;
        std::vector<std::uint8_t> cars;
        std::vector<std::vector<std::uint8_t>> parts;
        std::vector<std::vector<std::uint8_t>> staff;   // one record each
        int driverCount = 0;
        std::vector<std::uint8_t> drivers;
        int itemCount = 0;
        std::vector<std::uint8_t> items;
    };

    struct Account {
        std::string name;
        std::string password;
        std::uint32_t userNumber = 0;
        bool hasPlayer = false;
        std::string playerName;   // UTF-8
        std::uint32_t licenseLevel = 0;
        std::uint32_t money = 0;
        // The community part: friends and mutes by player name, the club, mail waiting.
        std::vector<std::string> friends;
        std::vector<std::string> mutes;
        std::string club;
        std::uint32_t clubGrade = 0;
        struct Mail {
            std::uint32_t id = 0;
            std::string from, title, text;
        };
        std::vector<Mail> mail;
        bool hasGarage = false;
        Garage garage;
        // The progress part: each licence mission's best medal and the time it was won with.
        struct LicenceRecord {
            std::uint32_t medal = 0;
            std::uint32_t time = 0;
        };
        std::map<std::uint32_t, LicenceRecord> licenceRecords;
    };

    // What P_FILE_REQUEST of one kind gets.
    struct BestFile {
        std::string path;
        bool hasAnnounce = false;
        std::uint32_t announce = 0;
        int cutAt = -1;            // bytes sent before the cut; -1 none
        bool cutByClose = false;   // else P_FILE_END
        int secondAt = -1;         // a second offer after that many bytes; -1 none
    };

    struct Cookie {
        std::uint32_t value = 0;
        std::uint32_t userNumber = 0;
        std::uint8_t key[16] = {};
        std::uint32_t expires = 0;  // ms
        bool used = false;
    };

    // One accepted stream.
    struct Stream {
        int id = 0;
        Port port = Port::Login;
        std::unique_ptr<Socket> socket;
        std::vector<std::uint8_t> in;   // received and deciphered, not yet framed
        std::vector<std::uint8_t> out;  // enciphered, not yet written
        std::uint32_t sendSequence = 1;
        std::uint32_t recvSequence = 1;
        bool sendCipher = false;
        bool recvCipher = false;
        Rc4State sendState{};
        Rc4State recvState{};
        bool hold = false;
        bool reading = true;
        int paceBytes = 0;              // 0: no pacing
        std::uint32_t paceEveryMs = 0;
        std::uint32_t nextPacedWrite = 0;
        bool closing = false;           // close once this pass is done
        bool closeWhenWritten = false;  // close as soon as the queue is written
        std::vector<std::vector<std::uint8_t>> echoes;  // bodies of echo requests not yet answered
        // The login handshake.
        std::uint8_t challenge[16] = {};
        bool challenged = false;
        const Account* account = nullptr;
        // The channel part.
        Account* channelAccount = nullptr;
        bool uploadAsked = false;       // askfile sent; the offer decides
        bool uploading = false;
        std::uint32_t uploadSize = 0;
        std::string uploadPath;
        std::vector<std::uint8_t> upload;
        // The race part.
        std::uint32_t room = 0;         // a learned room's id; 0 the scripted room or none
        int seat = -1;
        bool zeroSeatPort = false;
        bool loaded = false;            // P_LOADED since its room's last P_START_LOADING
        bool racing = false;            // begun and neither reported its result nor was told the end
        // The community part: the player is online (lists sent, friends told).
        bool communityOnline = false;
    };

    struct PeerDatagram {
        std::uint32_t due = 0;
        NetAddress to;
        std::vector<std::uint8_t> bytes;
    };

    // The scripted peer.
    struct Peer {
        std::unique_ptr<Socket> socket;
        int seat = 1;
        int clientSeat = 0;
        bool zeroPort = false;
        bool greeting = true;
        std::uint32_t lossPercent = 0;
        std::uint32_t duplicatePercent = 0;
        std::uint32_t reorderMs = 0;
        std::uint32_t delayMs = 0;
        MersenneTwister random;
        std::uint32_t sequence = 1;
        bool clientAnswered = false;
        int greetTries = 0;
        std::uint32_t nextGreet = 0;
        bool sending = false;
        std::uint32_t nextState = 0;
        std::uint32_t stamp = 0;
        std::vector<PeerDatagram> queue;
        // What reached it.
        int greets = 0;
        int greetAcks = 0;
        int udpStates = 0;
        std::uint32_t udpBytes = 0;
        int relayedStates = 0;
        int statesSent = 0;
        std::vector<std::uint32_t> stamps;
    };

    using Arguments = std::map<std::string, std::string>;
    using Command = std::function<std::string(const Arguments& args, const std::vector<std::string>& words)>;

    void RegisterCommands();
    void RegisterChannelCommands();
    void RegisterRaceCommands();
    void RegisterGarageCommands();
    void RegisterRoomCommands();
    Stream* FindStream(const Arguments& args);
    void Report(const std::string& line);

    void AcceptStreams(Port port, Socket& listener);
    void ReadStream(Stream& stream);
    void WriteStream(Stream& stream, std::uint32_t now);
    void CloseStream(Stream& stream, const char* by);
    void ProcessStream(Stream& stream);
    // Handles one framed packet (header already checked); false closes the stream.
    bool HandlePacket(Stream& stream, std::uint16_t type, std::uint32_t sequence, const std::uint8_t* body,
                      std::uint32_t bodyLength, bool enciphered);
    void ReadDatagrams();

    // Frames a packet onto the stream's queue.
    void QueuePacket(Stream& stream, std::uint16_t type, const std::vector<std::uint8_t>& body, bool plain = false,
                     const std::uint32_t* sequence = nullptr, const std::uint16_t* length = nullptr);
    void QueueBytes(Stream& stream, std::vector<std::uint8_t> bytes, bool plain);

    bool OnGreeting(Stream& stream, std::string& facts, std::uint32_t value);
    bool OnLogin(Stream& stream, std::string& facts, const std::uint8_t* body, std::uint32_t length, bool launcher);
    bool OnChannelLogin(Stream& stream, std::string& facts, const std::uint8_t* body, std::uint32_t length);
    // A channel message after the login; bodyOk false for a body that does not parse.
    bool OnChannelMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                          std::string& facts, bool& bodyOk);
    // A race message after the login (TestServerRace.cpp).
    bool OnRaceMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                       std::string& facts, bool& bodyOk);
    // A chat or community message after the login (TestServerCommunity.cpp); false from
    // handled when the type is not one of them.
    bool OnCommunityMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                            std::string& facts, bool& bodyOk, bool& handled);
    void RegisterCommunityCommands();
    // The player is in: the lists, the waiting mail, and the friends who are online told.
    void CommunityLogin(Stream& stream);
    // The player has gone: the friends who are online told.
    void CommunityLogout(Stream& stream);
    void TellFriendsOf(const Account& account, bool online);
    Stream* OnlineStream(const std::string& playerName);
    // A garage request (TestServerGarage.cpp); handled false for other types.
    bool OnGarageMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                         std::string& facts, bool& bodyOk, bool& handled);
    void LoadGarage(Account& account, const DataNode* node);
    void LoadStaffPrices(const DataNode* doc);
    // P_RENEW_STAFF and P_REMOVE_STAFF of the stream's account.
    bool RenewStaff(Stream& stream, const std::uint8_t* body, std::uint32_t length, std::string& facts);
    bool RemoveStaff(Stream& stream, const std::uint8_t* body, std::uint32_t length, std::string& facts);
    void SendGarage(Stream& stream);
    std::uint8_t TakeGarageResult();
    NetAddress SeatAddress(const Stream& stream) const;
    Stream* StreamAtSeat(int seat);
    void SendSeats(Stream& stream);
    // To the seated streams of origin's room (null: the scripted room).
    void BroadcastSeated(std::uint16_t type, const std::vector<std::uint8_t>& body, const Stream* except,
                         const Stream* origin = nullptr);
    // To the seated streams of a room (0: the scripted room).
    void BroadcastToRoom(std::uint32_t room, std::uint16_t type, const std::vector<std::uint8_t>& body,
                         const Stream* except);
    // The room a race command names: room=R (a learned room, or 0), or the room of the stream
    // conn=N sits in; neither: the scripted room. False for a room or stream that is not there.
    bool CommandRoom(const Arguments& args, std::uint32_t& room);
    void SendUdpAck(const NetAddress& to);
    bool PeerClient(NetAddress& address);
    void PeerSend(const std::vector<std::uint8_t>& datagram, const NetAddress& to, std::uint32_t now);
    void PumpPeer(std::uint32_t now);
    bool OnUploadData(Stream& stream, const std::uint8_t* chunk, std::uint32_t count);
    void SendPlayerInfo(Stream& stream, const std::string& name, std::uint32_t license, std::uint32_t money);
    void SendUdpServer(Stream& stream);
    // Queues an offer of the file at path (read whole) and its chunks as the best file says.
    void QueueFile(Stream& stream, const std::vector<std::uint8_t>& request, const BestFile& file);

    const Account* FindAccount(const std::string& name) const;
    static void DeriveKey(const std::uint8_t challenge[16], const std::string& secret, std::uint8_t key[16]);
    const char* PortName(Port port) const;

    Options options;
    std::vector<Account> accounts;
    std::map<std::uint32_t, BestFile> bestFiles;
    std::vector<Cookie> cookies;
    std::unique_ptr<Socket> loginListener;
    std::unique_ptr<Socket> channelListener;
    std::unique_ptr<Socket> udpSocket;
    std::vector<std::unique_ptr<Stream>> streams;
    int nextStreamId = 1;
    int lastStreamId = 0;
    std::map<std::string, Command> commands;
    std::string pendingInput;  // standard input not yet ended by a line break
    bool quit = false;
    MersenneTwister random;   // challenges, cookies, random bytes

    // Script settings.
    std::uint8_t challengeStatus = 1;
    int forcedResult = -1;  // -1: by the password
    bool handOver = true;
    std::uint32_t handOverIp = 0x7F000001u;   // what the hand-over names
    std::uint16_t handOverPort = 0;           // 0: the channel port
    bool udpAck = true;
    std::uint32_t udpSequence = 1;
    bool acceptNewPlayers = true;
    bool udpServerZero = false;
    bool closeOnChannelLogout = true;
    std::string udpAckMode = "on";   // on, off, other, twice

    // The race part.
    std::map<std::uint32_t, NetAddress> udpAddresses;   // user number -> where its registration came from
    std::unique_ptr<Socket> udpOtherSocket;
    std::unique_ptr<Peer> peer;
    std::uint32_t roomId = 0;
    int ownerSeat = -1;
    std::vector<int> botSeats;   // taken seats whose players never answer
    int matchStatus = 0;
    std::string beginKind = "race";
    std::int32_t beginAtMs = 3000;          // begin time: the server's clock plus this
    std::int32_t clockOffsetMs = 0;         // the server's clock ahead of its millisecond clock
    bool lapToAll = false;                  // P_LAP_UPDATE to every seated stream
    std::int32_t raceLimitMs = 0;           // "racelimit": 0 the game's rule by the room's laps
    std::map<std::uint32_t, std::uint32_t> raceDeadlines;   // room -> millisecond clock its race ends at
    // Rooms whose race has run its time: P_END_RACE to the seats still racing. The milliseconds
    // to the next deadline (-1: none).
    int EndRacesOutOfTime(std::uint32_t now);
    // The laps seen in learned rooms by course and car (time ms, driver), for P_BEST_RECORDS.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::pair<std::uint32_t, std::u16string>>> seenLaps;
    std::uint32_t ServerClock() const;

    // The rooms learned from the clients (TestServerRooms.cpp).
    struct RoomSeat {
        std::uint32_t state = 0;        // 0 closed, 1 open, 2 taken
        int streamId = 0;               // 0: a scripted bot
        std::u16string name;
        bool ready = false;
        NetAddress address;
        int grid = 0;
        std::vector<std::uint8_t> car;  // carId, owned, parts, decals as the wire carries them
        std::vector<std::uint8_t> aids;
        std::uint32_t completion = 0;
        std::uint32_t podium = 0;
    };
    struct Room {
        std::uint32_t id = 0;
        std::u16string title, password;
        bool privateRoom = false, flagA = false, flagB = false, flagC = false, flagD = false, wide = false;
        bool scripted = false;
        std::uint32_t gameMode = 1, teams = 0, playerLimit = 0, course = 0, laps = 1, stage = 0, value = 0;
        std::uint32_t gradeMin = 0, gradeMax = 0, further1 = 0, further2 = 0;
        std::uint32_t licenceMin = 0, licenceMax = 0, ownerRating = 0;
        int owner = -1;
        RoomSeat seats[14];
        std::uint32_t latencies[14] = {};
        std::vector<std::string> banned;
        bool loading = false;           // some have loaded; the race begins once all have
    };
    // A room message after the login; handled false for other types.
    bool OnRoomMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                       std::string& facts, bool& bodyOk, bool& handled);
    std::vector<std::uint8_t> RoomInfo(const Room& room) const;
    std::vector<std::uint8_t> SeatRecord(const RoomSeat& seat) const;
    std::vector<std::uint8_t> GarageCarSetup(const Account* account, std::uint32_t itemId, bool owned,
                                             std::uint32_t carId) const;
    Room* FindRoom(std::uint32_t id);
    bool IsRoomOwner(const Stream& stream);
    void BroadcastRoom(const Room& room, std::uint16_t type, const std::vector<std::uint8_t>& body, const Stream* except);
    void SeatStream(Room& room, int seat, Stream& stream, std::uint32_t carItem, bool owned, std::uint32_t carId);
    // The stream leaves its learned room (1016 to it, 1015 to the others, a new owner elected).
    void LeaveRoom(Stream& stream, bool kicked);
    // A learned room some of whose players have loaded begins its race once every player seated
    // in it has (the begin as "begin" sets it, to the whole room); false while some are loading.
    bool BeginWhenLoaded(Room& room);
    void SendBegin(std::uint32_t room);
    // A result came from the stream: the rest of its room still racing is told the race is over
    // (P_END_RACE); how many were.
    int EndRaceAfterResult(Stream& stream);
    std::map<std::uint32_t, Room> rooms;
    std::uint32_t nextRoomId = 1;
    bool createRooms = true;

    // The community part.
    std::uint32_t nextMailId = 1;
    std::uint32_t extraClubs = 0;       // "clubs count=N"
    int macroFailCode = -1;   // -1: P_SET_CHAT_MACROS is answered OK
    // The garage part.
    std::uint32_t nextItemId = 10000;
    std::uint8_t garageResult = 0;   // the next purchase's result
    // What renewing a contract costs, by staff type * 256 + staff id ("staffPrice" nodes of the
    // accounts file, "staffprice" commands).
    std::map<std::uint32_t, std::uint32_t> staffPrices;

    // The progress part (TestServerProgress.cpp).
    struct ScriptedRewards {
        int count = 0;
        std::vector<std::uint8_t> records;   // as the wire carries them
    };
    // A licence result, a licence records request, a quest step or a met condition; handled
    // false for other types.
    bool OnProgressMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                           std::string& facts, bool& bodyOk, bool& handled);
    void RegisterProgressCommands();
    ScriptedRewards licenceRewards;     // paid when a licence result beats the mission's medal
    ScriptedRewards questRewards;       // paid on every quest step
    bool answerLicenceResults = true;
    std::map<std::uint32_t, std::vector<std::uint32_t>> categoryMissions;   // category -> missions
};
