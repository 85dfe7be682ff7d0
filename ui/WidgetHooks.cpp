/*
 * Holds the one installed hooks pointer and wraps it in shorthands that answer null or false while
 * nothing is installed. The pointer is not owned, so it must be removed before its object dies.
 */
#include "ui/WidgetHooks.h"

namespace {

WidgetHooks* gWidgetHooks = nullptr;

}  // namespace

WidgetHooks* GetWidgetHooks()
{
    return gWidgetHooks;
}

void SetWidgetHooks(WidgetHooks* hooks)
{
    gWidgetHooks = hooks;
}

DataNode* FindDefinitionById(const char* kind, const char* id)
{
    return gWidgetHooks && id ? gWidgetHooks->GetById(kind, id) : nullptr;
}

WindowManager* GetUiWindowManager()
{
    return gWidgetHooks ? gWidgetHooks->GetWindowManager() : nullptr;
}

AnimationManager* GetUiAnimationManager()
{
    return gWidgetHooks ? gWidgetHooks->GetAnimationManager() : nullptr;
}

bool GetVirtualScreenSize(float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!gWidgetHooks || !gWidgetHooks->GetVirtualScreen(left, top, right, bottom))
        return false;
    width = static_cast<float>(right - left);
    // The y axis points up: top 600 and bottom 0 give a height of 600.
    height = static_cast<float>(top - bottom);
    return true;
}
