// The race's head-up windows as the game's built UI data places them: the pop-ups that come and
// go while racing (the gaps to the cars around, the final lap, the corner sign) keep clear of the
// boxes that stay on the screen (lap, clock, best laps, positions, the mirror's strip), so that
// neither hides the other and two translucent boxes never run into one.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

struct Box {
    float x, y, width, height;
};

// The distance between two boxes (negative: they overlap by that much in the narrower sense).
float Clearance(const Box& a, const Box& b)
{
    const float dx = std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width);
    const float dy = std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height);
    return std::max(dx, dy);
}

// The windows of a scene's definition (of any window class) by id, their bounds as given (the
// race's head-up windows are the scene's own, on the whole screen).
void CollectWindows(const DataNode* node, std::map<std::string, Box>& windows)
{
    for (const DataNode* window = node->FirstChild(); window; window = window->Next()) {
        const DataNode* bounds = window->FindChild("bounds");
        if (bounds && window->FindChild("id")) {
            windows[window->GetString("id", "")] = {bounds->GetFloat("x", 0), bounds->GetFloat("y", 0),
                                                    bounds->GetFloat("width", 0), bounds->GetFloat("height", 0)};
        }
    }
}

std::map<std::string, Box> RacingWindows(const DataNode* node)
{
    std::map<std::string, Box> windows;
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::string_view(child->Name()) == "scene" && std::string_view(child->GetString("id", "")) == "racing") {
            CollectWindows(child, windows);
            return windows;
        }
        if (windows = RacingWindows(child); !windows.empty())
            return windows;
    }
    return windows;
}

TEST(RaceHudLayoutTest, ThePopUpsKeepClearOfTheBoxesThatStay)
{
    DataNode* root = CreateDataRoot(GameRunPath("/Resource/Data"));
    ASSERT_NE(root, nullptr);
    const DataNode* ui = root->FindChild("ui");
    ASSERT_NE(ui, nullptr);
    const std::map<std::string, Box> windows = RacingWindows(ui);
    DestroyDataRoot();
    constexpr float kGap = 4.0f;   // units of the 1024 x 768 screen between two boxes
    const char* const popUps[] = {"leaderTimeWin", "followerTimeWin", "finalLapWin", "dirSignWin"};
    const char* const staying[] = {"lapWin", "raceClockWin", "bestLapTimeWin", "rankWin", "driftPointWin", "zeroToHundredWin",
                                   "miniMapWin", "gaugePanelWin"};
    std::string crowded;
    for (const char* popUp : popUps) {
        ASSERT_TRUE(windows.count(popUp)) << popUp;
        for (const char* box : staying) {
            ASSERT_TRUE(windows.count(box)) << box;
            const float clearance = Clearance(windows.at(popUp), windows.at(box));
            if (clearance < kGap)
                crowded += std::string("  ") + popUp + " and " + box + ": " + std::to_string(clearance) + "\n";
        }
    }
    EXPECT_EQ(crowded, "");
}

}  // namespace
