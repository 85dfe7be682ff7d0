#pragma once
// ToggleWidget: a button that stays on or off ("toggle" in data). It shows one of six images: the
// normal, over (hovered) and pushed (hovered and pressed) looks of the off state and of the on
// state; a click flips the state, plays the click sound and fires "action":
//
//     toggle
//         id lights
//         bounds ( x 10, y 10, width 48, height 24 )
//         toggleDef ( normal tglOff, over tglOffO, pushed tglOffP,
//                     normalOn tglOn, overOn tglOnO, pushedOn tglOnP )   // image ids
//         action ( lightsToggled )
//
//     if (toggle->IsOn()) ...
//
// No text, background or border is drawn. Without "toggleDef" it logs and draws nothing, but
// still toggles. Main thread only.

#include "ui/ButtonWidget.h"

class ToggleWidget : public ButtonWidget {
public:
    ToggleWidget() = default;
    ~ToggleWidget() override;

    // The widget's own attributes (no label or button keys), then "toggleDef".
    void Eval(DataNode* node) override;
    // The image of the state into the bounds; nothing else.
    void Draw() override;
    bool HasContent() const override { return true; }
    // Flips the state, plays the sound, fires "action".
    void Click() override;

    bool IsOn() const { return on; }
    void SetOn(bool value) { on = value; }
    // The image Draw would draw now; may be null.
    WidgetDrawable* GetCurrentImage() const;
    WidgetDrawable* GetNormalOnDrawable() const { return normalOn; }
    WidgetDrawable* GetOverOnDrawable() const { return overOn; }
    WidgetDrawable* GetPushedOnDrawable() const { return pushedOn; }

private:
    bool on = false;
    WidgetDrawable* normalOn = nullptr;   // one reference each; may be null
    WidgetDrawable* overOn = nullptr;
    WidgetDrawable* pushedOn = nullptr;
};
