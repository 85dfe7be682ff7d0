/*
 * Runs a small login and channel server on the loopback address, driven by text commands on
 * standard input. Start loads accounts and opens the sockets, and only then can Run poll them.
 * Received bytes pass from ReadStream through ProcessStream to HandlePacket, whose answers are
 * only appended to the stream's output buffer; WriteStream sends them at the end of each pass. A
 * login leaves a cookie holding its cipher key, and the channel login and datagram registration
 * look that cookie up. Commands change the same streams and settings between polls. Closing a
 * stream only marks it, and Run erases marked streams last.
 */
#include "tools/testserver/TestServer.h"

#include "tools/testserver/Wire.h"

#include "core/Clock.h"
#include "core/DataNode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

using namespace testserver;

// The first 16 bytes of a password as the client keeps it.
std::string Cut16(const std::string& text)
{
    // The scan stops at the first NUL or after 16 bytes, so a 20-character text keeps its first 16
    // and a shorter one is kept whole.
    const std::size_t end = std::min<std::size_t>(strnlen(text.c_str(), 16), 16);
    return text.substr(0, end);
}

}  // namespace

TestServer::TestServer(const Options& o) : options(o)
{
    // Challenges, cookie values and the bytes of "raw random=" all draw from this one generator,
    // so a run repeats them only with the same seed and the same order of draws.
    random.Seed(options.seed);
    RegisterCommands();
}

TestServer::~TestServer() = default;

// --- Start --------------------------------------------------------------------------------

bool TestServer::Start()
{
    // Without an accounts file the server still starts, but no account is loaded here and
    // LoadStaffPrices is not called.
    if (!options.accountsFile.empty()) {
        DataNode doc("accounts");
        if (!doc.LoadFile(options.accountsFile.c_str())) {
            std::fprintf(stderr, "testserver: cannot read accounts; file=%s\n", options.accountsFile.c_str());
            return false;
        }
        for (DataNode* node : doc.FindAll("account[]")) {
            Account account;
            account.name = node->GetString("name", "");
            account.password = node->GetString("password", "");
            account.userNumber = static_cast<std::uint32_t>(node->GetInt("userNumber", 0));
            // The player node is optional. Its presence sets hasPlayer, which later decides
            // whether a channel login is answered with the player's data or with kNewPlayer.
            if (DataNode* player = node->FindChild("player")) {
                account.hasPlayer = true;
                account.playerName = player->GetString("name", "");
                account.licenseLevel = static_cast<std::uint32_t>(player->GetInt("licenseLevel", 0));
                account.money = static_cast<std::uint32_t>(player->GetInt("money", 0));
                for (DataNode* name : player->FindAll("friend[]"))
                    account.friends.push_back(name->Value(""));
                for (DataNode* name : player->FindAll("mute[]"))
                    account.mutes.push_back(name->Value(""));
                account.club = player->GetString("club", "");
                account.clubGrade = static_cast<std::uint32_t>(player->GetInt("clubGrade", 0));
                for (DataNode* mail : player->FindAll("mail[]")) {
                    Account::Mail waiting;
                    waiting.from = mail->GetString("from", "");
                    waiting.title = mail->GetString("title", "");
                    waiting.text = mail->GetString("text", "");
                    account.mail.push_back(waiting);
                }
            }
            LoadGarage(account, node->FindChild("garage"));
            // Streams later keep pointers to elements of this vector, so it must be complete
            // before the first login. Growing it afterwards could move the accounts and leave
            // those pointers dangling.
            accounts.push_back(account);
        }
        LoadStaffPrices(&doc);
    }

    // Each port that cannot be opened is named (the socket layer's log line before this one has
    // the system's reason; most often another program, or another test server, holds the port).
    const auto refused = [](const char* name, std::uint16_t port) {
        std::fprintf(stderr, "testserver: cannot open the %s port %u; is it in use?\n", name, port);
        return false;
    };
    NetAddress at;
    at.ip = 0x7F000001u;
    at.port = options.loginPort;
    loginListener = Socket::Listen(at);
    if (!loginListener)
        return refused("login", at.port);
    at.port = options.channelPort;
    channelListener = Socket::Listen(at);
    if (!channelListener)
        return refused("channel", at.port);
    at.port = options.udpPort;
    udpSocket = Socket::OpenDatagram(&at);
    if (!udpSocket)
        return refused("udp", at.port);
    char line[128];
    // The ports are read back from the sockets, so a configured port of 0 is reported as the one
    // the system picked. The line comes only after all three sockets are open, so a reader can
    // connect once it has seen it.
    std::snprintf(line, sizeof line, "ready login=%u channel=%u udp=%u", loginListener->LocalAddress().port,
                  channelListener->LocalAddress().port, udpSocket->LocalAddress().port);
    Report(line);
    return true;
}

