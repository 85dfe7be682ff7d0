#pragma once
// WindowWidget: the container every screen, dialog and panel of the game derives from.
//
// A window owns its child widgets, made from the children of its definition whose names are
// registered widget classes (other children are the window's own attributes and are passed
// over), and passes mouse and key messages to them, topmost first. The game's window classes
// override Eval (their layout from data), HandleAction (their actions) and Update.
//
//     versionWindow
//         id versionWin
//         label
//             id version
//
// ScrollWindowWidget is the scrolling window some list screens build on. Main thread only.

#include "ui/Widget.h"

#include <vector>

class WindowWidget : public Widget {
public:
    WindowWidget() = default;
    ~WindowWidget() override;

    void Eval(DataNode* node) override;
    void Draw() override;
    bool HandleMouse(const InputEvent& event) override;
    bool HandleKeyMessage(const KeyMessage& message) override;
    // Takes ownership; front puts the child first in drawing order (below the others).
    void AddChild(Widget* child, bool front) override;
    Widget* FindWidget(const std::string& name) override;
    bool IsWindow() const override { return true; }

    // Creates the children of node that name registered widget classes and evaluates them.
    void EvalChildren(DataNode* node);
    // Deletes every child.
    void DeleteChildren();

    const std::vector<Widget*>& GetChildren() const { return drawList; }
    // A window marked to persist survives the window manager's reset at a scene switch.
    bool IsPersistent() const { return persistent; }
    void SetPersistent(bool keep) { persistent = keep; }

private:
    std::vector<Widget*> drawList;  // children in drawing order, owned
    bool persistent = false;
};

class ScrollWindowWidget : public WindowWidget {
public:
    const char* GetTypeName() const override { return "scrollWindow"; }
};
