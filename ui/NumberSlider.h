#pragma once
// Horizontal value sliders. NumberSlider ("numberSlider") moves a value between minValue and
// maxValue over a colour-gradient track with an arrow marker that keeps 16 x 16 pixels at any
// resolution; the colour picker and the replay scene use it. ScrubWidget ("scrub") moves a
// position 0..1 with a square thumb: the replay's time line.
//
//     numberSlider ( bounds ( x 0  y 0  width 200  height 24 )  minColor "#000000FF"
//                    maxColor "#FF0000FF"  action ( redChanged ) )
//     scrub ( bounds ( ... )  image ( file Interface/thumb.tex )  action ( seek ) )
//
//     slider->SetRange(0, 255);  slider->value = 128;   // read and written by the owner
//
// Dragging (the press included) recomputes the value from the pointer and fires "action"; the
// value is pinned at the ends. Main thread only.

#include "ui/Widget.h"

class MaterialDrawable;

class NumberSlider : public Widget {
public:
    NumberSlider();
    ~NumberSlider() override;

    // The widget's attributes, then "minColor" and "maxColor" (the node's own keys only).
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;
    // The marker's size: 16 pixels in UI units.
    void Layout() override;
    // A new resolution changes the size of a pixel in UI units: the marker follows.
    void RefreshMetrics() override { Layout(); }

    void SetRange(float min, float max)
    {
        minValue = min;
        maxValue = max;
    }
    void SetColors(const float minRgba[4], const float maxRgba[4]);
    // Where the marker's left edge stands (at the minimum for an empty range).
    float MarkerX() const;
    float GetArrowWidth() const { return arrowWidth; }
    float GetArrowHeight() const { return arrowHeight; }
    bool IsDragging() const { return dragging; }

    float value = 0.0f;

private:
    bool dragging = false;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float minColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float maxColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    MaterialDrawable* arrow = nullptr;  // one reference: the arrow's texture material
    float arrowWidth = 16.0f;
    float arrowHeight = 16.0f;
};

class ScrubWidget : public Widget {
public:
    ~ScrubWidget() override;

    // The widget's attributes, then the thumb (a drawable of the widget's own node).
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;

    void SetValue(float newPosition) { position = newPosition; }
    float GetValue() const { return position; }
    bool IsDragging() const { return dragging; }

private:
    bool dragging = false;
    float position = 0.0f;
    WidgetDrawable* thumb = nullptr;  // one reference; may be null
};
