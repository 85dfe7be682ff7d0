#pragma once
// BorderDrawable: the bevelled frame of a widget, a few one-pixel lines that follow the widget's
// highlight state (a focus frame while it is over or selected) and swap their bevel colours
// while it is pressed.
//
//     border ( raised )                                       // a named style
//     border ( color ( upperLeft "#FFFFFFFF"  lowerRight "#7D7D7DFF"  thick 2 )  attached bottom )
//
// Every widget has one (without a style it draws nothing); widgets read its insets to keep their
// content clear of it. The border is drawn in the widget's own space from (0, 0).

#include "ui/WidgetDrawable.h"

class Widget;

class BorderDrawable : public WidgetDrawable {
public:
    // Which side draws no line.
    static constexpr int kAttachedNone = 0;
    static constexpr int kAttachedBottom = 1;
    static constexpr int kAttachedTop = 2;
    // The most lines a border draws.
    static constexpr int kMaxThickness = 64;

    BorderDrawable();  // no border

    WidgetDrawable* Clone() const override;
    // The node's value: "color" reads custom colours, any other a style name; then "attached".
    bool Eval(DataNode* node) override;
    void Draw(const Rect& rect) override;
    bool DrawDimmed(const Rect& rect) override;  // false: no disabled look of its own
    void SetColor(const float rgba[4]) override;  // nothing

    // The widget whose state the border follows (not owned).
    void SetWidget(Widget* owner) { widget = owner; }
    Widget* GetWidget() const { return widget; }
    void SetNoFocusFrame(bool off) { noFocusFrame = off; }
    // "flat", "sunken", "thinGrayFlat", "blackFlat", "raised" or "default"; any other name
    // removes the border.
    void SetStyle(const char* name);
    void SetColors(const float focus[4], const float upperLeft[4], const float lowerRight[4], int thick);
    void ClearBorder();
    // "bottom" 1, "top" 2; any other text leaves the side as it was.
    void SetAttached(const char* text);

    int GetThickness() const { return thickness; }
    int GetAttached() const { return attached; }
    float GetInsetX() const { return insetX; }
    float GetInsetY() const { return insetY; }
    float GetHalfInsetX() const { return insetX * 0.5f; }
    float GetHalfInsetY() const { return insetY * 0.5f; }
    float GetDoubleInsetX() const { return insetX * 2.0f; }
    float GetDoubleInsetY() const { return insetY * 2.0f; }
    const float* GetUpperLeftColor() const { return upperLeftColor; }
    const float* GetLowerRightColor() const { return lowerRightColor; }
    const float* GetFocusColor() const { return focusColor; }

private:
    void UpdateInsets();

    Widget* widget = nullptr;
    float upperLeftColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float lowerRightColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float focusColor[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    int thickness = 0;          // one-pixel lines; 0 = no border
    bool noFocusFrame = false;
    float insetX = 0.0f;        // thickness x one pixel's width, UI units (both)
    float insetY = 0.0f;
    int attached = kAttachedNone;
};
