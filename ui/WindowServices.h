#pragma once
// WindowServices: what the widget base asks of the window manager, without knowing the manager's
// class or the window classes: hinges waiting for their targets, the keyboard anchor, the last
// mouse event, mouse capture and clipping. The window manager (ui/WindowManager.h) is the one
// implementation; widgets reach it through the current toolkit context (GetUiWindowServices).
//
//     if (WindowServices* windows = GetUiWindowServices())
//         windows->AddCapture(this);
//
// Main thread only.

#include "core/MathGeometry.h"

class AnchorGrid;
class DataNode;
class Widget;
struct InputEvent;

class WindowServices {
public:
    // Keeps a copy of a "hinge" node for widget until the scene's windows all exist.
    virtual void RegisterHinge(DataNode* hinge, Widget* widget) = 0;
    // The grid registered under an owner window's id; null when none.
    virtual AnchorGrid* FindAnchorNode(const char* name) const = 0;
    // Makes widget the active keyboard anchor (grid: its grid, or null to find it).
    virtual void SetActiveAnchor(Widget* widget, AnchorGrid* grid) = 0;
    // What SetActiveAnchor is making active while it runs (null otherwise).
    virtual AnchorGrid* GetActivatingGrid() const = 0;
    virtual Widget* GetActivatingAnchor() const = 0;
    // Whether widget is a window being opened this frame.
    virtual bool IsPending(const Widget* widget) const = 0;
    virtual const InputEvent& GetLastMouse() const = 0;
    virtual void AddCapture(Widget* widget) = 0;
    virtual void RemoveCapture(Widget* widget) = 0;
    // Clipping rectangles in UI units; false (nothing pushed) when r would clip everything.
    virtual bool PushClipRect(const Rect& r) = 0;
    virtual void PopClipRect() = 0;

protected:
    ~WindowServices() = default;
};