void TestServer::Report(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Standard output is usually fully buffered when it is a pipe; without the flush a program
    // waiting for this line could wait forever.
    std::fflush(stdout);
}

const char* TestServer::PortName(Port port) const
{
    switch (port) {
    case Port::Login:
        return "login";
    case Port::Channel:
        return "channel";
    case Port::Udp:
        return "udp";
    }
    return "?";
}

// --- The loop -----------------------------------------------------------------------------

int TestServer::Run()
{
    // Returns 0 after the quit command or the end of standard input, and 1 when polling fails.
    std::vector<SocketPollEntry> entries;
    while (!quit) {
        const std::uint32_t now = GetMilliseconds();
        entries.clear();
        // The order is fixed: after the poll these three are read back as entries 0, 1 and 2, and
        // the streams' entries start at 3.
        entries.push_back(SocketPollEntry{loginListener.get()});
        entries.push_back(SocketPollEntry{channelListener.get()});
        entries.push_back(SocketPollEntry{udpSocket.get()});
        // Before the streams' entries: an end of race queued now is written in this pass.
        const int untilDeadline = EndRacesOutOfTime(now);
        // The scripted peer keeps its 40 ms beat.
        int timeout = peer ? 5 : -1;
        // A timeout of -1 stands for no limit, so it cannot go into std::min: min(-1, 200) would
        // stay -1 and the deadline would be slept through. With a peer's 5 ms and a deadline in 3
        // ms the result is 3.
        if (untilDeadline >= 0)
            timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
        for (const auto& s : streams) {
            SocketPollEntry e{s->socket.get()};
            e.wantRead = s->reading;
            // A held stream does not count as pending, because asking for writability it will not
            // use would wake the poll again and again.
            const bool pending = !s->out.empty() && !s->hold;
            if (pending && s->paceBytes > 0) {
                // The signed difference stays right when the millisecond clock wraps: with now at
                // 0xFFFFFFFB and the next write at 5, the wait is 10 ms. A paced stream wakes the
                // loop by this timeout and not by wantWrite, which would return at once while the
                // socket has room.
                const std::int32_t wait = static_cast<std::int32_t>(s->nextPacedWrite - now);
                const int ms = wait > 0 ? wait : 0;
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            } else {
                e.wantWrite = pending;
            }
            entries.push_back(e);
        }
        bool stdinReady = false;
        if (PollSockets(entries.data(), static_cast<int>(entries.size()), timeout, &stdinReady) < 0)
            return 1;

        // Commands run before the sockets are served, so a "close" or "read off" already holds for
        // data reported ready in this pass; the read loop below checks both flags again.
        if (stdinReady) {
            char buffer[4096];
            const int got = ReadStandardInput(buffer, sizeof buffer);
            // End of input or a read error leaves the loop at once, without the write step, so
            // queued output is dropped. The quit command instead lets the current pass finish.
            if (got <= 0) {
                quit = true;
                break;
            }
            pendingInput.append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            // Input may arrive in pieces; an unfinished line stays in pendingInput until its
            // newline comes. After quit the lines still buffered are not executed.
            while (!quit && (end = pendingInput.find('\n')) != std::string::npos) {
                std::string line = pendingInput.substr(0, end);
                pendingInput.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::string answer = Execute(line);
                if (!answer.empty())
                    Report(answer);
            }
        }
        if (entries[0].readable)
            AcceptStreams(Port::Login, *loginListener);
        if (entries[1].readable)
            AcceptStreams(Port::Channel, *channelListener);
        if (entries[2].readable)
            ReadDatagrams();
        // Streams accepted in this pass have no entry yet; they are read in the next one.
        for (std::size_t n = 3; n < entries.size(); ++n) {
            // Entries are matched by socket pointer and not by position. The closing flag must be
            // looked at again, since a command or another stream's packet may have closed this one
            // since the poll.
            for (auto& s : streams)
                if (s->socket.get() == entries[n].socket && entries[n].readable && !s->closing && s->reading)
                    ReadStream(*s);
        }
        // This comes before the write loop, so whatever is queued here can leave in the same pass.
        PumpPeer(GetMilliseconds());
        // The clock is read again because "now" was taken before the poll slept. With the old
        // value a paced write whose wait has just ended would still look too early.
        const std::uint32_t after = GetMilliseconds();
        // Each open stream is tried whether or not it was polled for writing, so answers queued in
        // this pass need not wait for another poll.
        for (auto& s : streams)
            if (!s->closing)
                WriteStream(*s, after);
        // This is the one place where streams are removed. Handlers hold references and pointers
        // to them during the pass, so CloseStream must not erase anything itself.
        streams.erase(std::remove_if(streams.begin(), streams.end(), [](const auto& s) { return s->closing; }),
                      streams.end());
    }
    return 0;
}

