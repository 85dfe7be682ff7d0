#pragma once
// Widget: the base of every user-interface element (windows, labels, the game's own screens).
//
// A widget is made by class name through the widget factory map (ui/ClassFactory.h), added to its
// parent and then loaded from its definition node with Eval. It draws itself, may take mouse and
// key messages, runs per-frame updates when the scene manager has it in its update list, and
// handles action nodes that bubble up from its children. This is the part of the toolkit the
// application shell and the scene manager call; the widget toolkit's full behaviour (drawables,
// styles, anchors, animations) grows on this interface.
//
//     Widget* w = CreateWidget("label");
//     window->AddChild(w, false);
//     w->Eval(definition);                       // reads "id" and the class's own keys
//     LabelWidget* version = nullptr;
//     window->RequireChild("version", version);   // throws Error when missing
//
// Destroying a widget tells the scene manager (through the destroyed-widget hook) so that no
// update list, timed event, focus or hover pointer outlives it. Main thread only.

#include "core/Error.h"

#include <cstdint>
#include <string>

class DataNode;
struct InputEvent;
struct KeyMessage;

class Widget {
public:
    Widget() = default;
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // The widget's type word; the empty text for plain widgets.
    virtual const char* GetTypeName() const { return ""; }
    // Loads the attributes (and, for windows, the children) from a definition node.
    virtual void Eval(DataNode* node);
    virtual void Draw() {}
    // True when the widget consumed the event.
    virtual bool HandleMouse(const InputEvent& event);
    virtual bool HandleKeyMessage(const KeyMessage& message);
    // Runs an action; false lets it bubble on to the parent.
    virtual bool HandleAction(Widget* source, DataNode* action);
    // Per-frame update with the elapsed milliseconds, for widgets in the scene manager's list.
    virtual void Update(std::uint32_t elapsedMs);
    virtual void AddChild(Widget* child, bool front);
    // This widget when name is not empty and equals its id; windows also search their children.
    virtual Widget* FindWidget(const std::string& name);
    virtual bool IsWindow() const { return false; }

    // Finds a descendant by id and stores it in out; throws Error "Could not find widget '%s'"
    // when there is none or it is not of the asked class.
    template <class T>
    void RequireChild(const char* name, T*& out)
    {
        out = dynamic_cast<T*>(FindWidget(name ? name : ""));
        if (!out)
            throw Error("Could not find widget '%s'", name ? name : "");
    }

    // Sends an action up the parent chain; at the top the scene manager hands it to the scene.
    bool BubbleAction(Widget* source, DataNode* action);

    const std::string& GetId() const { return id; }
    void SetName(const std::string& name) { id = name; }
    Widget* GetParent() const { return parent; }
    void SetParent(Widget* widget) { parent = widget; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool shown) { visible = shown; }

protected:
    Widget* parent = nullptr;  // not owned; null for a top-level window
    std::string id;            // "id" of the definition
    bool visible = true;
};

// What runs when a widget is destroyed (the scene manager's ForgetWidget) and where an action
// goes after the top-level window (the scene manager's DispatchAction). Installed by the scene
// manager; null hooks do nothing.
using WidgetDestroyedHook = void (*)(Widget* widget);
using TopLevelActionHook = bool (*)(Widget* source, DataNode* action);
void SetWidgetHooks(WidgetDestroyedHook destroyed, TopLevelActionHook action);
