#pragma once
// Runs a scripted program as a child process for a test (ScriptedProcess), above all the protocol
// test server (tools/testserver, TestServer): starts it on free ports, sends it command lines, waits for its reports with a deadline, and ends it by its
// process id. The command language and the reports are described in
// tools/testserver/TestServer.h.
//
// The test's own side of the network is single-threaded too, so every wait takes a pump, a
// function called over and over while waiting (usually one UpdateNetwork or one
// Connection::Update):
//
//     TestServer server;                       // ASSERT_TRUE(server.IsRunning())
//     ConnectLoginServer(server.LoginAddress(), "alice", "wonderland");
//     auto pump = [&] { UpdateNetwork(GetMilliseconds()); };
//     std::string line = server.Await("packet port=login type=2000", pump);
//     EXPECT_NE(line.find("password=ok"), std::string::npos);
//     ASSERT_TRUE(server.Command("close"));
//
// A pattern is a report's first word followed by words that must all appear in the report as
// whole words ("packet type=7" matches "packet port=login conn=1 type=7 len=8 seq=3 enc=1").
// Await takes the first report not yet taken that matches and marks it taken.

#include "platform/NetSocket.h"
#include "tests/support/TestPaths.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class ScriptedProcess {
public:
    using Pump = std::function<void()>;
    static constexpr int kDefaultWaitMs = 5000;

    // Starts the program arguments[0] with the rest of arguments and waits for its first
    // report, which starts with ready (kept as ReadyLine()).
    ScriptedProcess(std::vector<std::string> arguments, const std::string& ready)
    {
        std::signal(SIGPIPE, SIG_IGN);
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        const int spawned = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        commandFd = toChild[1];
        reportFd = fromChild[0];
        if (spawned != 0) {
            pid = -1;
            return;
        }
        fcntl(reportFd, F_SETFL, fcntl(reportFd, F_GETFL) | O_NONBLOCK);
        readyLine = Await(ready, kDefaultWaitMs);
    }

    ~ScriptedProcess() { Stop(); }
    ScriptedProcess(const ScriptedProcess&) = delete;
    ScriptedProcess& operator=(const ScriptedProcess&) = delete;

    bool IsStarted() const { return pid > 0 && !readyLine.empty(); }
    const std::string& ReadyLine() const { return readyLine; }

    // Sends one command and waits for its answer; true for "ok".
    bool Command(const std::string& line, const Pump& pump = {}, int waitMs = kDefaultWaitMs)
    {
        if (commandFd < 0)
            return false;
        const std::string text = line + "\n";
        if (write(commandFd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            ReadReports();
            for (Entry& e : reports) {
                if (e.taken)
                    continue;
                if (e.text.rfind("ok ", 0) == 0 || e.text.rfind("error ", 0) == 0) {
                    e.taken = true;
                    return e.text.rfind("ok ", 0) == 0;
                }
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Wait(pump);
        }
    }

    // The first report not yet taken that matches pattern, taken; "" after waitMs.
    std::string Await(const std::string& pattern, const Pump& pump, int waitMs = kDefaultWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            ReadReports();
            for (Entry& e : reports) {
                if (!e.taken && Matches(e.text, pattern)) {
                    e.taken = true;
                    return e.text;
                }
            }
            if (std::chrono::steady_clock::now() > deadline)
                return "";
            Wait(pump);
        }
    }
    std::string Await(const std::string& pattern, int waitMs = kDefaultWaitMs) { return Await(pattern, Pump{}, waitMs); }

    // Every report so far matching pattern, taken or not (reads what is waiting first).
    std::vector<std::string> Reports(const std::string& pattern = "")
    {
        ReadReports();
        std::vector<std::string> found;
        for (const Entry& e : reports)
            if (pattern.empty() || Matches(e.text, pattern))
                found.push_back(e.text);
        return found;
    }
    // Every report so far, one a line, for failure messages.
    std::string All()
    {
        std::string all;
        for (const std::string& line : Reports())
            all += line + "\n";
        return all;
    }

    // True when every word of pattern appears in line as a whole word, the first one first.
    static bool Matches(const std::string& line, const std::string& pattern)
    {
        std::istringstream lineWords(line);
        std::vector<std::string> words;
        for (std::string w; lineWords >> w;)
            words.push_back(w);
        std::istringstream patternWords(pattern);
        std::string first;
        if (!(patternWords >> first) || words.empty() || words[0] != first)
            return false;
        for (std::string w; patternWords >> w;) {
            bool found = false;
            for (std::size_t n = 1; n < words.size() && !found; ++n)
                found = words[n] == w;
            if (!found)
                return false;
        }
        return true;
    }

    // Ends the server by its process id.
    void Stop()
    {
        if (commandFd >= 0) {
            close(commandFd);
            commandFd = -1;
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            bool ended = false;
            for (int n = 0; n < 200 && !ended; ++n) {
                ended = waitpid(pid, &status, WNOHANG) == pid;
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            pid = -1;
        }
        if (reportFd >= 0) {
            close(reportFd);
            reportFd = -1;
        }
    }

private:
    struct Entry {
        std::string text;
        bool taken = false;
    };

    void ReadReports()
    {
        if (reportFd < 0)
            return;
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(reportFd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            partial.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t end;
        while ((end = partial.find('\n')) != std::string::npos) {
            reports.push_back(Entry{partial.substr(0, end)});
            partial.erase(0, end + 1);
        }
    }

    // One pump, or a short sleep on the report pipe when there is nothing to pump.
    void Wait(const Pump& pump)
    {
        if (pump) {
            pump();
            pollfd p{reportFd, POLLIN, 0};
            poll(&p, 1, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } else {
            pollfd p{reportFd, POLLIN, 0};
            poll(&p, 1, 5);
        }
    }

    pid_t pid = -1;
    int commandFd = -1;
    int reportFd = -1;
    std::string partial;
    std::vector<Entry> reports;
    std::string readyLine;
};

// The protocol test server.
class TestServer : public ScriptedProcess {
public:
    // Starts TestserverPath() with the accounts of TestserverAccounts() (both named by the
    // test program's CMakeLists.txt) and extra arguments, and waits for its "ready" line.
    explicit TestServer(const std::vector<std::string>& extraArguments = {})
        : ScriptedProcess(Arguments(extraArguments), "ready")
    {
        std::istringstream words(ReadyLine());
        for (std::string word; words >> word;) {
            if (word.rfind("login=", 0) == 0)
                loginPort = static_cast<std::uint16_t>(std::stoi(word.substr(6)));
            else if (word.rfind("channel=", 0) == 0)
                channelPort = static_cast<std::uint16_t>(std::stoi(word.substr(8)));
            else if (word.rfind("udp=", 0) == 0)
                udpPort = static_cast<std::uint16_t>(std::stoi(word.substr(4)));
        }
    }

    bool IsRunning() const { return IsStarted() && loginPort != 0; }
    std::uint16_t LoginPort() const { return loginPort; }
    std::uint16_t ChannelPort() const { return channelPort; }
    std::uint16_t UdpPort() const { return udpPort; }
    NetAddress LoginAddress() const { return NetAddress{0x7F000001u, loginPort}; }
    NetAddress ChannelAddress() const { return NetAddress{0x7F000001u, channelPort}; }

private:
    static std::vector<std::string> Arguments(const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments = {TestserverPath(), "--accounts", TestserverAccounts()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    std::uint16_t loginPort = 0;
    std::uint16_t channelPort = 0;
    std::uint16_t udpPort = 0;
};

// Calls pump, pausing between calls, until done() holds; false when ms pass first. A fixture
// wraps it with its own pump (the network alone, or a whole frame):
//
//     bool PumpUntil(const std::function<bool()>& done) { return PumpUntilDone(done, [this] { Frame(); }); }
inline bool PumpUntilDone(const std::function<bool()>& done, const ScriptedProcess::Pump& pump, int ms = 10000,
                          std::chrono::microseconds pause = std::chrono::milliseconds(1))
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pump();
        std::this_thread::sleep_for(pause);
    }
    return true;
}