void TestServer::AcceptStreams(Port port, Socket& listener)
{
    NetAddress from;
    // Takes all waiting connections, until Accept returns null.
    while (std::unique_ptr<Socket> socket = listener.Accept(&from)) {
        auto stream = std::make_unique<Stream>();
        stream->id = nextStreamId++;
        stream->port = port;
        stream->socket = std::move(socket);
        // Commands without conn= go to the stream accepted last, on whichever port.
        lastStreamId = stream->id;
        Report("accept port=" + std::string(PortName(port)) + " conn=" + std::to_string(stream->id) + " from=" +
               from.ToString());
        streams.push_back(std::move(stream));
    }
}

void TestServer::ReadStream(Stream& stream)
{
    std::uint8_t buffer[65536];
    const int got = stream.socket->Recv(buffer, sizeof buffer);
    // A negative count is treated as the peer being gone and zero as nothing to read yet, which
    // differs from plain recv, where zero marks the end of the connection.
    if (got < 0) {
        CloseStream(stream, "peer");
        return;
    }
    if (got == 0)
        return;
    // Bytes are deciphered once, on arrival, so stream.in holds plain data. RC4 is a running key
    // stream: skipping a byte or passing it twice would garble everything after it.
    if (stream.recvCipher)
        Rc4Crypt(buffer, got, &stream.recvState);
    stream.in.insert(stream.in.end(), buffer, buffer + got);
    ProcessStream(stream);
}

void TestServer::ProcessStream(Stream& stream)
{
    // Counts the bytes consumed so far. All whole packets are handled first and the buffer is
    // trimmed once at the end, which keeps a partial packet at its front for the next read.
    std::size_t at = 0;
    const std::string where = "port=" + std::string(PortName(stream.port)) + " conn=" + std::to_string(stream.id);
    while (!stream.closing && stream.in.size() - at >= kHeaderSize) {
        // Header layout: bytes 0-1 are the total length including the header, bytes 2-5 the
        // sequence number, bytes 6-7 the type.
        const std::uint8_t* header = stream.in.data() + at;
        const std::uint32_t length = GetU16(header);
        // This is checked before waiting for the rest of the packet. A length of 0 would never
        // advance the loop, and one below the header size would give the body a negative range.
        if (length < kHeaderSize || length > kMaxPacketSize) {
            Report("bad " + where + " reason=length length=" + std::to_string(length));
            CloseStream(stream, "server");
            return;
        }
        if (stream.in.size() - at < length)
            break;
        const std::uint32_t sequence = GetU32(header + 2);
        const std::uint16_t type = GetU16(header + 6);
        // Numbers must rise by exactly one per packet; a gap or a repeat ends the stream.
        if (sequence != stream.recvSequence) {
            Report("bad " + where + " reason=sequence seq=" + std::to_string(sequence) +
                   " expected=" + std::to_string(stream.recvSequence));
            CloseStream(stream, "server");
            return;
        }
        ++stream.recvSequence;
        // Saved before handling, since the packet itself may switch the cipher on. It tells how
        // this packet travelled and whether the bytes behind it still need deciphering.
        const bool cipherBefore = stream.recvCipher;
        // The body is copied: handling may queue packets, never touch the input.
        std::vector<std::uint8_t> body(header + kHeaderSize, header + length);
        at += length;
        if (!HandlePacket(stream, type, sequence, body.data(), static_cast<std::uint32_t>(body.size()), cipherBefore)) {
            CloseStream(stream, "server");
            return;
        }
        // A cipher installed by this packet covers what came in behind it.
        if (!cipherBefore && stream.recvCipher && at < stream.in.size())
            Rc4Crypt(stream.in.data() + at, static_cast<int>(stream.in.size() - at), &stream.recvState);
    }
    stream.in.erase(stream.in.begin(), stream.in.begin() + static_cast<std::ptrdiff_t>(at));
}

