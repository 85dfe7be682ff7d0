/*
 * Turns the steering axis into a knob position on a gauge. Build measures both widgets once and
 * Update works from those measures; without mouse steering, or after a failed Build, knob stays
 * null and Update does nothing.
 */
#include "scenes/hud/SteerKnob.h"

#include "core/DataNode.h"
#include "scenes/hud/HudLookup.h"
#include "ui/Widget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>

bool SteerKnob::Build(WindowManager& manager, const DataNode* inputConfig)
{
    knob = nullptr;
    mouseSteering = inputConfig && inputConfig->Find("steer.mouse") != nullptr;
    if (!mouseSteering) {
        if (WindowWidget* window = manager.FindWindow("steerGaugeWin"))
            manager.CloseWindow(window);
        return true;
    }
    WindowWidget* window = nullptr;
    Widget* gauge = nullptr;
    Widget* found = nullptr;
    if (!FindHudWidget(manager, "steerGaugeWin", window) || !FindHudWidget(manager, "steerGauge", gauge) ||
        !FindHudWidget(manager, "steerKnob", found))
        return false;
    const Rect& knobBounds = found->GetBounds();
    const Rect& gaugeBounds = gauge->GetBounds();
    halfWidth = (knobBounds.max.x - knobBounds.min.x) * 0.5f;
    centre = (gaugeBounds.min.x + gaugeBounds.max.x) * 0.5f;
    // Half the knob's width is taken off so that it stops flush with the gauge's ends. A gauge
    // from 100 to 300 and a knob 20 wide give centre 200 and travel 90, so axis 1 puts the knob at
    // 100 to 120.
    travel = (gaugeBounds.max.x - gaugeBounds.min.x) * 0.5f - halfWidth;
    knob = found;
    manager.OpenWindow(window);
    return true;
}

void SteerKnob::Update(float axis)
{
    if (!mouseSteering || !knob)
        return;
    // Left is positive: the knob moves left of the middle.
    const float left = centre - travel * std::clamp(axis, -1.0f, 1.0f) - halfWidth;
    Rect& bounds = knob->GetBounds();
    knob->SetBounds(left, bounds.min.y, left + halfWidth * 2.0f, bounds.max.y);
}
