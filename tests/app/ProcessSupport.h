#pragma once
// Running the game as a whole process, as a player would: a run directory of its own whose
// "Resource/" is the build's, the program's standard output read line by line, and its window
// closed the way a window manager closes it (WM_DELETE_WINDOW). Used by the whole-process tests
// and the start-up benchmark.

#include "tests/support/TestPaths.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh run directory whose "Resource" links to the build's.
inline fs::path MakeRunDirectory(const std::string& name)
{
    const fs::path directory = fs::absolute(name);
    fs::remove_all(directory);
    fs::create_directories(directory);
    fs::create_directory_symlink(fs::path(GameRunDir()) / "Resource", directory / "Resource");
    return directory;
}

inline std::vector<std::string> ReadLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return lines;
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    std::fclose(file);
    return lines;
}

// One run of the game.
class GameProcess {
public:
    // Starts the program (the game unless another is named) in directory; environment entries
    // "NAME=value" are set, "NAME" alone is removed. With user (a test run as root), the program
    // runs as that user and group id, as an ordinary player does.
    GameProcess(const fs::path& directory, const std::vector<std::string>& environment, const char* program = TarvennePath(),
                std::optional<uid_t> user = std::nullopt)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        started = Clock::now();
        pid = ::fork();
        if (pid == 0) {
            // A group of its own, so that whatever it starts (a message box) goes with it.
            ::setpgid(0, 0);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            if (user && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(*user)) != 0 || ::setuid(*user) != 0))
                ::_exit(125);
            if (::chdir(directory.c_str()) != 0)
                ::_exit(126);
            for (const std::string& entry : environment) {
                const std::size_t equals = entry.find('=');
                if (equals == std::string::npos)
                    ::unsetenv(entry.c_str());
                else
                    ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
            ::execl(program, program, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        output = out[0];
    }
    ~GameProcess()
    {
        if (pid > 0 && !exited) {
            ::kill(-pid, SIGKILL);
            Wait(std::chrono::seconds(10));
        } else if (pid > 0) {
            ::kill(-pid, SIGKILL);
        }
        if (output >= 0)
            ::close(output);
    }

    bool IsRunning() const { return pid > 0 && !exited; }
    pid_t Pid() const { return pid; }

    // Reads output until a line containing text arrives; the time from the start to it, or
    // nothing when the program ended or the time ran out first.
    std::optional<Clock::duration> WaitForLine(const std::string& text, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            for (const std::string& line : lines) {
                if (line.find(text) != std::string::npos)
                    return lineTimes[static_cast<std::size_t>(&line - lines.data())] - started;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || ReadSome(static_cast<int>(left)) == Read::Closed)
                return std::nullopt;
        }
    }

    // Waits for the end; the exit status, or nothing on time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        while (!exited) {
            int status = 0;
            rusage usage{};
            const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
            if (done == pid) {
                exited = true;
                exitStatus = status;
                cpuAtExit = usage;
                break;
            }
            if (Clock::now() > deadline)
                return std::nullopt;
            ReadSome(20);
        }
        // What the program wrote before it ended (a process it started may keep the pipe open).
        while (ReadSome(0) == Read::Data) {
        }
        return exitStatus;
    }

    // CPU time the process has used so far (user and system), from /proc.
    double CpuSeconds() const
    {
        const std::string path = "/proc/" + std::to_string(pid) + "/stat";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return 0;
        char buffer[1024] = {};
        const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
        buffer[n] = 0;
        const char* p = std::strrchr(buffer, ')');
        if (!p)
            return 0;
        unsigned long utime = 0, stime = 0;
        // Fields after the command: state, then 10 numbers before utime and stime.
        std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    const std::vector<std::string>& Output() const { return lines; }

private:
    enum class Read { Data, Nothing, Closed };

    // Reads what arrives within timeoutMs.
    Read ReadSome(int timeoutMs)
    {
        if (output < 0)
            return Read::Closed;
        pollfd entry{output, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0)
            return Read::Nothing;
        char buffer[4096];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(output);
            output = -1;
            return Read::Closed;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines.push_back(pending.substr(0, end));
            lineTimes.push_back(Clock::now());
            pending.erase(0, end + 1);
        }
        return Read::Data;
    }

    pid_t pid = -1;
    int output = -1;
    bool exited = false;
    int exitStatus = 0;
    rusage cpuAtExit{};
    Clock::time_point started;
    std::string pending;
    std::vector<std::string> lines;
    std::vector<Clock::time_point> lineTimes;
};

// Asks the top-level X window titled title to close, as a window manager's close button does.
// False when no such window is found.
bool CloseWindowByTitle(const char* title);
// The pixels of the top-level window with that title as 0xRRGGBB values, rows top-down; false
// when there is no such window or it cannot be read.
bool CaptureWindowByTitle(const char* title, std::vector<std::uint32_t>& pixels, int& width, int& height);
// Sends a key press and release (an X keysym) to the top-level window with that title, as
// the X server delivers typing; false when there is no such window or key.
bool SendKeyByTitle(const char* title, unsigned long keysym);
// Sends the press alone (down) or the release alone, so that a key can be held for a while.
bool SendKeyStateByTitle(const char* title, unsigned long keysym, bool down);
// Moves the pointer to (x, y) of the top-level window with that title (pixels from its top
// left) and clicks a button there (1 the left, 3 the right), as the X server delivers a click.
bool ClickByTitle(const char* title, int x, int y, int button = 1);
// Presses the left button at (fromX, fromY), moves the pointer to (toX, toY) in `steps` moves
// with the button held, and lets go there after holding still a moment.
bool DragByTitle(const char* title, int fromX, int fromY, int toX, int toY, int steps);
unsigned long PrintScreenKeysym();
unsigned long SpaceKeysym();

}  // namespace process_test