// Sorts a packet by type and reports it on one line, with facts holding the type's own fields. A
// body of the wrong shape is reported as "bad" instead of "packet". Returning false makes
// ProcessStream close the stream; a type that is unknown or on the wrong port is only reported.
bool TestServer::HandlePacket(Stream& stream, std::uint16_t type, std::uint32_t sequence, const std::uint8_t* body,
                              std::uint32_t bodyLength, bool enciphered)
{
    std::string facts;
    bool keep = true;
    bool bodyOk = true;
    switch (type) {
    case kGreeting:
        if (bodyLength != 4)
            bodyOk = false;
        else
            keep = OnGreeting(stream, facts, GetU32(body));
        break;
    case kEchoReply: {
        // The first byte counts the bytes that follow, so a count of 3 needs a body of 4.
        if (bodyLength < 1 || bodyLength != 1u + body[0]) {
            bodyOk = false;
            break;
        }
        facts = " count=" + std::to_string(body[0]);
        bool match = false;
        if (!stream.echoes.empty()) {
            match = stream.echoes.front() == std::vector<std::uint8_t>(body + 1, body + bodyLength);
            // The oldest outstanding echo is used up even when it does not match, so one wrong
            // reply does not shift the comparison of the later ones. A reply without a request
            // reports match=no.
            stream.echoes.erase(stream.echoes.begin());
        }
        facts += match ? " match=yes" : " match=no";
        break;
    }
    case kPing: {
        if (bodyLength != 4) {
            bodyOk = false;
            break;
        }
        facts = " value=" + std::to_string(GetU32(body));
        std::vector<std::uint8_t> pong(body, body + 4);
        QueuePacket(stream, kPong, pong);
        break;
    }
    case kPong:
        if (bodyLength != 4)
            bodyOk = false;
        else
            facts = " value=" + std::to_string(GetU32(body));
        break;
    case kLogout:
        // A logout always ends a login stream, while a channel stream stays open unless
        // closeOnChannelLogout is set.
        keep = stream.port == Port::Channel && !closeOnChannelLogout;
        break;
    case kFileData:
        if (bodyLength < 2 || bodyLength != 2u + GetU16(body)) {
            bodyOk = false;
        } else {
            facts = " count=" + std::to_string(GetU16(body));
            // File data that arrives while no upload is running is reported and otherwise ignored.
            if (stream.uploading)
                keep = OnUploadData(stream, body + 2, GetU16(body));
        }
        break;
    case kLogin:
    case kLauncherLogin:
        if (stream.port != Port::Login)
            break;
        keep = OnLogin(stream, facts, body, bodyLength, type == kLauncherLogin);
        // OnLogin returns false only for a wrong length, and then leaves facts empty; that pair is
        // turned into a bad body report here. Setting facts before such a return would hide the
        // error.
        bodyOk = keep || !facts.empty();
        break;
    case kChannelLogin:
        if (stream.port != Port::Channel)
            break;
        if (bodyLength != 8)
            bodyOk = false;
        else
            keep = OnChannelLogin(stream, facts, body, bodyLength);
        break;
    default:
        if (stream.port == Port::Channel && type > kChannelLogin)
            keep = OnChannelMessage(stream, type, body, bodyLength, facts, bodyOk);
        break;
    }
    const std::string where = "port=" + std::string(PortName(stream.port)) + " conn=" + std::to_string(stream.id);
    if (!bodyOk) {
        Report("bad " + where + " reason=body type=" + std::to_string(type) + " len=" +
               std::to_string(bodyLength + kHeaderSize));
        return false;
    }
    Report("packet " + where + " type=" + std::to_string(type) + " len=" + std::to_string(bodyLength + kHeaderSize) +
           " seq=" + std::to_string(sequence) + " enc=" + (enciphered ? "1" : "0") + facts);
    return keep;
}

// Sends the challenge, a status byte and 16 random bytes, once per stream. A wrong value, the
// channel port or a repeated greeting gets no answer but leaves the stream open.
bool TestServer::OnGreeting(Stream& stream, std::string& facts, std::uint32_t value)
{
    facts = " value=" + std::to_string(value);
    if (stream.port != Port::Login || value != kGreetingValue || stream.challenged)
        return true;
    std::vector<std::uint8_t> body;
    body.push_back(challengeStatus);
    for (int n = 0; n < 16; ++n) {
        stream.challenge[n] = static_cast<std::uint8_t>(random.Next());
        body.push_back(stream.challenge[n]);
    }
    // A second greeting must not replace the challenge, because the client may already have
    // derived its key from the first. OnLogin also refuses a stream without this flag.
    stream.challenged = true;
    QueuePacket(stream, kChallenge, body);
    return true;
}

// XORs the challenge with the secret, repeated as often as needed. With "abc" bytes 0 to 2 use a,
// b, c, byte 3 starts again at a, and byte 15 uses a as well.
void TestServer::DeriveKey(const std::uint8_t challenge[16], const std::string& secret, std::uint8_t key[16])
{
    const char* start = secret.c_str();
    const char* cursor = start;
    for (int k = 0; k < 16; ++k) {
        if (*cursor == '\0')
            cursor = start;
        key[k] = static_cast<std::uint8_t>(challenge[k] ^ static_cast<std::uint8_t>(*cursor));
        // With an empty secret the cursor stays on the terminator, so the key equals the
        // challenge; stepping on regardless would read past the string.
        if (*cursor != '\0')
            ++cursor;
    }
}

// Only the stored name is cut to 16 bytes, so a longer name from the client matches nothing. The
// first of several equal names wins.
const TestServer::Account* TestServer::FindAccount(const std::string& name) const
{
    for (const Account& a : accounts)
        if (Cut16(a.name) == name)
            return &a;
    return nullptr;
}

