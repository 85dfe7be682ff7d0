#pragma once
// InputBackend: the keyboard, the mouse and the game controllers, read from SDL's event stream.
//
// The backend watches every SDL event as it is queued, whoever drains the queue afterwards, and
// keeps what the game's devices need in the game's own terms:
//   - keyboard: a buffer of key changes by DirectInput-style scan code (0x01 escape ... 0xD3
//     delete; SDL scancodes are translated here and nowhere else), plus the keys held now;
//   - mouse: the movement and wheel summed since the last read, and the four buttons held now;
//   - controllers: per opened controller, a buffer of control changes (axes scaled to
//     -10000 .. 10000, hats as point-of-view values in hundredths of a degree or -1 when centred,
//     buttons 0x80 or 0), plus the state of every control now.
// Key repeats are dropped: only changes reach the buffers. State is built from the events
// themselves, because events pushed by the program or by tests never reach SDL's polled state.
//
// Use: InputBackend::Start once (after which the video layer, or anyone, drains SDL's queue as
// usual); each frame Update, then the Read* calls of every device. Controllers are opened with
// OpenController and must be destroyed before the backend. Main thread only, except that events
// may be queued from any thread.

#include <cstdint>
#include <memory>
#include <string>

class HapticSink;

// One change of a keyboard key.
struct InputKeyEvent {
    std::uint8_t scanCode;  // DirectInput-style scan code
    bool down;              // true pressed, false released
};

// The mouse as one read sees it.
struct InputMouseState {
    std::int32_t x;            // horizontal movement since the previous read, pixels
    std::int32_t y;            // vertical movement since the previous read, pixels, down positive
    std::int32_t wheel;        // wheel movement since the previous read, 120 per notch, away positive
    std::uint8_t buttons[4];   // 0x80 held, 0 up: left, right, middle, fourth
};

enum class InputControlType : std::uint8_t { Axis, Hat, Button };

// One change of a controller's control.
struct InputControlEvent {
    InputControlType type;
    std::uint8_t index;   // axis 0..7, hat 0..3, button 0..127
    std::int32_t value;   // axis -10000..10000; hat 0..35999 or -1; button 0x80 or 0
};

// Every control of a controller at one moment, in the units of InputControlEvent.
struct InputControllerState {
    static constexpr int kMaxAxes = 8;
    static constexpr int kMaxHats = 4;
    static constexpr int kMaxButtons = 128;

    std::int32_t axes[kMaxAxes];
    std::int32_t hats[kMaxHats];
    std::uint8_t buttons[kMaxButtons];
};

// What SDL says a controller is.
enum class InputControllerType { Joystick, Gamepad, Wheel };

class InputController;

class InputBackend {
public:
    // Key changes kept between two reads of one device; the oldest go first when it overflows.
    static constexpr int kMaxBufferedEvents = 1024;
    // The sum one wheel notch adds to InputMouseState::wheel.
    static constexpr int kWheelDelta = 120;

    // Starts SDL's event, joystick and haptic subsystems and begins watching events. Returns null
    // and logs one line when SDL cannot start them. One backend at a time.
    static std::unique_ptr<InputBackend> Start();
    ~InputBackend();

    InputBackend(const InputBackend&) = delete;
    InputBackend& operator=(const InputBackend&) = delete;

    // Lets SDL read the controllers, which queues their changes; once per frame before the reads.
    void Update();

    // Moves up to capacity buffered key changes, oldest first, into events; returns how many.
    // overflowed is set when changes were lost since the last read (the held keys stay right).
    int ReadKeyEvents(InputKeyEvent* events, int capacity, bool* overflowed);
    // Copies the keys held now, 0x80 or 0 per scan code.
    void GetHeldKeys(std::uint8_t held[256]);
    // Drops every buffered key change.
    void FlushKeyEvents();

    // Reads the movement summed since the last read (and restarts the sums) and the buttons held.
    void ReadMouse(InputMouseState* state);

    // Controllers attached now, in SDL's order.
    int GetControllerCount() const;
    // Opens the controller at index; null (and one log line) when SDL refuses.
    std::unique_ptr<InputController> OpenController(int index);

    // The scan code of an SDL scancode number, 0 for a key the game does not know.
    static std::uint8_t ScanCodeFromSdlScancode(int sdlScancode);

    struct Shared;

private:
    InputBackend();

    std::shared_ptr<Shared> shared;   // what the event watch writes; shared with the controllers
};

// One opened game controller.
class InputController {
public:
    ~InputController();

    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;

    const std::string& Name() const { return name; }   // UTF-8, as the device reports it
    InputControllerType Type() const { return type; }
    int AxisCount() const { return axisCount; }         // at most InputControllerState::kMaxAxes
    int HatCount() const { return hatCount; }           // at most kMaxHats
    int ButtonCount() const { return buttonCount; }     // at most kMaxButtons

    // Moves up to capacity buffered changes, oldest first, into events; returns how many, or -1
    // when the controller has been detached.
    int ReadEvents(InputControlEvent* events, int capacity, bool* overflowed);
    // The state of every control now; false when the controller has been detached.
    bool ReadState(InputControllerState* state);
    // Drops every buffered change.
    void Flush();
    // The controller's force-feedback device, null when it has none.
    std::unique_ptr<HapticSink> OpenHaptic();

    struct Record;

private:
    friend class InputBackend;
    InputController() = default;

    std::shared_ptr<InputBackend::Shared> shared;
    std::shared_ptr<Record> record;       // buffers and state, written by the event watch
    void* joystick = nullptr;             // the SDL joystick
    std::string name;
    InputControllerType type = InputControllerType::Joystick;
    int axisCount = 0;
    int hatCount = 0;
    int buttonCount = 0;
};
