// The least a program must do to show a first frame: an SDL2 window with a GL context of the
// game's pixel format and size, cleared and swapped once. The start-up benchmark runs it beside
// the game as the floor the game's start-up is measured against. It prints one line once the
// first swap returned (as the game prints its first-frame line after its first drawn frame),
// then closes.
//
// With "--frames N" it goes on clearing and swapping N frames more, as a game's frame does at
// the least, and prints their times (one end of a swap to the next) and its peak resident memory:
// the floor the race's frame times are set beside (scripts/measure-race.sh).
#include <SDL2/SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Peak resident memory in kB, from /proc/self/status; 0 when it cannot be read.
long PeakResidentKb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

// The resident memory now in kB, split as scripts/measure-race.sh splits the game's: the shared
// libraries' pages (with the pages of theirs the loader copied to relocate), the rest of the
// anonymous memory (heap, stacks, the buffers shared with the X server), the other files' pages.
struct ResidentSplit {
    long libraries = 0;
    long anonymous = 0;
    long files = 0;
};

ResidentSplit ReadResidentSplit()
{
    ResidentSplit split;
    std::FILE* maps = std::fopen("/proc/self/smaps", "r");
    if (!maps)
        return split;
    char line[512];
    bool library = false;
    bool file = false;
    long rss = 0;
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long begin = 0, end = 0;
        char path[400] = "";
        long kb = 0;
        if (std::sscanf(line, "%llx-%llx %*s %*s %*s %*s %399s", &begin, &end, path) >= 2) {
            const std::string name = path;
            library = name.find(".so") != std::string::npos;
            file = !name.empty() && name[0] == '/' && name.rfind("/SYSV", 0) != 0;
        } else if (std::sscanf(line, "Rss: %ld kB", &kb) == 1) {
            rss = kb;
        } else if (std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) {
            if (library) {
                split.libraries += rss;
            } else if (file) {
                split.files += rss - kb;
                split.anonymous += kb;
            } else {
                split.anonymous += rss;
            }
        }
    }
    std::fclose(maps);
    return split;
}

void TimeFrames(SDL_Window* window, int count)
{
    std::vector<double> frames;
    frames.reserve(static_cast<std::size_t>(count));
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const auto now = std::chrono::steady_clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    if (frames.empty())
        return;
    double total = 0.0;
    for (const double ms : frames)
        total += ms;
    std::sort(frames.begin(), frames.end());
    const std::size_t n = frames.size();
    const double median = n % 2 ? frames[n / 2] : (frames[n / 2 - 1] + frames[n / 2]) * 0.5;
    std::printf("BareWindow: frame times; frames=%zu mean_ms=%.2f median_ms=%.2f p99_ms=%.2f worst_ms=%.2f "
                "peak_rss_mb=%.1f\n",
                n, total / double(n), median, frames[std::min(n - 1, n * 99 / 100)], frames.back(),
                double(PeakResidentKb()) / 1024.0);
    const ResidentSplit split = ReadResidentSplit();
    std::printf("BareWindow: resident now; libraries_mb=%.1f anonymous_mb=%.1f files_mb=%.1f\n",
                double(split.libraries) / 1024.0, double(split.anonymous) / 1024.0, double(split.files) / 1024.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int frames = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(0, std::atoi(argv[i + 1]));
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("BareWindow: video not started; %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow(" Bare window", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::printf("BareWindow: no window or context; %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    glViewport(0, 0, 1024, 768);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    std::printf("BareWindow: first frame drawn; ms=%u\n", SDL_GetTicks());
    std::fflush(stdout);
    if (frames > 0)
        TimeFrames(window, frames);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
