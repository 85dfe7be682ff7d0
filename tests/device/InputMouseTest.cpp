/*
 * Covers two separate things. The InputMouseTest cases push SDL mouse events, run a frame and read
 * movement and buttons from the polled mouse device. The InputEventTest cases need no running
 * input system: they build an InputEvent from a window message, its key state and packed position,
 * and a MouseViewMapping that leads from the window into the virtual screen. The two number their
 * buttons differently, so an index from one must not be used with the other.
 */
#include "device/InputDevice.h"
#include "device/InputEvent.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets only the relative movement; the absolute position stays zero, because the device works from
// the steps.
void PushMotion(int dx, int dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
}

// Takes SDL's button numbers, not the device's indexes.
void PushButton(Uint8 button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

void PushWheel(int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

// The queue is emptied before the poll, so events must have been noticed when they were pushed.
void Frame()
{
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PollInputDevices();
}

// Starts the input system anew for each test, with the mouse as device 1. The pointer is used only
// until StopInput.
class InputMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartInput());
        mouse = GetInputDevice(1);
        ASSERT_NE(mouse, nullptr);
        ASSERT_EQ(mouse->Kind(), kDeviceKindMouse);
    }

    void TearDown() override
    {
        StopInput();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    Device* mouse = nullptr;
};

TEST_F(InputMouseTest, AxesAreMovementSinceThePreviousPoll)
{
    // Movements between two polls add up: 5 + 7 = 12 across and -3 + 1 = -2 down. One wheel notch
    // counts as 120.
    PushMotion(5, -3);
    PushMotion(7, 1);
    PushWheel(1);
    Frame();
    EXPECT_EQ(mouse->GetAxis(0), 12);
    EXPECT_EQ(mouse->GetAxis(1), -2);
    EXPECT_EQ(mouse->GetAxis(2), 120);
    // Axis numbers outside 0 to 2 read as 0.
    EXPECT_EQ(mouse->GetAxis(3), 0);
    EXPECT_EQ(mouse->GetAxis(-1), 0);
    // Clears this one axis and leaves the others for the rest of the frame.
    mouse->ResetAxis(0);
    EXPECT_EQ(mouse->GetAxis(0), 0);
    EXPECT_EQ(mouse->GetAxis(1), -2);
    // A poll without new movement sets the axes back to 0; they hold steps, not a position.
    Frame();
    EXPECT_EQ(mouse->GetAxis(1), 0);
    EXPECT_EQ(mouse->GetAxis(2), 0);
}

TEST_F(InputMouseTest, ButtonCountsAsPressedForTheFrameItWentDown)
{
    struct Case {
        Uint8 sdlButton;
        int key;
    };
    // The device puts right before middle (102 and 103), while SDL numbers middle before right, so
    // the index is not simply SDL's number plus 100.
    const Case cases[] = {{SDL_BUTTON_LEFT, 101}, {SDL_BUTTON_RIGHT, 102}, {SDL_BUTTON_MIDDLE, 103}, {SDL_BUTTON_X1, 104}};
    for (const Case& c : cases) {
        PushButton(c.sdlButton, true);
        Frame();
        EXPECT_TRUE(mouse->IsButtonDown(c.key)) << c.key;
        EXPECT_FALSE(mouse->IsButtonUp(c.key));
        // The answer holds for the whole frame, whatever keep says.
        EXPECT_TRUE(mouse->WasButtonPressed(c.key, false)) << c.key;
        EXPECT_TRUE(mouse->WasButtonPressed(c.key, false)) << c.key;
        // A second poll ends the press although the button is still held. Unlike a key press, it
        // does not wait to be asked for.
        Frame();
        EXPECT_TRUE(mouse->IsButtonDown(c.key));
        EXPECT_FALSE(mouse->WasButtonPressed(c.key, false));
        PushButton(c.sdlButton, false);
        Frame();
        EXPECT_FALSE(mouse->IsButtonDown(c.key));
        EXPECT_TRUE(mouse->IsButtonUp(c.key));
    }
    // One past the last of the four buttons.
    EXPECT_FALSE(mouse->IsButtonDown(105));
    EXPECT_FALSE(mouse->IsComboDown(KeyCombo::Parse("button0")));
    EXPECT_FALSE(mouse->WasComboPressed(KeyCombo::Parse("button0"), false));
}

TEST_F(InputMouseTest, ButtonHeldThroughActivationIsNotANewPress)
{
    // The button goes down and the mouse moves while the devices are released. Afterwards the
    // button is seen as held, but there is no press, and the movement of 40 is dropped so that the
    // view does not jump.
    ReleaseInputDevices();
    PushButton(SDL_BUTTON_LEFT, true);
    PushMotion(40, 40);
    Frame();
    AcquireInputDevices();
    Frame();
    EXPECT_TRUE(mouse->IsButtonDown(101));
    EXPECT_FALSE(mouse->WasButtonPressed(101, false));
    EXPECT_EQ(mouse->GetAxis(0), 0);
}

