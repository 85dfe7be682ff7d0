// The protocol test server itself, spoken to with bare sockets (nothing of net/): its command
// answers, its seeded challenge, and its own checks of what it receives.

#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Packs one packet in the order length, sequence, type, body. Frame(1, 1, {28, 0, 0, 0}) gives 0C
// 00, 01 00 00 00, 01 00, 1C 00 00 00: 12 bytes, which the server later reports as len=12 seq=1
// type=1 value=28.
std::vector<std::uint8_t> Frame(std::uint16_t type, std::uint32_t sequence, const std::vector<std::uint8_t>& body)
{
    // The length counts its own 2 bytes, the 4 of the sequence and the 2 of the type as well as
    // the body. Its low 16 bits are what gets written, so a body may hold at most 65527 bytes.
    const std::uint32_t length = 8 + static_cast<std::uint32_t>(body.size());
    std::vector<std::uint8_t> p;
    // Shifting puts the low byte first whatever the byte order of the host.
    for (int n = 0; n < 2; ++n)
        p.push_back(static_cast<std::uint8_t>(length >> (8 * n)));
    for (int n = 0; n < 4; ++n)
        p.push_back(static_cast<std::uint8_t>(sequence >> (8 * n)));
    for (int n = 0; n < 2; ++n)
        p.push_back(static_cast<std::uint8_t>(type >> (8 * n)));
    for (std::uint8_t b : body)
        p.push_back(b);
    return p;
}

// Returns a connected socket, or null when the connection fails or is still pending after 2000
// polls about a millisecond apart. Callers must check for null.
std::unique_ptr<Socket> ConnectTo(const NetAddress& at)
{
    std::unique_ptr<Socket> s = Socket::Connect(at);
    for (int n = 0; s && n < 2000 && s->GetState() == SocketState::Connecting; ++n) {
        s->PollConnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return s && s->GetState() == SocketState::Connected ? std::move(s) : nullptr;
}

// Greets the login port and returns the 25 bytes of the challenge packet.
std::vector<std::uint8_t> Challenge(TestServer& server)
{
    std::unique_ptr<Socket> s = ConnectTo(server.LoginAddress());
    if (!s)
        return {};
    // The body is 28 as a little-endian 32-bit number.
    const std::vector<std::uint8_t> greeting = Frame(1, 1, {28, 0, 0, 0});
    s->Send(greeting.data(), static_cast<int>(greeting.size()));
    std::vector<std::uint8_t> got(25);
    std::size_t have = 0;
    // A stream may deliver the packet in pieces, so the loop collects them. A result of 0 means
    // nothing has come yet and is retried after a pause; a negative one ends the wait.
    for (int n = 0; n < 2000 && have < got.size(); ++n) {
        const int r = s->Recv(got.data() + have, static_cast<int>(got.size() - have));
        if (r < 0)
            break;
        have += static_cast<std::size_t>(r);
        if (have < got.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Cut to what really arrived, so that a caller's check for 25 bytes catches a short answer.
    got.resize(have);
    return got;
}

// Runs the test server to its exit with the arguments; its error output.
std::string ErrorOutputOfRun(const std::vector<std::string>& extra, int& status)
{
    int pipeFds[2];
    // This return leaves status as the caller set it.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    std::vector<std::string> arguments = {TestserverPath(), "--accounts", TestserverAccounts()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // The pointers refer to the strings in arguments, which must stay unchanged until the spawn.
    // The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made on standard error does not carry the close-on-exec flag, so it outlives the
    // exec while the pipe's own descriptors do not.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, TestserverPath(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end before reading, or the read below would never see
    // the end of the output.
    close(pipeFds[1]);
    std::string text;
    if (spawned == 0) {
        char chunk[256];
        // Reading to the end comes before waitpid: a child blocked on a full pipe could not exit.
        for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<std::size_t>(n));
        waitpid(child, &status, 0);
    }
    close(pipeFds[0]);
    return text;
}

TEST(TestServerTest, APortInUseIsNamed)
{
    TestServer first;
    ASSERT_TRUE(first.IsRunning());
    const struct {
        const char* option;
        const char* name;
        std::uint16_t port;
    } cases[] = {{"--login", "login", first.LoginPort()},
                 {"--channel", "channel", first.ChannelPort()},
                 {"--udp", "udp", first.UdpPort()}};
    for (const auto& c : cases) {
        int status = 0;
        const std::string error = ErrorOutputOfRun({c.option, std::to_string(c.port)}, status);
        // If the spawn failed, status would still be 0, which reads as a normal exit with code 0
        // and fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        const std::string expected = std::string("testserver: cannot open the ") + c.name + " port " +
                                     std::to_string(c.port) + ";";
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

TEST(TestServerTest, AnswersEveryCommand)
{
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    EXPECT_TRUE(server.Command("challenge status=2"));
    EXPECT_TRUE(server.Command("result auto"));
    EXPECT_TRUE(server.Command("handover off  # a comment"));
    EXPECT_FALSE(server.Command("send type=1000"));   // no stream yet
    EXPECT_FALSE(server.Command("frobnicate"));
    EXPECT_FALSE(server.Command("challenge status=300"));
    const std::vector<std::string> answers = server.Reports("error");
    // Three of the six commands are refused, and their reports are expected in the order sent. The
    // third is counted but its text is not compared.
    ASSERT_EQ(answers.size(), 3u) << server.All();
    EXPECT_EQ(answers[0], "error send no stream");
    EXPECT_EQ(answers[1], "error frobnicate unknown command");
}

TEST(TestServerTest, ChallengeComesFromTheSeed)
{
    TestServer first({"--seed", "7"});
    TestServer second({"--seed", "7"});
    TestServer other({"--seed", "8"});
    // With the layout Frame uses, the length is at 0, the sequence at 2, the type at 6 and the
    // body from 8, leaving 17 body bytes.
    const std::vector<std::uint8_t> a = Challenge(first);
    ASSERT_EQ(a.size(), 25u);
    EXPECT_EQ(a[0], 25);   // length
    EXPECT_EQ(a[2], 1);    // first packet
    EXPECT_EQ(a[6], 2);    // P_CHALLENGE
    EXPECT_EQ(a[8], 1);    // status
    EXPECT_EQ(Challenge(second), a);
    EXPECT_NE(Challenge(other), a);
    EXPECT_FALSE(first.Await("packet port=login conn=1 type=1 len=12 seq=1 enc=0 value=28").empty()) << first.All();
}

TEST(TestServerTest, ReportsBrokenStreamsAndClosesThem)
{
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    // One fault per case: a first packet numbered 2, a length smaller than the 8-byte header, and
    // a 2-byte body for type 2000. The second is spelled out in bytes because Frame works out the
    // length itself.
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* report;
    } cases[] = {
        {Frame(1, 2, {28, 0, 0, 0}), "bad port=login reason=sequence seq=2 expected=1"},
        {{7, 0, 1, 0, 0, 0, 1, 0}, "bad port=login reason=length length=7"},
        {Frame(2000, 1, {1, 0}), "bad port=login reason=body type=2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // A new connection for each case, since the server closes the one that broke the rules.
        std::unique_ptr<Socket> s = ConnectTo(server.LoginAddress());
        ASSERT_NE(s, nullptr);
        s->Send(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_FALSE(server.Await(c.report).empty()) << server.All();
        EXPECT_FALSE(server.Await("closed port=login by=server").empty()) << server.All();
    }
}

}  // namespace
