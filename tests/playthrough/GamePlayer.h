#pragma once
// One run of the real game under an X server, played as a player plays it: the key presses and
// clicks a player makes go to its window, its pictures are kept as PNG files for a person to look
// at, and its output is read line by line for the log lines that mark its way. Used by the
// play-through tests; a second player of an online race runs on an X server of its own
// (ExtraXServer), so that each window can be seen and captured whole.

#include "device/Screenshot.h"
#include "tests/app/ProcessSupport.h"
#include "ui/KeyMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace playthrough {

using namespace process_test;

constexpr const char kTitle[] = " Tarvenne";
constexpr int kScreenHeight = 768;   // the scenes' virtual screen is the window: 1024 x 768
constexpr auto kStartTimeout = std::chrono::seconds(90);
constexpr auto kSceneTimeout = std::chrono::seconds(60);
constexpr auto kLicenseTimeout = std::chrono::seconds(120);
constexpr auto kRaceTimeout = std::chrono::seconds(420);

// X keysyms of the keys the play-through presses.
constexpr unsigned long kKeyReturn = 0xff0d;
constexpr unsigned long kKeyEscape = 0xff1b;
constexpr unsigned long kKeyBackSpace = 0xff08;
constexpr unsigned long kKeyLeft = 0xff51;
constexpr unsigned long kKeyUp = 0xff52;
constexpr unsigned long kKeyRight = 0xff53;
constexpr unsigned long kKeyDown = 0xff54;
constexpr unsigned long kKeyF11 = 0xffc8;
constexpr unsigned long kKeyShift = 0xffe1;

// The centre of a button on the screen from the UI data: the window's and the button's bounds
// count from the bottom left of the virtual screen.
struct Point {
    int x;
    int y;
};
constexpr Point ButtonCentre(int windowX, int windowY, int x, int y, int width, int height)
{
    return {windowX + x + width / 2, kScreenHeight - (windowY + y + height / 2)};
}

inline bool HasXServer()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "x11") == 0 && std::getenv("DISPLAY");
}