TEST_F(InputMouseTest, ListsItsButtonsAndAxes)
{
    ASSERT_EQ(mouse->Buttons().size(), 4u);
    // Positions in the list start at 0, but button indexes start at 101.
    EXPECT_EQ(mouse->Buttons()[0].index, 101);
    EXPECT_EQ(mouse->Buttons()[3].index, 104);
    ASSERT_EQ(mouse->Axes().size(), 3u);
    EXPECT_EQ(mouse->Axes()[2].index, 2);
}

// Packs a position as Windows does for mouse messages: x in the low 16 bits, y in the high ones.
// The casts to 16 bits keep a negative x from spilling into y; -10 is stored as 0xFFF6 and has to
// be read back as signed.
std::intptr_t Position(int x, int y)
{
    return std::intptr_t((std::uint32_t(std::uint16_t(y)) << 16) | std::uint16_t(x));
}

// A 1024 x 768 window showing an 800 x 600 virtual screen over its whole client area.
MouseViewMapping WindowMapping()
{
    MouseViewMapping mapping;
    mapping.viewportLeft = 0;
    mapping.viewportBottom = 0;
    mapping.viewportRight = 1024;
    mapping.viewportTop = 768;
    mapping.screenLeft = 0;
    mapping.screenBottom = 0;
    mapping.screenRight = 800;
    mapping.screenTop = 600;
    // Window rows count down from the top while the viewport counts up from the bottom, so the
    // client height is needed to turn y over: row 0 becomes 768.
    mapping.clientBottom = 768;
    return mapping;
}

TEST(InputEventTest, MessagesGiveTypeClickCountAndButton)
{
    struct Case {
        unsigned message;
        int type;
        int clickCount;
        int button;
    };
    // Events number their buttons left 0, middle 1, right 2, and use -1 where no button is
    // involved. A double click arrives as a button going down with a click count of 2, so code
    // that handles only presses still sees it.
    const Case cases[] = {
        {kWmMouseMove, InputEvent::kMove, 0, -1},
        {kWmLButtonDown, InputEvent::kButtonDown, 1, 0},
        {kWmLButtonUp, InputEvent::kButtonUp, 1, 0},
        {kWmLButtonDblClk, InputEvent::kButtonDown, 2, 0},
        {kWmRButtonDown, InputEvent::kButtonDown, 1, 2},
        {kWmRButtonUp, InputEvent::kButtonUp, 1, 2},
        {kWmRButtonDblClk, InputEvent::kButtonDown, 2, 2},
        {kWmMButtonDown, InputEvent::kButtonDown, 1, 1},
        {kWmMButtonUp, InputEvent::kButtonUp, 1, 1},
        {kWmMButtonDblClk, InputEvent::kButtonDown, 2, 1},
        {kWmMouseWheel, InputEvent::kWheel, 0, -1},
        {kWmMouseLeave, InputEvent::kOther, 0, -1},
        {kWmNcMouseLeave, InputEvent::kOther, 0, -1},
        {0x0100, InputEvent::kOther, 0, -1},
    };
    for (const Case& c : cases) {
        // Without a mapping and with zero parameters, the message alone decides these three
        // fields.
        const InputEvent event = InputEvent::FromMouseMessage(nullptr, c.message, 0, 0);
        EXPECT_EQ(event.type, c.type) << c.message;
        EXPECT_EQ(event.clickCount, c.clickCount) << c.message;
        EXPECT_EQ(event.button, c.button) << c.message;
    }
}

TEST(InputEventTest, WheelIsInNotchesAndFlagsComeFromTheKeyState)
{
    // The wheel travels in the high 16 bits as a signed number, 120 to a notch: 120 gives 1 and
    // -240 gives -2. A move message with the same bits must report no wheel.
    const std::uintptr_t up = std::uintptr_t(120) << 16;
    const std::uintptr_t down = std::uintptr_t(std::uint16_t(-240)) << 16;
    EXPECT_FLOAT_EQ(InputEvent::FromMouseMessage(nullptr, kWmMouseWheel, up, 0).wheel, 1.0f);
    EXPECT_FLOAT_EQ(InputEvent::FromMouseMessage(nullptr, kWmMouseWheel, down, 0).wheel, -2.0f);
    EXPECT_FLOAT_EQ(InputEvent::FromMouseMessage(nullptr, kWmMouseMove, up, 0).wheel, 0.0f);

    // The additional bit 0x4 must not show up as a middle or right button.
    const InputEvent event = InputEvent::FromMouseMessage(
        nullptr, kWmMouseMove, InputEvent::kMkLButton | InputEvent::kMkControl | 0x4, 0);
    EXPECT_EQ(event.leftDown, 1);
    EXPECT_EQ(event.middleDown, 0);
    EXPECT_EQ(event.rightDown, 0);
    EXPECT_EQ(event.controlDown, 1);
    const InputEvent other = InputEvent::FromMouseMessage(
        nullptr, kWmMouseMove, InputEvent::kMkMButton | InputEvent::kMkRButton, 0);
    EXPECT_EQ(other.leftDown, 0);
    EXPECT_EQ(other.middleDown, 1);
    EXPECT_EQ(other.rightDown, 1);
}

