#pragma once
// BgLoadingScreen: the screen shown while a scene switch loads the next scene.
//
// The scene manager starts it when a switch is requested (Begin), loads the next scene and ends
// it (End). It knows which scene it is loading, so that a second request for the same scene can
// be recognised while the first is under way. The picture, tips and progress bar that a
// drawing thread of its own shows over the loading belong to the widget toolkit's full loading
// screen; this one keeps the state the scene manager relies on and draws nothing.
//
//     loading.Begin("logo", "newGarage");
//     if (loading.IsTarget("newGarage")) ...      // a switch to it is under way
//     loading.End();
//
// Main thread only.

#include <string>

class BgLoadingScreen {
public:
    BgLoadingScreen() = default;
    virtual ~BgLoadingScreen() = default;

    // Records the target scene and marks the screen active.
    void Begin(const std::string& fromScene, const std::string& toScene);
    // Empties the target and clears the active flag.
    void End();
    bool IsActive() const { return active; }
    // The name equals the current target.
    bool IsTarget(const std::string& sceneName) const { return active && target == sceneName; }
    const std::string& GetTarget() const { return target; }
    const std::string& GetSource() const { return source; }

private:
    std::string source;    // the scene being left, empty without one
    std::string target;    // the scene being loaded, empty when idle
    bool active = false;
};
