#pragma once
// ReplayGraph ("replayGraph"): the line graph of recorded values over the whole replay, one curve
// per picked value, with a cursor at the play position. The lower 15 % is a strip standing for the
// whole replay with a marker of the stretch the plot shows; the plot fills 84.5 % above it.
//
// The mouse: left moves the cursor (the graph fires its action, the scene seeks there), left
// with Ctrl pans both axes, the wheel zooms the time (with Ctrl the values), a right drag selects
// a stretch of time (in the strip it moves the shown stretch), the middle button shows everything
// again. P draws the samples as points or as steps when not interpolating.
//
// Each curve is drawn on a scale of its own, its lowest value at the plot's foot and its highest at
// its top (speed and rpm side by side, neither flat under the other), with its own two values
// written at the right in its colour. The view (what Ctrl and the wheel zoom and pan) is a share
// of every curve's range, 0 its lowest value and 1 its highest.
//
// The curves point into the scene's frame table (not owned): the scene clears the graph and adds
// them again whenever that table or the followed user changes.
//
//     graph->SetSampleCount(frames);
//     graph->AddCurve(&record.rpm of frame 0, users * sizeof(record), colour, type, mask);
//
// Positions are local: x from the left edge, y up from the lower edge. Main thread only.

#include "ui/Widget.h"

#include <cstdint>
#include <vector>

class Font;

struct GraphCurve {
    const std::uint8_t* first = nullptr;   // the value of frame 0
    std::int32_t stride = 0;               // bytes from one sample to the next
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t type = 1;                 // 0 integer, 1 float, 2 flag word
    std::uint32_t mask = 0;                // the flag's bits
    float low = 0.0f;                      // its own range (a flat curve widened by 0.1 each way)
    float high = 0.0f;

    float Sample(int i) const;
};

class ReplayGraph : public Widget {
public:
    ReplayGraph();
    ~ReplayGraph() override;

    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool HandleKey(const KeyMessage& message) override;
    bool HasContent() const override { return true; }
    bool OnStateChanged(int) override { return false; }
    void DrawContent() override;
    void Layout() override;

    // Every curve goes, the cursor to 0, the data and view ranges empty (the window stays).
    void Clear();
    // Reads exactly the sample count's samples from first, stride bytes apart, for the curve's own
    // range (a flat range widened by 0.1 each way); the view shows every curve whole again.
    void AddCurve(const void* first, std::int32_t stride, const float colour[4], std::int32_t type, std::uint32_t mask);
    void SetSampleCount(int count) { samples = count; }
    int GetSampleCount() const { return samples; }
    void SetCursor(float value) { cursor = value; }
    float GetCursorValue() const { return cursor; }
    float GetWindowStart() const { return windowStart; }
    float GetWindowEnd() const { return windowEnd; }
    void SetWindowStart(float value);
    void SetWindowEnd(float value);
    void SetInterpolated(bool on) { interpolated = on; }
    bool IsInterpolated() const { return interpolated; }
    bool IsPoints() const { return points; }
    // The cursor is being dragged (the left button down, pressed without Ctrl).
    bool IsDragging() const { return down[0] && !withCtrl[0]; }
    float XToValue(float x) const;
    // The view as a share of each curve's range (0 .. 1 shows them whole; infinite without curves).
    float GetViewBottom() const { return viewBottom; }
    float GetViewTop() const { return viewTop; }
    int GetCurveCount() const { return int(curves.size()); }
    // Curve i as added (i below GetCurveCount).
    const GraphCurve& GetCurve(int i) const { return curves[std::size_t(i)]; }
    // The values of curve i at the plot's foot and top (0 for no such curve).
    float GetCurveBottom(int i) const;
    float GetCurveTop(int i) const;

private:
    void DrawCurve(const GraphCurve& curve);
    void DrawValues(Font& font);
    float WindowX(float value) const;
    // The value of a curve at a share of its range.
    static float ValueAt(const GraphCurve& curve, float share);

    int samples = 0;
    float cursor = 0.0f;
    float dataMin = 0.0f;
    float dataMax = 0.0f;
    float viewTop = 0.0f;
    float viewBottom = 0.0f;
    float windowStart = 0.0f;
    float windowEnd = 1.0f;
    float zoomStart = -1.0f;
    float zoomCurrent = 0.0f;
    float plotHeight = 0.0f;
    float width = 0.0f;
    float stripHeight = 0.0f;
    bool down[3] = {};
    bool inStrip[3] = {};
    bool withCtrl[3] = {};
    bool interpolated = true;
    bool points = true;
    std::vector<GraphCurve> curves;
};
