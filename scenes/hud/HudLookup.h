#pragma once
// Looking up the HUD's widgets by their names in the UI data, and starting or stopping the
// animations their data gives them. A widget that is missing or of another class is said once in
// the error log ("Could not find widget '<name>'") and left null; the HUD runs on without it.
//
//   ProgressWidget* gauge = nullptr;
//   if (FindHudWidget(windows, "boosterGauge", gauge)) ...
//   PlayHudAnimation(sign);   // looped

#include "ui/WindowManager.h"

class Widget;

void LogMissingHudWidget(const char* name);

template <class T>
bool FindHudWidget(WindowManager& windows, const char* name, T*& out)
{
    out = dynamic_cast<T*>(windows.FindWidget(name));
    if (!out)
        LogMissingHudWidget(name);
    return out != nullptr;
}

// Plays the widget's own animation, looped; nothing for a null widget or one without animation.
void PlayHudAnimation(Widget* widget);
void StopHudAnimation(Widget* widget);