// Checks a name and password, answers with a result and, on success, starts the cipher and hands
// the client over to the channel port. The launcher form is a fixed block with the name at its
// start and the secret at kLauncherSecretOffset, each ended by a NUL or by the end of its part.
// The other form is a 16-bit name length, the name and an enciphered password field.
bool TestServer::OnLogin(Stream& stream, std::string& facts, const std::uint8_t* body, std::uint32_t length, bool launcher)
{
    std::string name;
    std::string secret;
    std::uint8_t field[kPasswordField] = {};
    if (launcher) {
        if (length != kLauncherBlock)
            return false;
        const char* block = reinterpret_cast<const char*>(body);
        name.assign(block, strnlen(block, kLauncherSecretOffset));
        secret.assign(block + kLauncherSecretOffset, strnlen(block + kLauncherSecretOffset, kLauncherBlock - kLauncherSecretOffset));
    } else {
        if (length < 2)
            return false;
        const std::uint32_t nameLength = GetU16(body);
        // The exact length keeps both copies below inside the body.
        if (length != 2 + nameLength + kPasswordField)
            return false;
        name.assign(reinterpret_cast<const char*>(body + 2), nameLength);
        std::memcpy(field, body + 2 + nameLength, kPasswordField);
    }
    const Account* account = FindAccount(name);
    // Set before the password is checked, and null for an unknown name, so a non-null account does
    // not mean that the login succeeded.
    stream.account = account;

    // The key the client derived: from the stored password, or in launcher mode from the
    // secret it sent along.
    std::uint8_t key[16];
    DeriveKey(stream.challenge, launcher ? secret : (account ? Cut16(account->password) : std::string()), key);
    // Kept apart from the stream until the login is accepted. Deciphering the password field moves
    // this state on by kPasswordField bytes, while in launcher mode it stays at the start of the
    // key stream.
    Rc4State recv;
    Rc4InitState(&recv, key, 16);
    bool ok = account && stream.challenged;
    if (launcher) {
        ok = ok && secret == account->password;
    } else {
        Rc4Crypt(field, kPasswordField, &recv);
        // The whole field is compared, so a short password must be padded with zeros. The copy
        // below needs kPasswordField to be at least 16, the most Cut16 returns.
        std::uint8_t expected[kPasswordField] = {};
        if (account) {
            const std::string password = Cut16(account->password);
            std::memcpy(expected, password.data(), password.size());
        }
        ok = ok && std::memcmp(field, expected, kPasswordField) == 0;
    }
    facts = " user=" + Escape(name) + (ok ? " password=ok" : " password=bad");

    // A value set by the result command replaces the outcome, while facts still report the real
    // check. A forced 1 therefore starts the cipher and issues a cookie even after password=bad,
    // with user number 0 if the name is unknown.
    const std::uint8_t result = forcedResult >= 0 ? static_cast<std::uint8_t>(forcedResult) : (ok ? 1 : 2);
    // Queued before sendCipher is set, so the result travels plain; the server info queued further
    // down is enciphered.
    QueuePacket(stream, kPasswordResult, {result});
    // A refused client stays connected and may try again with the same challenge.
    if (result != 1)
        return true;
    Rc4InitState(&stream.sendState, key, 16);
    stream.sendCipher = true;
    stream.recvState = recv;  // goes on after the password field
    stream.recvCipher = true;
    if (!handOver)
        return true;
    // Ties the coming channel login to this one: the client returns the value and user number, and
    // the stored key serves again without a new challenge.
    Cookie cookie;
    cookie.value = random.Next();
    cookie.userNumber = account ? account->userNumber : 0;
    std::memcpy(cookie.key, key, 16);
    cookie.expires = GetMilliseconds() + kCookieLifeMs;
    cookies.push_back(cookie);
    std::vector<std::uint8_t> info;
    PutU32(info, handOverIp);
    // A hand-over port of 0 stands for this server's own channel listener.
    PutU16(info, handOverPort != 0 ? handOverPort : channelListener->LocalAddress().port);
    PutU32(info, cookie.userNumber);
    PutU32(info, cookie.value);
    QueuePacket(stream, kChannelServerInfo, info);
    return true;
}

