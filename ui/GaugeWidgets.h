#pragma once
// Level meters. GaugeWidget ("gauge") lights up to ten coloured segments (or draws part of one
// image) up to a value; Gauge2Widget ("gauge2") shows a value against a second one, the difference
// in an "over" or "under" colour, blinking the second value while its animation plays:
//
//     gauge ( bounds ( ... )  properties ( step 10  value ( low 0  high 100 )
//                                         color ( low "#004000FF"  high "#FF0000FF" ) ) )
//     gauge2 ( bounds ( ... )  minValue 0  maxValue 100  overColor "#00FF00FF"
//              underColor "#FF0000FF"  blinkColor "#FFFFFFFF"  anim ( ... ) )
//
//     gauge->SetValue(rpm);
//     gauge2->SetValues(before, after, true);     // plays the widget's animation
//
// A range the other way round (low above high) lights from the other end. Segments stack from the
// bottom, the lower half larger, the upper half snapped to whole pixels. Main thread only.

#include "ui/Widget.h"

class ImageDrawable;

class GaugeWidget : public Widget {
public:
    static constexpr int kMaxSegments = 10;

    GaugeWidget() = default;
    ~GaugeWidget() override;

    // The widget's attributes, then "properties" ( "step", "value", "color", "image" ).
    void Eval(DataNode* node) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;
    void Layout() override;

    void SetValue(float value);
    // The highest lit segment; -1 none, count when the value passed the top.
    int GetLit() const { return lit; }
    int GetCount() const { return count; }
    const Rect& GetSegmentRect(int n) const { return segments[n].rect; }
    WidgetDrawable* GetSegmentDrawable(int n) const { return segments[n].drawable; }

private:
    struct Segment {
        WidgetDrawable* drawable = nullptr;  // one reference; may be null
        Rect rect;
    };
    void ReleaseSegments();

    Segment segments[kMaxSegments];
    int count = 0;
    int lit = -1;
    float low = 0.0f;
    float high = 0.0f;
    ImageDrawable* image = nullptr;  // one reference; may be null
};

class Gauge2Widget : public Widget {
public:
    void OnAnimationStart(Animation* animation) override;
    void OnAnimationEnd(Animation* animation) override;
    // The widget's attributes, "vertical", "minValue", "maxValue", the three colours.
    void Eval(DataNode* node) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;

    // Each value clamped to the range; animate plays the widget's animation.
    void SetValues(float first, float second, bool animate);
    void Reset() { value1 = value2 = minValue; }
    // A new range; the values are clamped into it.
    void SetRange(float low, float high)
    {
        minValue = low;
        maxValue = high;
        SetValues(value1, value2, false);
    }
    float GetMaxValue() const { return maxValue; }
    float GetValue1() const { return value1; }
    float GetValue2() const { return value2; }
    bool IsBlinking() const { return blinking; }

private:
    bool vertical = false;
    float minValue = 0.0f;
    float maxValue = 100.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float overColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float underColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float blinkColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool blinking = false;
};
