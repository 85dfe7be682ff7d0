/*
 * Drives LauncherBridge through its handshake with a launcher over a Unix stream socket, from no
 * launcher at all to a connection that is later dropped. FakeLauncher plays the other end on its
 * own thread: it points XDG_RUNTIME_DIR at its directory, reads the client's 41 bytes, then sends
 * the bytes a test built with Answer. The environment variable is shared by the whole process, so
 * the launcher has to exist before Open is called. The tests then judge Open's result, the log
 * lines and the connection state.
 */
#include "app/LauncherBridge.h"
#include "tests/engine/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace scene_test;

namespace {

namespace fs = std::filesystem;

// A launcher listening in a runtime directory of the test's own, answering one client with
// the given bytes and then closing the connection (or keeping it until told).
class FakeLauncher {
public:
    explicit FakeLauncher(std::string answerBytes, bool hangUpAtOnce = true)
        : answer(std::move(answerBytes)), hangUp(hangUpAtOnce)
    {
        directory = fs::absolute("runtime").string();
        // A socket file left by an earlier run would make bind fail, so the directory starts
        // empty.
        fs::remove_all(directory);
        fs::create_directories(directory);
        setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = directory + "/" + LauncherBridge::kLauncherTitle;
        std::strcpy(address.sun_path, path.c_str());
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        // Started only after listen, so a client can connect at once, even before the thread
        // reaches accept.
        server = std::thread([this] { Serve(); });
    }
    ~FakeLauncher()
    {
        // Must come before the join: with a connection kept open, the shutdown is what wakes Serve
        // from its last recv.
        Release();
        server.join();
        ::close(listener);
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(directory);
    }

    // Ends a connection that was kept open.
    void Release()
    {
        if (connection >= 0)
            ::shutdown(connection, SHUT_RDWR);
    }

    std::string received;

private:
    void Serve()
    {
        connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            return;
        char buffer[64] = {};
        std::size_t got = 0;
        // 37 bytes of text with its terminator plus 4 of process id make 41. A stream may deliver
        // them in pieces, hence the loop.
        while (got < 41) {
            const ssize_t n = ::recv(connection, buffer + got, 41 - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        // Stored before the answer is sent, so a test may read it once Open has returned with that
        // answer.
        received.assign(buffer, got);
        ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        if (hangUp) {
            ::close(connection);
            // Makes Release do nothing afterwards, since the closed descriptor's number may be in
            // use again.
            connection = -1;
            return;
        }
        // Waits for the release; the test then sees the hang-up.
        char byte;
        ::recv(connection, &byte, 1, 0);
        ::close(connection);
    }

    std::string answer;
    bool hangUp;
    std::string directory;
    int listener = -1;
    int connection = -1;
    std::thread server;
};

// Two 32-bit words, lowest byte first: Answer(1, 7) gives 01 00 00 00 07 00 00 00.
std::string Answer(std::uint32_t accepted, std::uint32_t result)
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(accepted >> (8 * i));
        bytes[static_cast<std::size_t>(i) + 4] = static_cast<char>(result >> (8 * i));
    }
    return bytes;
}

// Only its address matters, as a window pointer that is not null.
int gWindow = 0;

TEST(LauncherBridgeTest, WithoutALauncherTheClientStartsNormallyAndSaysNothing)
{
    LogCapture log;
    setenv("XDG_RUNTIME_DIR", fs::absolute(".").c_str(), 1);
    LauncherBridge bridge;
    EXPECT_FALSE(bridge.Open(&gWindow));
    unsetenv("XDG_RUNTIME_DIR");
    LauncherBridge noDirectory;
    EXPECT_FALSE(noDirectory.Open(&gWindow));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(LauncherBridgeTest, ANullWindowIsRefused)
{
    LogCapture log;
    LauncherBridge bridge;
    EXPECT_FALSE(bridge.Open(nullptr));
    EXPECT_TRUE(log.Has("Client's window is null in bridge."));
}

TEST(LauncherBridgeTest, ALauncherThatAnswersZeroGivesNoInitCallback)
{
    LogCapture log;
    // Just the first word is sent before the hang-up, so the bridge has to refuse on that word
    // alone.
    FakeLauncher launcher(Answer(0, 0).substr(0, 4));
    LauncherBridge bridge;
    EXPECT_FALSE(bridge.Open(&gWindow));
    EXPECT_TRUE(log.Has("Can't acquire bridge init callback."));
    EXPECT_FALSE(bridge.IsConnected());
}

TEST(LauncherBridgeTest, ALauncherThatHangsUpWithoutAnswerGivesNoInitCallback)
{
    LogCapture log;
    FakeLauncher launcher("");
    LauncherBridge bridge;
    EXPECT_FALSE(bridge.Open(&gWindow));
    EXPECT_TRUE(log.Has("Can't acquire bridge init callback."));
}

TEST(LauncherBridgeTest, AFailedLauncherInitIsReported)
{
    LogCapture log;
    // Accepted, but with a zero init result, which has its own log line.
    FakeLauncher launcher(Answer(1, 0));
    LauncherBridge bridge;
    EXPECT_FALSE(bridge.Open(&gWindow));
    EXPECT_TRUE(log.Has("Bridge init call failed."));
}

TEST(LauncherBridgeTest, AnAnsweringLauncherGetsTheHandshakeAndTheBridgeNoticesItsHangUp)
{
    LogCapture log;
    FakeLauncher launcher(Answer(1, 7), false);
    LauncherBridge bridge;
    ASSERT_TRUE(bridge.Open(&gWindow));
    EXPECT_EQ(bridge.GetInitResult(), 7u);
    ASSERT_EQ(launcher.received.size(), 41u);
    // The explicit length 37 takes the terminating zero into the comparison.
    EXPECT_EQ(launcher.received.substr(0, 37), std::string(LauncherBridge::kHandshakeText, 37));
    // Unsigned bytes keep values from 0x80 up from being sign-extended when the process id is put
    // together.
    const auto* pid = reinterpret_cast<const unsigned char*>(launcher.received.data() + 37);
    EXPECT_EQ(static_cast<pid_t>(pid[0] | pid[1] << 8 | pid[2] << 16 | pid[3] << 24), ::getpid());

    bridge.Poll();
    EXPECT_TRUE(bridge.IsConnected());
    launcher.Release();
    // The hang-up arrives from another thread, so it is polled for, up to 200 times 5 ms, about a
    // second.
    for (int i = 0; i < 200 && bridge.IsConnected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bridge.Poll();
    }
    EXPECT_FALSE(bridge.IsConnected());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(LauncherBridgeTest, TheTwoTextsAreGuidTexts)
{
    for (const char* text : {LauncherBridge::kLauncherTitle, LauncherBridge::kHandshakeText}) {
        ASSERT_EQ(std::strlen(text), 36u);
        for (int i = 0; i < 36; ++i) {
            // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23.
            if (i == 8 || i == 13 || i == 18 || i == 23)
                EXPECT_EQ(text[i], '-');
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(text[i])));
        }
    }
}

}  // namespace