bool TestServer::OnChannelLogin(Stream& stream, std::string& facts, const std::uint8_t* body, std::uint32_t)
{
    // HandlePacket has already made sure that the body is 8 bytes.
    const std::uint32_t user = GetU32(body);
    const std::uint32_t value = GetU32(body + 4);
    const char* verdict = "bad";
    Cookie* found = nullptr;
    for (Cookie& c : cookies)
        if (c.value == value && c.userNumber == user)
            found = &c;
    const std::uint32_t now = GetMilliseconds();
    // Used is tested first, so a cookie that is both used and expired reports "used". The signed
    // difference holds across a clock wrap, and a cookie is still good in the exact millisecond it
    // expires.
    if (found && found->used)
        verdict = "used";
    else if (found && static_cast<std::int32_t>(now - found->expires) > 0)
        verdict = "expired";
    else if (found)
        verdict = "ok";
    facts = " user=" + std::to_string(user) + " cookie=" + verdict;
    if (std::strcmp(verdict, "ok") != 0) {
        QueuePacket(stream, kChannelLoginResult, {0});
        // Returning false would close the stream at once and lose the refusal just queued; this
        // flag closes it after the last byte is written.
        stream.closeWhenWritten = true;
        return true;
    }
    // A cookie opens one channel session; a second try with it is refused.
    found->used = true;
    // Must come before the ciphers are switched on, because the client expects this result in
    // plain form.
    QueuePacket(stream, kChannelLoginResult, {1});
    // Both directions start at the beginning of the key stream, unlike the login port, where
    // receiving goes on behind the password field.
    Rc4InitState(&stream.sendState, found->key, 16);
    Rc4InitState(&stream.recvState, found->key, 16);
    stream.sendCipher = true;
    stream.recvCipher = true;
    // The welcome goes in the same write as the plain result.
    for (Account& a : accounts)
        if (a.userNumber == user)
            stream.channelAccount = &a;
    // A new session registers anew.
    udpAddresses.erase(user);
    // Also takes the kNewPlayer branch when no account has this user number, as after a forced
    // login with an unknown name.
    if (stream.channelAccount && stream.channelAccount->hasPlayer) {
        SendPlayerInfo(stream, stream.channelAccount->playerName, stream.channelAccount->licenseLevel,
                       stream.channelAccount->money);
        SendGarage(stream);
        SendUdpServer(stream);
        CommunityLogin(stream);
    } else {
        QueuePacket(stream, kNewPlayer, {});
    }
    return true;
}

void TestServer::ReadDatagrams()
{
    // At most 64 datagrams are taken per pass, so a burst cannot hold up streams and commands; the
    // rest are still readable at the next poll.
    for (int n = 0; n < 64; ++n) {
        std::uint8_t buffer[4096];
        NetAddress from;
        const int got = udpSocket->RecvFrom(buffer, sizeof buffer, &from);
        if (got <= 0)
            return;
        std::string line = "udp type=";
        if (got < static_cast<int>(kHeaderSize)) {
            Report("udp short len=" + std::to_string(got) + " from=" + from.ToString());
            continue;
        }
        const std::uint16_t type = GetU16(buffer + 6);
        line += std::to_string(type) + " len=" + std::to_string(got) + " from=" + from.ToString();
        bool ack = false;
        // A registration is 16 bytes: the header, the user number at 8 and the cookie value at 12.
        if (type == kUdpRegister && got == 16) {
            const std::uint32_t user = GetU32(buffer + 8);
            const std::uint32_t value = GetU32(buffer + 12);
            bool known = false;
            // Neither used nor expired is looked at, since the channel login has normally marked
            // the cookie used by the time the client registers.
            for (const Cookie& c : cookies)
                known = known || (c.value == value && c.userNumber == user);
            line += " user=" + std::to_string(user) + (known ? " cookie=ok" : " cookie=bad");
            ack = known && udpAck;
            // The address is stored even when acknowledgements are switched off; only the answer
            // is left out.
            if (known)
                udpAddresses[user] = from;
        }
        Report(line);
        if (ack)
            SendUdpAck(from);
    }
}

// --- Writing ------------------------------------------------------------------------------

void TestServer::QueuePacket(Stream& stream, std::uint16_t type, const std::vector<std::uint8_t>& body, bool plain,
                             const std::uint32_t* sequence, const std::uint16_t* length)
{
    std::vector<std::uint8_t> packet;
    // A given length changes just the header field, not the bytes sent, so a packet can claim more
    // or less than it carries.
    PutU16(packet, length ? *length : static_cast<std::uint32_t>(kHeaderSize + body.size()));
    // A given sequence number leaves the stream's counter alone, so the next ordinary packet
    // continues as if this one had not been sent.
    PutU32(packet, sequence ? *sequence : stream.sendSequence++);
    PutU16(packet, type);
    packet.insert(packet.end(), body.begin(), body.end());
    // The leading count byte is dropped, because the reply is compared from its second byte on.
    if (type == kEchoRequest && !body.empty())
        stream.echoes.emplace_back(body.begin() + 1, body.end());
    QueueBytes(stream, std::move(packet), plain);
}

