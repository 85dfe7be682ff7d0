// A player drives the sample car on the flat road for 10 s of race time: real X key presses sent
// with xdotool and a virtual SDL joystick, through the game's default controls and a
// LocalController. Runs under Xvfb as its own CTest entry (car_drive_xvfb); elsewhere it skips.

#include "CarTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/Car.h"
#include "car/CarController.h"
#include "game/DrivingControls.h"
#include "tools/carsupport/FlatRoad.h"
#include "car/LocalController.h"
#include "tools/carsupport/RoadCar.h"
#include "car/TrackRoute.h"
#include "core/ConfigValue.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"
#include "world/Entity.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 2000;  // 10 s of 5 ms steps

class LocalControllerXvfbTest : public CarDataTest {
protected:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver == nullptr || std::strcmp(driver, "x11") != 0 || std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X server (the car_drive_xvfb test)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        window = SDL_CreateWindow("drive", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 6, 16, 1);
        ASSERT_GE(index, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr);
        ASSERT_TRUE(StartInput());
        keyboard = GetInputDevice(0);
        ASSERT_TRUE(PumpUntil([this] { return SDL_GetKeyboardFocus() == window; })) << "the window never got focus";

        fs::remove_all("Resource");
        fs::remove(kInputBindingsFile);
        fs::create_directories("Resource/Data");
        fs::copy_file(GameSourcePath("/Asset/Data/racingConfig.g"), "Resource/Data/racingConfig.g");
        DeclareConfigString("axisControl", "unknown")->SetString("unknown");
        ASSERT_TRUE(LoadInputConfig());

        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        ASSERT_NE(BuildFlatRoad(*env), nullptr);
        car.SetParams(SampleParams());
        Entity* entity = env->CreateEntity(kEntityDynamic);
        AddBodyBox(*entity, *car.GetParams());
        car.AttachToEntity(entity);
        car.PlaceAt(env, kPlaceExact, Vector3{}, Quaternion::Identity(), Vector3{}, Vector3{});
        car.GetSimulator()->SetAutoTransmission(false);  // the player shifts
        controller.SetCar(&car);
        controller.SetControlMode(kControlRacing);
    }

    void TearDown() override
    {
        if (!window)
            return;
        std::system("xdotool keyup Up keyup Right keyup Left >/dev/null 2>&1");
        ShutdownInput();
        car.DetachFromEntity();
        if (env)
            SceneEnv::Destroy(env);
        StopInput();
        SDL_JoystickClose(stick);
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            SDL_JoystickDetachVirtual(i);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
        ClearConfigValues();
        fs::remove_all("Resource");
        fs::remove(kInputBindingsFile);
    }

    // Pumps the window's events and polls the devices until done says so; false after 10 s, a
    // bound for a stuck X server, not a measure of speed.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < 10000) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            PollInputDevices();
            if (done())
                return true;
            SDL_Delay(2);
        }
        return false;
    }

    // Sends keys with xdotool and waits until the keyboard shows them.
    void Send(const char* command, const std::function<bool()>& arrived)
    {
        ASSERT_EQ(std::system((std::string("xdotool ") + command).c_str()), 0) << command;
        ASSERT_TRUE(PumpUntil(arrived)) << command;
    }

    // One frame of 5 ms as the race scene runs it.
    void Frame()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        PollInputDevices();
        PollInput();
        CarController* controllers[] = {&controller};
        RunRaceFrame(*env, controllers, 1, kDefaultStepMs, nullptr);
    }

    SDL_Window* window = nullptr;
    SDL_Joystick* stick = nullptr;
    Device* keyboard = nullptr;
    SceneEnv* env = nullptr;
    Car car;
    LocalController controller;
};

