/*
 * Logs a failed widget lookup, and starts or stops a widget's own animation through the UI's
 * animation manager; a null widget, one without an animation or an absent manager makes the call
 * do nothing.
 */
#include "scenes/hud/HudLookup.h"

#include "core/Log.h"
#include "render/AnimationManager.h"
#include "ui/UiContext.h"
#include "ui/Widget.h"

void LogMissingHudWidget(const char* name)
{
    LogError("Could not find widget '%s'", name);
}

void PlayHudAnimation(Widget* widget)
{
    AnimationManager* animations = GetUiAnimationManager();
    if (widget && widget->GetAnimation() && animations)
        animations->Play(widget->GetAnimation(), true);
}

void StopHudAnimation(Widget* widget)
{
    AnimationManager* animations = GetUiAnimationManager();
    if (widget && widget->GetAnimation() && animations)
        animations->Stop(widget->GetAnimation());
}
