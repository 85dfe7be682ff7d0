// Under Xvfb, keeps SDL's video started for the whole test program: the suites start and stop
// it around themselves, and reconnecting SDL's X11 video within one process fails now and then.

#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class XVideoEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::strcmp(driver, "x11") == 0)
            started = StartVideo();
    }
    void TearDown() override
    {
        if (started)
            StopVideo();
        started = false;
    }

private:
    bool started = false;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new XVideoEnvironment);

}  // namespace