void TestServer::QueueBytes(Stream& stream, std::vector<std::uint8_t> bytes, bool plain)
{
    // Enciphering happens when bytes are queued, not when they are sent. Packets queued before the
    // cipher starts thus stay plain, and the key stream follows the queue order however the writes
    // are split. Plain bytes do not advance it.
    if (stream.sendCipher && !plain && !bytes.empty())
        Rc4Crypt(bytes.data(), static_cast<int>(bytes.size()), &stream.sendState);
    stream.out.insert(stream.out.end(), bytes.begin(), bytes.end());
}

void TestServer::WriteStream(Stream& stream, std::uint32_t now)
{
    if (!stream.out.empty() && !stream.hold) {
        std::size_t count = stream.out.size();
        if (stream.paceBytes > 0) {
            if (static_cast<std::int32_t>(now - stream.nextPacedWrite) < 0)
                return;
            // With 1000 bytes waiting and a pace of 300, the slices are 300, 300, 300 and 100.
            count = std::min<std::size_t>(count, static_cast<std::size_t>(stream.paceBytes));
            // The next slot is counted from this write and not from the planned time, so a late
            // pass does not cause a burst to catch up.
            stream.nextPacedWrite = now + stream.paceEveryMs;
        }
        const int sent = stream.socket->Send(stream.out.data(), static_cast<int>(count));
        if (sent < 0) {
            CloseStream(stream, "peer");
            return;
        }
        // Send may take fewer bytes than offered; the rest stays at the front for a later pass.
        stream.out.erase(stream.out.begin(), stream.out.begin() + sent);
    }
    if (stream.closeWhenWritten && stream.out.empty())
        CloseStream(stream, "server");
}

// Closes at once and drops unsent output. The first check makes a second call harmless, so the
// close is reported once, with "by" naming the side that ended it. The closing mark is set between
// LeaveRoom and CommunityLogout, so FindStream no longer returns the stream during the latter.
void TestServer::CloseStream(Stream& stream, const char* by)
{
    if (stream.closing)
        return;
    LeaveRoom(stream, false);
    stream.closing = true;
    stream.socket->Close();
    CommunityLogout(stream);
    Report("closed port=" + std::string(PortName(stream.port)) + " conn=" + std::to_string(stream.id) + " by=" + by);
}

// --- Commands -----------------------------------------------------------------------------

TestServer::Stream* TestServer::FindStream(const Arguments& args)
{
    // If the newest stream has closed, the lookup fails; it does not fall back to an older one,
    // which must be named with conn=.
    int id = lastStreamId;
    auto it = args.find("conn");
    if (it != args.end()) {
        std::uint32_t v;
        if (!ParseNumber(it->second, &v))
            return nullptr;
        id = static_cast<int>(v);
    }
    for (auto& s : streams)
        if (s->id == id && !s->closing)
            return s.get();
    return nullptr;
}

// Runs one command line and returns the line to report. Everything from "#" on is dropped, and a
// blank or comment-only line gives an empty answer, which Run does not print. A command returns an
// empty string for success, so "hold" yields "ok hold", or "error hold no stream" when there is
// none.
std::string TestServer::Execute(const std::string& line)
{
    std::istringstream words(line.substr(0, line.find('#')));
    std::string verb;
    if (!(words >> verb))
        return "";
    Arguments args;
    std::vector<std::string> plainWords;
    for (std::string word; words >> word;) {
        // A word is split at its first "=", so a value may contain further ones but no spaces. A
        // key given twice keeps the last value.
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos)
            plainWords.push_back(word);
        else
            args[word.substr(0, eq)] = word.substr(eq + 1);
    }
    auto command = commands.find(verb);
    if (command == commands.end())
        return "error " + verb + " unknown command";
    const std::string failure = command->second(args, plainWords);
    return failure.empty() ? "ok " + verb : "error " + verb + " " + failure;
}

