// The profile tool as a process: a new profile written with the run directory's data, printed
// back unscrambled; a name the game would refuse is refused.

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the tool with arguments; its standard output and exit status.
std::string RunTool(const std::string& arguments, int& status)
{
    const std::string command = std::string(ProfileToolPath()) + " --resources " + GameRunPath("/Resource ") + arguments + " 2>/dev/null";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

TEST(ProfileToolTest, WritesANewProfileAndShowsItUnscrambled)
{
    std::filesystem::remove_all("toolsave");
    int status = -1;
    RunTool("new Racer toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    const std::string text = RunTool("show toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(text.find("name Racer"), std::string::npos) << text;
    EXPECT_NE(text.find("license tutorial"), std::string::npos) << text;
    EXPECT_NE(text.find("concentration 12"), std::string::npos) << text;   // driver1's

    RunTool("new R2D2 toolsave/other.g", status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(std::filesystem::exists("toolsave/other.g"));
    RunTool("show toolsave/missing.g", status);
    EXPECT_EQ(status, 1);
    RunTool("", status);
    EXPECT_EQ(status, 2);
    std::filesystem::remove_all("toolsave");
}

TEST(ProfileToolTest, GivesACarThatBecomesTheSelectedOne)
{
    std::filesystem::remove_all("toolsave");
    int status = -1;
    RunTool("new Racer toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    RunTool("give-car car.sample toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    RunTool("give-car car.sampleGrip toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    const std::string text = RunTool("show toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    // The first car given is the one selected; each takes the next item id.
    EXPECT_NE(text.find("cars ( count 2, car ( carId 101, itemId 2"), std::string::npos) << text;
    EXPECT_NE(text.find("car ( carId 103, itemId 3"), std::string::npos) << text;
    EXPECT_NE(text.find("currentCar 2"), std::string::npos) << text;
    // A car the catalogue lacks, or a profile that is not there, changes nothing.
    const std::string before = RunTool("show toolsave/player.g", status);
    RunTool("give-car car.nothing toolsave/player.g", status);
    EXPECT_EQ(status, 1);
    RunTool("give-car car.sample toolsave/missing.g", status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(std::filesystem::exists("toolsave/missing.g"));
    EXPECT_EQ(RunTool("show toolsave/player.g", status), before);
    std::filesystem::remove_all("toolsave");
}

TEST(ProfileToolTest, GivesMoneyAndRefusesWhatIsNoAmount)
{
    std::filesystem::remove_all("toolsave");
    int status = -1;
    RunTool("new Racer toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    RunTool("give-money 9000 toolsave/player.g", status);
    ASSERT_EQ(status, 0);
    // A new player's 1,000 and the 9,000 given.
    EXPECT_NE(RunTool("show toolsave/player.g", status).find("money 10000"), std::string::npos);
    const std::string before = RunTool("show toolsave/player.g", status);
    for (const char* amount : {"-5", "12x", "", "99999999999", "2147483647"}) {
        RunTool(std::string("give-money '") + amount + "' toolsave/player.g", status);
        EXPECT_EQ(status, 1) << amount;
    }
    RunTool("give-money 5 toolsave/missing.g", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(RunTool("show toolsave/player.g", status), before);
    std::filesystem::remove_all("toolsave");
}

}  // namespace
