#pragma once
// ProgressWidget: a progress bar with its percentage beside it ("progress" in data): an inset
// double frame holding a bar filled in the bar colour, and room for four characters of text
// ("%3d%%") at the right:
//
//     progress
//         id download
//         bounds ( x 10, y 10, width 200, height 20 )
//         font default
//         fgColor "#FFFFFFFF"                      // frames and text
//         bar ( color "#40A0FFFF", height 60% )    // height: units, or a share of the widget's
//
//     progress->SetTotal(files);
//     progress->SetCurrent(done);                  // draws " 33%" for 1 of 3
//
// A total of zero or less shows 0 % (nothing is divided); the bar never leaves its frame, the
// text shows the share as it is. Main thread only.

#include "ui/Widget.h"

#include <climits>

class ProgressWidget : public Widget {
public:
    ProgressWidget() = default;

    // The widget's attributes, then "bar" ( "color", "height", default "80%" ).
    void Eval(DataNode* node) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;

    void SetTotal(int value) { total = value; }
    void SetCurrent(int value) { current = value; }
    int GetTotal() const { return total; }
    int GetCurrent() const { return current; }
    // current / total in float; 0 for a total of zero or less.
    float GetFraction() const;
    // The text drawn: "%3d%%" of the whole percent (four characters for 0 to 100).
    const char* GetPercentText() const;
    float GetBarHeight() const { return barHeight; }
    const float* GetBarColor() const { return barColor; }

private:
    int total = INT_MAX;
    int current = 0;
    float barHeight = 0.0f;
    float barColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    mutable char percentText[16] = {};
};