void TestServer::RegisterCommands()
{
    RegisterChannelCommands();
    RegisterRaceCommands();
    RegisterCommunityCommands();
    RegisterGarageCommands();
    RegisterRoomCommands();
    RegisterProgressCommands();
    // These helpers are locals, so the commands capture them by value; a reference would dangle
    // once this method returns.
    auto has = [](const std::vector<std::string>& words, const char* word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    // False for a missing key as well as for one that is not a number; commands with optional keys
    // therefore test args.count first.
    auto number = [](const Arguments& args, const char* key, std::uint32_t* value) {
        auto it = args.find(key);
        return it != args.end() && ParseNumber(it->second, value);
    };

    // All arguments are checked before anything is queued, so a rejected command sends nothing.
    commands["send"] = [this, has, number](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::uint32_t type;
        if (!number(args, "type", &type) || type > 0xFFFF)
            return "bad type";
        std::vector<std::uint8_t> body;
        if (args.count("body") && !ParseHex(args.at("body"), body))
            return "bad body";
        std::uint32_t count = 1, seq = 0, len = 0;
        if (args.count("count") && (!number(args, "count", &count) || count > 1000000))
            return "bad count";
        const bool fixedSeq = args.count("seq") != 0;
        if (fixedSeq && !number(args, "seq", &seq))
            return "bad seq";
        const bool fixedLen = args.count("len") != 0;
        if (fixedLen && (!number(args, "len", &len) || len > 0xFFFF))
            return "bad len";
        const std::uint16_t length16 = static_cast<std::uint16_t>(len);
        // With count=3 the copies take three consecutive sequence numbers; with seq=7 added all
        // three carry 7 and the stream's counter does not move.
        for (std::uint32_t n = 0; n < count; ++n)
            QueuePacket(*stream, static_cast<std::uint16_t>(type), body, has(words, "plain"), fixedSeq ? &seq : nullptr,
                        fixedLen ? &length16 : nullptr);
        return "";
    };
    // Queues bytes without a header and without using a sequence number. They are still enciphered
    // once the cipher is on, unless "plain" is given.
    commands["raw"] = [this, has, number](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::vector<std::uint8_t> bytes;
        std::uint32_t count = 0;
        if (args.count("hex")) {
            if (!ParseHex(args.at("hex"), bytes))
                return "bad hex";
        } else if (number(args, "random", &count) && count <= (1u << 24)) {
            // The limit is 16 MiB. These draws come from the shared generator, so they change the
            // challenges and cookies that follow.
            bytes.resize(count);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random.Next());
        } else {
            return "hex= or random= needed";
        }
        QueueBytes(*stream, std::move(bytes), has(words, "plain"));
        return "";
    };
    // Only writing stops: packets are still received and handled, and the answers pile up, already
    // enciphered, until release.
    commands["hold"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        stream->hold = true;
        return "";
    };
    commands["release"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        stream->hold = false;
        return "";
    };
    commands["pace"] = [this, has, number](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        if (has(words, "off")) {
            stream->paceBytes = 0;
            return "";
        }
        std::uint32_t bytes, every;
        if (!number(args, "bytes", &bytes) || bytes == 0 || bytes > 65536 || !number(args, "every", &every))
            return "bytes= and every= needed";
        stream->paceBytes = static_cast<int>(bytes);
        stream->paceEveryMs = every;
        // The first slice is due at once and can leave in this same pass.
        stream->nextPacedWrite = GetMilliseconds();
        return "";
    };
    commands["read"] = [this, has](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        if (has(words, "off")) {
            stream->reading = false;
            // A small receive buffer fills soon, so the peer's own sends begin to stall.
            stream->socket->SetReceiveBufferSize(kStalledReceiveRoom);
        } else if (has(words, "on")) {
            stream->reading = true;
        } else {
            return "off or on needed";
        }
        return "";
    };
    commands["close"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        CloseStream(*stream, "server");
        return "";
    };
    commands["challenge"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t status;
        if (!number(args, "status", &status) || status > 255)
            return "status= needed";
        // Applies to challenges sent from now on, in their first byte.
        challengeStatus = static_cast<std::uint8_t>(status);
        return "";
    };
    commands["result"] = [this, has, number](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        if (has(words, "auto")) {
            // Any negative value means not forced; real results are 0 to 255 and stay in force for
            // later logins until "auto".
            forcedResult = -1;
            return "";
        }
        std::uint32_t value;
        if (!number(args, "value", &value) || value > 255)
            return "value= or auto needed";
        forcedResult = static_cast<int>(value);
        return "";
    };
    commands["handover"] = [this, has](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        auto to = args.find("to");
        if (to != args.end()) {
            unsigned a, b, c, d, port;
            char end;
            if (std::sscanf(to->second.c_str(), "%u.%u.%u.%u:%u%c", &a, &b, &c, &d, &port, &end) != 5 || a > 255 ||
                b > 255 || c > 255 || d > 255 || port > 65535)
                return "to=A.B.C.D:PORT needed";
            handOverIp = (a << 24) | (b << 16) | (c << 8) | d;
            handOverPort = static_cast<std::uint16_t>(port);
            return "";
        }
        if (!has(words, "on") && !has(words, "off"))
            return "off, on or to= needed";
        handOver = has(words, "on");
        return "";
    };
    commands["udp"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        auto it = args.find("ack");
        if (it == args.end() ||
            (it->second != "on" && it->second != "off" && it->second != "other" && it->second != "twice"))
            return "ack=on|off|other|twice needed";
        // "other" and "twice" count as acknowledging too; the exact word is kept in udpAckMode.
        udpAck = it->second != "off";
        udpAckMode = it->second;
        return "";
    };
    commands["quit"] = [this](const Arguments&, const std::vector<std::string>&) -> std::string {
        // Run stops after finishing the current pass, so output already queued gets one more write
        // attempt.
        quit = true;
        return "";
    };
}