// The X connection of this process goes to another display while it lives (the window helpers
// open the display named by DISPLAY); an empty name keeps the inherited one.
class DisplayScope {
public:
    explicit DisplayScope(const std::string& display)
    {
        if (display.empty())
            return;
        const char* old = std::getenv("DISPLAY");
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("DISPLAY", display.c_str(), 1);
        changed = true;
    }
    ~DisplayScope()
    {
        if (!changed)
            return;
        if (saved)
            ::setenv("DISPLAY", saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    DisplayScope(const DisplayScope&) = delete;
    DisplayScope& operator=(const DisplayScope&) = delete;

private:
    std::optional<std::string> saved;
    bool changed = false;
};

// An X server of the test's own (Xvfb on a free display, 1024 x 768), ended by its process id.
class ExtraXServer {
public:
    ExtraXServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes the display number it took once it listens.
        std::string number;
        pollfd entry{fds[0], POLLIN, 0};
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline && ::poll(&entry, 1, 200) >= 0) {
            char c = 0;
            if ((entry.revents & (POLLIN | POLLHUP)) == 0)
                continue;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~ExtraXServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    ExtraXServer(const ExtraXServer&) = delete;
    ExtraXServer& operator=(const ExtraXServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Display() const { return display; }

private:
    pid_t pid = -1;
    std::string display;
};

// One run of the game under the play-through, with the pictures it keeps.
class Player {
public:
    // display: the X display of its window ("" the test's own); environment: more entries.
    Player(const fs::path& run, const std::string& shots, const std::string& display = "",
           const std::vector<std::string>& environment = {})
        : run(run), shots(run / shots), display(display), game(run, Environment(display, environment))
    {
        fs::create_directories(this->shots);
    }

    static std::vector<std::string> Environment(const std::string& display = "", const std::vector<std::string>& more = {})
    {
        std::vector<std::string> entries{"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR", "TARVENNE_AUTOPILOT=1"};
        if (!display.empty())
            entries.push_back("DISPLAY=" + display);
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    }

    ~Player()
    {
        // The game's whole output beside its pictures.
        if (std::FILE* file = std::fopen((shots / "output.txt").c_str(), "wb")) {
            for (const std::string& line : game.Output())
                std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
        // What the game said last, for the reader of a failed run.
        if (::testing::Test::HasFailure()) {
            const std::vector<std::string>& lines = game.Output();
            const std::size_t from = lines.size() > 40 ? lines.size() - 40 : 0;
            for (std::size_t i = from; i < lines.size(); ++i)
                std::printf("game%s: %s\n", display.c_str(), lines[i].c_str());
        }
    }

    GameProcess& Game() { return game; }
    const fs::path& Shots() const { return shots; }

    // The number of lines so far holding text (reads what has arrived first).
    int Count(const std::string& text)
    {
        game.WaitForLine("\x01", std::chrono::milliseconds(20));
        int count = 0;
        for (const std::string& line : game.Output())
            count += line.find(text) != std::string::npos;
        return count;
    }

    // Waits until the n-th line holding text has arrived (n from 1).
    bool WaitForNth(const std::string& text, int n, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            int count = 0;
            for (const std::string& line : game.Output())
                count += line.find(text) != std::string::npos;
            if (count >= n)
                return true;
            if (Clock::now() > deadline)
                return false;
            // Reads on (a text no line holds) for a moment.
            game.WaitForLine("\x01", std::chrono::milliseconds(100));
        }
    }
    bool WaitForScene(const char* name, int n = 1, std::chrono::milliseconds timeout = kSceneTimeout)
    {
        std::string line = "SceneManager: scene loaded; name=";
        line += name;
        return WaitForNth(line, n, timeout);
    }

    // Waits until a line ending in text (in one of texts) arrives after the first `since` lines
    // of output.
    bool WaitForLineSince(const std::string& text, std::size_t since, std::chrono::milliseconds timeout)
    {
        return WaitForLineSince(std::vector<std::string>{text}, since, timeout);
    }
    bool WaitForLineSince(const std::vector<std::string>& texts, std::size_t since, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            const std::vector<std::string>& lines = game.Output();
            for (std::size_t i = since; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                for (const std::string& text : texts)
                    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                        return true;
            }
            if (Clock::now() > deadline || !game.IsRunning())
                return false;
            game.WaitForLine("\x01", std::chrono::milliseconds(100));
        }
    }
    // The game logs a window once it has opened and a frame has drawn it where it takes clicks.
    static std::string WindowShown(const std::string& name) { return "WindowManager: window shown; name=" + name; }
    // Waits until the window named has shown since the player's last click or key press: what a
    // player waits for before the next click (a window already open does not count).
    bool WaitForWindow(const std::string& name, std::chrono::milliseconds timeout = kSceneTimeout)
    {
        return WaitForLineSince(WindowShown(name), inputMark, timeout);
    }
    // Waits until one of the game's two message windows (the notice or the warning) has shown
    // since the player's last click or key press.
    bool WaitForMessage(std::chrono::milliseconds timeout = kSceneTimeout)
    {
        return WaitForLineSince({WindowShown("informMessageWin"), WindowShown("warningMessageWin")}, inputMark, timeout);
    }
    // Waits until the window named has closed (its close animation ended) since the player's last
    // click or key press.
    bool WaitForWindowGone(const std::string& name, std::chrono::milliseconds timeout = kSceneTimeout)
    {
        return WaitForLineSince("WindowManager: window closed; name=" + name, inputMark, timeout);
    }
    // The number of lines of output so far, for WaitForLineSince (reads what has arrived first).
    std::size_t Lines()
    {
        game.WaitForLine("\x01", std::chrono::milliseconds(20));
        return game.Output().size();
    }

    // Reads the window's picture for the probes below; false when the window cannot be read.
    bool Look()
    {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        {
            DisplayScope scope(display);
            if (!CaptureWindowByTitle(kTitle, pixels, width, height) || width <= 0 || height <= 0)
                return false;
        }
        lastPixels = std::move(pixels);
        lastWidth = width;
        lastHeight = height;
        lastLit = 0;
        for (const std::uint32_t p : lastPixels)
            lastLit += ((p >> 16) & 0xFF) > 40 || ((p >> 8) & 0xFF) > 40 || (p & 0xFF) > 40;
        return true;
    }

    // Keeps the window's picture as shots/<name>.png; false when the window cannot be read.
    bool Keep(const std::string& name)
    {
        if (!Look())
            return false;
        std::vector<std::uint8_t> rgba;
        rgba.reserve(lastPixels.size() * 4);
        for (int y = lastHeight - 1; y >= 0; --y) {
            for (int x = 0; x < lastWidth; ++x) {
                const std::uint32_t p = lastPixels[static_cast<std::size_t>(y) * lastWidth + x];
                rgba.insert(rgba.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
            }
        }
        const fs::path path = shots / (name + ".png");
        return WriteRgbaPngFile(path.c_str(), lastWidth, lastHeight, rgba.data());
    }

    // The speed (km/h) the race's speedometer shows on the last picture looked at, read off its
    // orange needle: the dial's hub sits at (913, 648) from the top left, 0 km/h points down to
    // the left (227.5 degrees, counted anticlockwise from the right) and each km/h turns the
    // needle a degree clockwise. Only the needle's inner part is read, inside the dial's orange
    // labels. Empty when no needle shows there.
    std::optional<int> SpeedometerReading() const
    {
        constexpr int kHubX = 913, kHubY = 648, kInner = 14, kOuter = 40;
        double sumX = 0.0, sumY = 0.0;
        int count = 0;
        for (int y = kHubY - kOuter; y <= kHubY + kOuter; ++y) {
            for (int x = kHubX - kOuter; x <= kHubX + kOuter; ++x) {
                const int dx = x - kHubX, dy = y - kHubY;
                const int distance = dx * dx + dy * dy;
                if (x < 0 || y < 0 || x >= lastWidth || y >= lastHeight || distance < kInner * kInner ||
                    distance > kOuter * kOuter)
                    continue;
                const std::uint32_t p = lastPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(lastWidth) +
                                                   static_cast<std::size_t>(x)];
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 140 && (p & 0xFF) < 100)
                    sumX += dx, sumY += dy, ++count;
            }
        }
        if (count < 20)
            return std::nullopt;
        double degrees = std::atan2(-sumY, sumX) * 180.0 / 3.14159265358979;
        if (degrees < -60.0)
            degrees += 360.0;
        return int(std::lround(227.5 - degrees));
    }

    // Looks at the window until its speedometer shows at least kmh.
    bool WaitForSpeed(int kmh, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            Count("\x01");
            if (Look()) {
                const std::optional<int> speed = SpeedometerReading();
                if (speed && *speed >= kmh)
                    return true;
            }
        }
        return false;
    }
    // The share of lit pixels of the last picture kept (a black screen is 0).
    double LitShare() const { return double(lastLit) / (1024.0 * 768.0); }
    // The number of rows of the last picture kept, inside the screen rectangle (x, y from the top
    // left), that hold a run of at least `run` pure white pixels: a message row drawn as a blank
    // white bar in place of its text.
    int WhiteRows(int left, int top, int right, int bottom, int run = 120) const
    {
        int rows = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, lastHeight); ++y) {
            // The capture's rows run from the top of the window down (the PNG writer takes them
            // the other way round, hence the flip in Keep).
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(lastWidth);
            int length = 0, longest = 0;
            for (int x = std::max(left, 0); x < std::min(right, lastWidth); ++x) {
                length = (lastPixels[row + static_cast<std::size_t>(x)] & 0xFFFFFFu) == 0xFFFFFFu ? length + 1 : 0;
                longest = std::max(longest, length);
            }
            rows += longest >= run;
        }
        return rows;
    }

    // Where the last picture kept shows most of a colour inside the screen rectangle (x, y from
    // the top left): the centre of the colour's pixels around the 8 x 8 block holding most of
    // them, so that two patches of it far apart are not averaged into the gap between. Empty when
    // fewer than `least` pixels are of it.
    template <typename IsColour>
    std::optional<Point> Find(int left, int top, int right, int bottom, IsColour isColour, int least = 20) const
    {
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, lastWidth), bottom = std::min(bottom, lastHeight);
        if (right <= left || bottom <= top)
            return std::nullopt;
        auto is = [&](int x, int y) {
            const std::uint32_t p = lastPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(lastWidth) +
                                               static_cast<std::size_t>(x)];
            return isColour(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
        };
        const int columns = (right - left + 7) / 8;
        std::vector<int> blocks(static_cast<std::size_t>(columns * ((bottom - top + 7) / 8)), 0);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                blocks[static_cast<std::size_t>((y - top) / 8 * columns + (x - left) / 8)] += is(x, y);
        const auto most = std::max_element(blocks.begin(), blocks.end());
        if (*most == 0)
            return std::nullopt;
        const int block = int(most - blocks.begin());
        const int cx = left + block % columns * 8 + 4, cy = top + block / columns * 8 + 4;
        long sumX = 0, sumY = 0, count = 0;
        for (int y = std::max(cy - 48, top); y < std::min(cy + 48, bottom); ++y)
            for (int x = std::max(cx - 48, left); x < std::min(cx + 48, right); ++x)
                if (is(x, y))
                    sumX += x, sumY += y, ++count;
        if (count < least)
            return std::nullopt;
        return Point{int(sumX / count), int(sumY / count)};
    }

    // A left click there; button 3 for a right click. Returns once the game has taken the
    // button's release (false when it could not be sent or was not taken).
    bool Click(Point point, int button = 1)
    {
        MarkInput();
        bool sent = false;
        {
            DisplayScope scope(display);
            sent = ClickByTitle(kTitle, point.x, point.y, button);
        }
        return sent && WaitForInputTaken(kButtonReleased);
    }
    bool Drag(Point from, Point to, int steps = 20)
    {
        MarkInput();
        bool sent = false;
        {
            DisplayScope scope(display);
            sent = DragByTitle(kTitle, from.x, from.y, to.x, to.y, steps);
        }
        return sent && WaitForInputTaken(kButtonReleased);
    }
    // A tap of a key; returns once the game has taken its release.
    bool Key(unsigned long keysym)
    {
        MarkInput();
        bool sent = false;
        {
            DisplayScope scope(display);
            sent = SendKeyByTitle(kTitle, keysym);
        }
        return sent && WaitForInputTaken(KeyReleased(keysym));
    }
    // Presses a key and keeps it down (down), or lets it go (returning once the game has taken
    // the release).
    bool Hold(unsigned long keysym, bool down)
    {
        MarkInput();
        bool sent = false;
        {
            DisplayScope scope(display);
            sent = SendKeyStateByTitle(kTitle, keysym, down);
        }
        return sent && (down || WaitForInputTaken(KeyReleased(keysym)));
    }
    // Holds a key down for ms, as a player presses a key the game reads while it is down (the
    // chat key in a race), then lets it go.
    bool HoldKey(unsigned long keysym, int ms = 120)
    {
        const bool pressed = Hold(keysym, true);
        Pause(ms);
        const bool released = Hold(keysym, false);
        return pressed && released;
    }
    // Holds a key down until the game logs a line ending in text, as a player keeps a key down
    // until he sees it take (a key the game reads while it is down may fall between two slow
    // frames), then lets it go; false when the line did not come within the time.
    bool HoldKeyUntil(unsigned long keysym, const std::string& text, std::chrono::milliseconds timeout = kSceneTimeout)
    {
        const bool pressed = Hold(keysym, true);
        const bool seen = pressed && WaitForLineSince(text, inputMark, timeout);
        const bool released = Hold(keysym, false);
        return seen && released;
    }
    // Taps Shift, which nothing in the menus binds, and waits until the game has taken it: its
    // main loop has gone round since the input before, and the frame after that input is drawn
    // (for a picture of what the input did).
    bool WaitForFrame() { return Key(kKeyShift); }
    // Types text (plain ASCII letters and digits), a key a character.
    bool Type(const std::string& text)
    {
        for (const char c : text)
            if (!Key(static_cast<unsigned long>(static_cast<unsigned char>(c))))
                return false;
        return true;
    }
    // Clicks an edit, empties it (a key that skipped the logo may have landed there) and types.
    bool TypeInto(Point edit, const std::string& text)
    {
        if (!Click(edit))
            return false;
        for (int i = 0; i < 16; ++i)
            if (!Key(kKeyBackSpace))
                return false;
        return Type(text);
    }
    bool Close()
    {
        DisplayScope scope(display);
        return CloseWindowByTitle(kTitle);
    }
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Presses Space until the logo gives way: the name window of a first start (log line
    // "LogoScene: no profile yet"), or the garage of a player with a profile.
    bool SkipLogo(bool firstStart)
    {
        for (int attempt = 0; attempt < 60; ++attempt) {
            if (attempt % 5 == 0) {
                DisplayScope scope(display);
                SendKeyByTitle(kTitle, SpaceKeysym());
            }
            const bool passed = firstStart ? WaitForNth("LogoScene: no profile yet", 1, std::chrono::milliseconds(500))
                                           : WaitForScene("newGarage", 1, std::chrono::milliseconds(500));
            if (passed)
                return true;
        }
        return false;
    }

    // Lines the game logged that a player would see as a fault.
    std::string Faults() const
    {
        std::string faults;
        for (const std::string& line : game.Output()) {
            if (line.find("Missing string table entry") != std::string::npos || line.find("Could not find widget") != std::string::npos ||
                line.find("Unhandled action") != std::string::npos || line.find("No such audio spec") != std::string::npos ||
                line.find("failed to load node") != std::string::npos)
                faults += "  " + line + "\n";
        }
        return faults;
    }

private:
    // What the game says once its main loop has handled a button's or a key's release: the
    // input before it has been taken in order, and its effects (an action, a window asked for)
    // are under way.
    static constexpr const char kButtonReleased[] = "Client: mouse button released; ";
    // The game's line for the release of the key of an X keysym: letters by their capitals,
    // digits and space as they are, the other keys the play-throughs press by their numbers; any
    // key's release for another.
    static std::string KeyReleased(unsigned long keysym)
    {
        int key = 0;
        if (keysym >= 'a' && keysym <= 'z')
            key = int(keysym - 'a' + 'A');
        else if ((keysym >= '0' && keysym <= '9') || keysym == ' ')
            key = int(keysym);
        else if (keysym >= kKeyLeft && keysym <= kKeyLeft + 3)
            key = kVkLeft + int(keysym - kKeyLeft);   // left, up, right, down
        else if (keysym == kKeyReturn)
            key = kVkReturn;
        else if (keysym == kKeyEscape)
            key = kVkEscape;
        else if (keysym == kKeyBackSpace)
            key = kVkBack;
        else if (keysym == kKeyF11)
            key = kVkF11;
        return key ? "Client: key released; key=" + std::to_string(key) : std::string(kAnyKeyReleased);
    }
    static constexpr const char kAnyKeyReleased[] = "Client: key released; ";
    // Waits until the line has come since the input was sent: the game's word that it has taken
    // the input.
    bool WaitForInputTaken(const std::string& text, std::chrono::milliseconds timeout = kSceneTimeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            const std::vector<std::string>& lines = game.Output();
            // A line named whole, or one beginning as the text ending in a space says.
            const bool prefix = !text.empty() && text.back() == ' ';
            for (std::size_t i = inputMark; i < lines.size(); ++i)
                if (prefix ? lines[i].compare(0, text.size(), text) == 0 : lines[i] == text)
                    return true;
            if (Clock::now() > deadline || !game.IsRunning())
                return false;
            game.WaitForLine("\x01", std::chrono::milliseconds(50));
        }
    }

    // What the game said before the input about to be sent (windows shown before it are old).
    void MarkInput() { inputMark = Lines(); }

    fs::path run;
    fs::path shots;
    std::string display;
    GameProcess game;
    std::size_t lastLit = 0;
    std::vector<std::uint32_t> lastPixels;
    int lastWidth = 0;
    int lastHeight = 0;
    std::size_t inputMark = 0;
};

}  // namespace playthrough
