// The binding names the player options report (the bindings' short texts), over the game's
// default input configuration and a small fixture for the edges.

#include "app/PlayerBindings.h"
#include "core/DataNode.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const DataNode* config, const char* device)
{
    char names[kPlayerOptionBindings][kBindingNameSize];
    DescribeDeviceBindings(config, device, names);
    return std::vector<std::string>(std::begin(names), std::end(names));
}

TEST(PlayerBindingsTest, TheDefaultsNameSteeringPedalsAndTheFirstThreeButtonsOfEachDevice)
{
    DataNode config("racingConfig");
    ASSERT_TRUE(config.LoadFile(TestSourcePath("/../../Asset/Data/racingConfig.g")));
    EXPECT_EQ(Names(&config, "keyboard"),
              (std::vector<std::string>{"left", "right", "up", "down", "a", "z", "space"}));
    // An axis steers both ways and carries its sign; the wheel has no hand brake button.
    EXPECT_EQ(Names(&config, "wheel"),
              (std::vector<std::string>{"x-", "x-", "y-", "rz-", "button4", "button5", "none"}));
    EXPECT_EQ(Names(&config, "gamepad"),
              (std::vector<std::string>{"x-", "x-", "rz+", "z+", "button5", "button4", "button0"}));
    EXPECT_EQ(Names(&config, "unknown"), std::vector<std::string>(kPlayerOptionBindings, "none"));
}

TEST(PlayerBindingsTest, NamesAreCutToNineCharactersAndMissingPartsReadNone)
{
    DataNode config("racingConfig");
    ASSERT_TRUE(config.ParseText("steer\n    wheel\n        axis slider0123456\n"
                                 "shiftUp\n    wheel\n        button button12345678\n"
                                 "top\n    wheel\n        button button1\n"));
    EXPECT_EQ(Names(&config, "wheel"),
              (std::vector<std::string>{"slider012", "slider012", "none", "none", "button123", "none", "none"}));
    EXPECT_EQ(Names(nullptr, "wheel"), std::vector<std::string>(kPlayerOptionBindings));
}

}  // namespace
