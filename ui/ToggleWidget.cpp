/*
 * Runs a two-state button with a separate set of three images for each state. Eval loads the off
 * images into the button's own slots and the on images into this class's members; GetCurrentImage
 * picks one from the state, hover and press, and Draw paints it.
 */
#include "ui/ToggleWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

ToggleWidget::~ToggleWidget()
{
    SafeRelease(normalOn);
    SafeRelease(overOn);
    SafeRelease(pushedOn);
}

void ToggleWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    DataNode* def = GetWidgetAttribute(node, "toggleDef");
    if (!def) {
        LogWarning("Can't find \"toggleDef\" for ToggleWidget [%s].", GetName());
        return;
    }
    // Old images go only once a "toggleDef" is found, so evaluating a node without one keeps them.
    SetNormalDrawable(nullptr);
    SetOverDrawable(nullptr);
    SetPushedDrawable(nullptr);
    SafeRelease(normalOn);
    SafeRelease(overOn);
    SafeRelease(pushedOn);
    // The button's own three slots hold the off looks; each load hands over one reference.
    const char* const offKeys[3] = {"normal", "over", "pushed"};
    for (int i = 0; i < 3; ++i) {
        WidgetDrawable* image = LoadButtonImage(def, offKeys[i], GetName());
        if (i == 0)
            SetNormalDrawable(image);
        else if (i == 1)
            SetOverDrawable(image);
        else
            SetPushedDrawable(image);
        // The setter holds its own reference, so the loaded one is given back.
        SafeRelease(image);
    }
    normalOn = LoadButtonImage(def, "normalOn", GetName());
    overOn = LoadButtonImage(def, "overOn", GetName());
    pushedOn = LoadButtonImage(def, "pushedOn", GetName());
}

WidgetDrawable* ToggleWidget::GetCurrentImage() const
{
    const bool hovered = IsHovered();
    const bool pressed = IsPressed();
    // Pressed without hovered shows the normal image.
    if (on)
        return hovered && pressed ? pushedOn : hovered ? overOn : normalOn;
    return hovered && pressed ? GetPushedDrawable() : hovered ? GetOverDrawable() : GetNormalDrawable();
}

void ToggleWidget::Draw()
{
    if (!IsShown())
        return;
    if (WidgetDrawable* image = GetCurrentImage())
        image->Draw(bounds);
}

void ToggleWidget::Click()
{
    // The flip comes first, so a handler of the action reads the new state from IsOn.
    on = !on;
    PlaySound();
    FireAction();
}
