#pragma once
// GlDeviceHooks: what the GL device asks of the parts of the program above it.
//
// The device stands below the fonts, the frame profiler and the scene manager, yet its frame and
// viewport steps call into them: the profiler draws before the swap, the UI scale follows the
// current scene, the fonts re-rasterise for it, the scene manager hears of the resize. The engine
// installs one object of this interface at start-up (GlDevice::SetHooks); every hook has a
// default that stands for "that part does not exist yet".

class GlDeviceHooks {
public:
    virtual ~GlDeviceHooks() = default;

    // Whether the scene manager exists; it is told of every viewport change.
    virtual bool HasSceneManager() { return false; }
    // The current scene's virtual screen {left, top, right, bottom} (top the larger y); false
    // when there is no scene manager or no current scene.
    virtual bool GetVirtualScreen(int& left, int& top, int& right, int& bottom)
    {
        (void)left, (void)top, (void)right, (void)bottom;
        return false;
    }
    // The scene manager's resize step, after the UI scale changed.
    virtual void OnResize() {}
    // Re-rasterises every registered font for this many pixels per UI unit.
    virtual void RescaleFonts(float pixelsPerUnit) { (void)pixelsPerUnit; }

    // The frame profiler draws and closes its frame (just before the swap).
    virtual void DrawProfilerFrame() {}
};
