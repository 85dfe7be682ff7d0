#pragma once
// Runs code that crashes in a forked child process, in a folder of its own, and reports how the
// child ended. The child's standard output goes to "stdout.txt" in that folder.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct CrashChild {
    std::filesystem::path dir;  // the child's working directory
    bool ended = false;         // false: it was still running after the hang guard and was killed
    int status = 0;             // from waitpid

    bool KilledBy(int signal) const { return ended && WIFSIGNALED(status) && WTERMSIG(status) == signal; }

    std::string Text(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> Lines(const char* name) const
    {
        std::vector<std::string> lines;
        std::ifstream in(dir / name);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }

    // Names of the files in the child's folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(dir))
            names.push_back(item.path().filename().string());
        return names;
    }

    ~CrashChild()
    {
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ignored);
    }
};

// Forks; the child enters a new folder, runs body there and exits with 0 if body returns. Waits
// for the child, at most hangGuardSeconds (a guard against a hang, not a measure of speed).
inline void RunCrashChild(CrashChild* child, const std::function<void()>& body, int hangGuardSeconds = 60)
{
    char name[] = "crashXXXXXX";
    if (!mkdtemp(name))
        return;
    child->dir = std::filesystem::absolute(name);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(child->dir.c_str()) != 0)
            _exit(120);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0)
            dup2(out, STDOUT_FILENO);
        body();
        _exit(0);
    }
    if (pid < 0)
        return;
    for (int waited = 0; waited < hangGuardSeconds * 100; ++waited) {
        if (waitpid(pid, &child->status, WNOHANG) == pid) {
            child->ended = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &child->status, 0);
}
