#pragma once
// GarageHost: what the garage's windows ask of the scene that holds them (the garage scene,
// "newGarage"): its shared message boxes and confirmation dialog, the wait for a server answer,
// the money display and current-car label of the status bar, and the car the garage shows on
// its own stage. A window finds the host when it is evaluated (the scene manager's current
// scene) and keeps the pointer; without a host (a window shown by a tool or a test) the window
// still works and its calls go nowhere:
//
//     if (GarageHost* host = FindGarageHost())
//         host->ShowMessage(LookupString("str_car_ok"), 0);
//
// Main thread only.

#include <cstdint>

struct Price;

class GarageHost {
public:
    virtual ~GarageHost() = default;

    // Flag 1 the warning box, any other flag the information box; the text is the box's only row.
    virtual void ShowMessage(const char16_t* text, int flag) = 0;
    // Online: input is ignored until the answer comes or ms pass; offline nothing happens.
    virtual void ShowWaitResponse(int ms) = 0;
    // The wait ends (its window closes when it had opened) and input is accepted again.
    virtual void HideWaitResponse() = 0;
    // The confirmation dialog: text, the OK and cancel action texts, an optional price.
    virtual void OpenConfirmWindow(const char16_t* text, const char* okAction, const char* cancelAction,
                                   const Price* price) = 0;
    virtual void UpdateMoneyDisplay() = 0;
    virtual void UpdateCurrentCarLabel() = 0;
    // The car of the garage's own stage goes away (a window brings its own preview).
    virtual void UnloadGarageCar() = 0;
    // The text input dialog: a prompt, at most maxLength characters, the OK and cancel actions.
    virtual void OpenInputWindow(const char16_t* prompt, int maxLength, const char* okAction,
                                 const char* cancelAction) = 0;
    // The chat input gets "/whisper <name> " and the focus.
    virtual void StartWhisper(const char16_t* name) = 0;
    // The car change window (mustSelect: the player cannot leave it without choosing a car).
    virtual void OpenCarChangeWindow(int /*mustSelect*/) {}
};

// The scene manager's current scene as a garage host, or null.
GarageHost* FindGarageHost();