TEST(InputEventTest, PositionMapsIntoTheVirtualScreenWithYUp)
{
    const MouseViewMapping mapping = WindowMapping();
    // x is 512 * 800 / 1024 = 400. y is first turned over, 768 - 384 = 384, and then scaled, 384 *
    // 600 / 768 = 300.
    InputEvent centre = InputEvent::FromMouseMessage(&mapping, kWmMouseMove, 0, Position(512, 384));
    EXPECT_FLOAT_EQ(centre.x, 400.0f);
    EXPECT_FLOAT_EQ(centre.y, 300.0f);
    const InputEvent corner = InputEvent::FromMouseMessage(&mapping, kWmLButtonDown, 0, Position(0, 0));
    EXPECT_FLOAT_EQ(corner.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.y, 600.0f);  // the window's top row is the screen's top
    // dx and dy are measured from the centre of the virtual screen, (400, 300), so the top left
    // corner gives 0 - 400 and 600 - 300.
    EXPECT_FLOAT_EQ(corner.dx, -400.0f);
    EXPECT_FLOAT_EQ(corner.dy, 300.0f);
    // Positions outside the window are not clamped: row 800 becomes 768 - 800 = -32, which scales
    // to -25.
    const InputEvent outside = InputEvent::FromMouseMessage(&mapping, kWmMouseMove, 0, Position(-10, 800));
    EXPECT_LT(outside.x, 0.0f);
    EXPECT_LT(outside.y, 0.0f);

    // Translate subtracts, giving the position relative to a new origin: 400 - 100 and 300 - 50.
    centre.Translate(100.0f, 50.0f);
    EXPECT_FLOAT_EQ(centre.x, 300.0f);
    EXPECT_FLOAT_EQ(centre.y, 250.0f);
}

TEST(InputEventTest, LetterboxedViewportAndWheelInScreenCoordinates)
{
    // A 1024 x 768 window drawing 4:3 content in a 960 x 720 viewport at (32, 24).
    MouseViewMapping mapping = WindowMapping();
    // The viewport's offset is taken off before scaling: (512 - 32) * 800 / 960 = 400, and (768 -
    // 384 - 24) * 600 / 720 = 300.
    mapping.viewportLeft = 32;
    mapping.viewportRight = 992;
    mapping.viewportBottom = 24;
    mapping.viewportTop = 744;
    // The client area's place on the desktop. It matters only for wheel messages, which carry
    // desktop coordinates: 612 - 100 = 512 and 434 - 50 = 384, the same point as the move, which
    // must ignore it.
    mapping.clientOriginX = 100;
    mapping.clientOriginY = 50;
    const InputEvent move = InputEvent::FromMouseMessage(&mapping, kWmMouseMove, 0, Position(512, 384));
    EXPECT_FLOAT_EQ(move.x, 400.0f);
    EXPECT_FLOAT_EQ(move.y, 300.0f);
    const InputEvent wheel = InputEvent::FromMouseMessage(&mapping, kWmMouseWheel, std::uintptr_t(120) << 16,
                                                          Position(612, 434));
    EXPECT_FLOAT_EQ(wheel.x, 400.0f);
    EXPECT_FLOAT_EQ(wheel.y, 300.0f);
    EXPECT_FLOAT_EQ(wheel.dx, 0.0f);
}

TEST(InputEventTest, WithoutSceneOrViewportThePositionStaysZero)
{
    const InputEvent noScene = InputEvent::FromMouseMessage(nullptr, kWmMouseMove, 0, Position(512, 384));
    EXPECT_EQ(noScene.x, 0.0f);
    EXPECT_EQ(noScene.y, 0.0f);
    MouseViewMapping empty = WindowMapping();
    // A viewport without width would mean dividing by zero, and the result could spread as NaN or
    // infinity. The position stays 0 instead, while the type is still filled in.
    empty.viewportRight = empty.viewportLeft;
    const InputEvent minimised = InputEvent::FromMouseMessage(&empty, kWmMouseMove, 0, Position(5, 5));
    EXPECT_FALSE(std::isnan(minimised.x));
    EXPECT_EQ(minimised.x, 0.0f);
    EXPECT_EQ(minimised.type, InputEvent::kMove);
}

}  // namespace
