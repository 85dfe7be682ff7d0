/*
 * Returns the window of an id, making it from the race scene's definition when it is not loaded
 * yet. The loaded windows are asked first, so a repeated call makes no second copy; otherwise the
 * first child with that id is built and loaded.
 */
#include "scenes/hud/RaceHudWindows.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "ui/ClassFactory.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstring>
#include <memory>

WindowWidget* LoadRaceHudWindow(WindowManager& windows, const char* id)
{
    if (!id)
        return nullptr;
    if (WindowWidget* loaded = windows.FindWindow(id))
        return loaded;
    DataNode* race = FindDefinitionById("scene", "racing");
    for (DataNode* child = race ? race->FirstChild() : nullptr; child; child = child->Next()) {
        DataNode* idNode = child->FindChild("id");
        const char* childId = idNode ? idNode->Value(nullptr) : nullptr;
        if (!childId || std::strcmp(childId, id) != 0)
            continue;
        // Owned here until loading succeeds, so a widget that is no window, or one that is
        // refused, is deleted on return.
        std::unique_ptr<Widget> widget(CreateWidget(child->Name()));
        auto* window = dynamic_cast<WindowWidget*>(widget.get());
        if (!window || !windows.LoadTopLevelWindow(child, window)) {
            LogError("The race's window '%s' could not be made", id);
            return nullptr;
        }
        // The loaded window now belongs to the window manager.
        widget.release();
        return window;
    }
    LogError("The race's definition has no window '%s'", id);
    return nullptr;
}