// The car's heading turn from one orientation to another, in radians: positive to the left
// (anticlockwise seen from above), negative to the right.
float TurnBetween(const Quaternion& from, const Quaternion& to)
{
    const Vector3 a = from.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 b = to.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

TEST_F(LocalControllerXvfbTest, KeysAndAJoystickDriveTheCarForTenSeconds)
{
    const int up = KeyIndexFromName("up");
    const int right = KeyIndexFromName("right");
    const int left = KeyIndexFromName("left");
    const int shift = KeyIndexFromName("a");
    float speedAt2s = 0.0f;
    float mostRight = 0.0f;
    float mostLeft = 0.0f;
    int gearAt3s = 0;
    Quaternion heading[4];   // at 5 s, after a second of Right, after a second of Left, at 8 s
    for (int step = 0; step < kSteps; ++step) {
        switch (step) {
        case 0:
            Send("keydown Up", [&] { return keyboard->IsButtonDown(up); });
            break;
        case 400:
            speedAt2s = car.GetSimulator()->GetLinearVelocity().Length();
            Send("key a", [&] { return keyboard->WasButtonPressed(shift, true); });
            break;
        case 600:
            gearAt3s = car.GetSimulator()->GetGear();
            Send("key a", [&] { return keyboard->WasButtonPressed(shift, true); });
            break;
        case 1000:
            heading[0] = car.GetLatestState().orientation;
            Send("keydown Right", [&] { return keyboard->IsButtonDown(right); });
            break;
        case 1200:
            heading[1] = car.GetLatestState().orientation;
            Send("keyup Right keydown Left", [&] { return keyboard->IsButtonDown(left) && keyboard->IsButtonUp(right); });
            break;
        case 1400:
            heading[2] = car.GetLatestState().orientation;
            Send("keyup Left", [&] { return keyboard->IsButtonUp(left); });
            break;
        case 1600:
            heading[3] = car.GetLatestState().orientation;
            SDL_JoystickSetVirtualAxis(stick, 0, 32767);   // the stick pushed right
            break;
        default:
            break;
        }
        Frame();
        const float steering = car.GetSimulator()->GetSteering();
        if (step >= 1000 && step < 1600) {
            mostRight = std::min(mostRight, steering);
            mostLeft = std::max(mostLeft, steering);
        }
    }
    ClientSimulator& simulator = *car.GetSimulator();
    const float speed = simulator.GetLinearVelocity().Length();
    const float byRight = TurnBetween(heading[0], heading[1]);
    const float byLeft = TurnBetween(heading[1], heading[2]);
    const float byStick = TurnBetween(heading[3], car.GetLatestState().orientation);
    std::printf("drive: %.2f m/s at 2 s, %.2f m/s at 10 s, gear %d, steering %+.3f .. %+.3f rad by keys, %+.3f by "
                "stick; heading %+.3f rad by Right, %+.3f by Left, %+.3f by the stick\n",
                speedAt2s, speed, simulator.GetGear(), mostRight, mostLeft, simulator.GetSteering(), byRight, byLeft,
                byStick);
    EXPECT_GT(speedAt2s, 1.0f);
    EXPECT_GT(speed, speedAt2s + 5.0f);
    EXPECT_EQ(gearAt3s, 2);
    EXPECT_EQ(simulator.GetGear(), 3);
    // Steering counts positive to the left: Right drives the axis down, Left up.
    EXPECT_LT(mostRight, -0.05f);
    EXPECT_GT(mostLeft, 0.05f);
    // And the car goes where the key says.
    EXPECT_LT(byRight, -0.05f);
    EXPECT_GT(byLeft, 0.05f);
    EXPECT_EQ(GetActiveRacingAxisBinding(kAxisSteer)->device->Kind(), kDeviceKindJoystick);
    EXPECT_STREQ(GetConfigValue("axisControl")->GetString(), "joystick");
    EXPECT_LT(GetRacingAxisValue(kAxisSteer), -0.9f);
    EXPECT_LT(simulator.GetSteering(), -0.05f);
    EXPECT_LT(byStick, -0.05f);
}

}  // namespace
