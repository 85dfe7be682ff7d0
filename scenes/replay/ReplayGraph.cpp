/*
 * Draws recorded samples as curves and turns mouse input into a cursor position, a stretch of time
 * and a range of values. Two ranges steer the picture: windowStart to windowEnd is a share of the
 * samples in time, viewBottom to viewTop a share of each curve's own range. HandleMouse moves them
 * and DrawContent reads them afresh at each drawing. The sample count must be set before AddCurve,
 * which scans that many samples, and the samples must stay in memory until Clear, because drawing
 * reads them again through the stored pointer.
 */
#include "scenes/replay/ReplayGraph.h"

#include "device/InputEvent.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "ui/KeyMessage.h"
#include "ui/UiDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The two shares leave half a percent free at the top: a height of 200 gives a plot of 169 above a
// strip of 30.
constexpr float kPlotShare = 0.845f;
constexpr float kStripShare = 0.15f;

std::u16string ValueText(float value)
{
    char text[32];
    // At least ten characters, with a space in place of a plus sign, so 12.5 is padded with four
    // blanks in front. DrawValues reserves the width of ten digits to match.
    std::snprintf(text, sizeof text, "% 10.3f", double(value));
    return std::u16string(text, text + std::strlen(text));
}

}  // namespace

float GraphCurve::Sample(int i) const
{
    if (!first)
        return 0.0f;
    const std::uint8_t* at = first + std::ptrdiff_t(i) * stride;
    if (type == 1) {
        float value;
        // Copied bytewise, since a value inside a packed record need not be aligned for its type.
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    if (type == 0)
        return float(std::int32_t(word));
    if (type == 2)
        return (word & mask) != 0 ? 1.0f : 0.0f;
    return 0.0f;
}

ReplayGraph::ReplayGraph()
{
    Clear();
}

ReplayGraph::~ReplayGraph() = default;

void ReplayGraph::Eval(DataNode* node)
{
    Widget::Eval(node);
    Layout();
}

void ReplayGraph::Layout()
{
    width = GetWidth();
    plotHeight = kPlotShare * GetHeight();
    stripHeight = kStripShare * GetHeight();
}

void ReplayGraph::Clear()
{
    // The ranges are left inside out (lowest at plus infinity, highest at minus infinity), which
    // the isfinite tests elsewhere take as "no curves".
    curves.clear();
    cursor = 0.0f;
    dataMin = kInfinity;
    dataMax = -kInfinity;
    viewTop = -kInfinity;
    viewBottom = kInfinity;
}

void ReplayGraph::AddCurve(const void* first, std::int32_t stride, const float colour[4], std::int32_t type,
                           std::uint32_t mask)
{
    GraphCurve curve;
    curve.first = static_cast<const std::uint8_t*>(first);
    curve.stride = stride;
    if (colour)
        std::copy(colour, colour + 4, curve.colour);
    curve.type = type;
    curve.mask = mask;
    float low = kInfinity;
    float high = -kInfinity;
    for (int i = 0; i < samples && curve.first; ++i) {
        const float v = curve.Sample(i);
        // One infinite sample would stretch the range to infinity and leave the other samples no
        // height.
        if (!std::isfinite(v))
            continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (low > high) {
        low = 0.0f;   // no finite sample at all
        high = 0.0f;
    }
    // DrawCurve divides by the range, so a constant 5 gets 4.9 to 5.1 and runs through the middle
    // of the plot.
    if (low == high) {
        low -= 0.1f;
        high += 0.1f;
    }
    curve.low = low;
    curve.high = high;
    // Every curve on its own scale: the view is a share of each one's range.
    dataMin = 0.0f;
    dataMax = 1.0f;
    // Adding a curve undoes any zoom of the values but leaves the stretch of time alone.
    viewBottom = dataMin;
    viewTop = dataMax;
    curves.push_back(curve);
}

float ReplayGraph::ValueAt(const GraphCurve& curve, float share)
{
    return curve.low + share * (curve.high - curve.low);
}

float ReplayGraph::GetCurveBottom(int i) const
{
    return i >= 0 && i < int(curves.size()) && std::isfinite(viewBottom) ? ValueAt(curves[std::size_t(i)], viewBottom) : 0.0f;
}

float ReplayGraph::GetCurveTop(int i) const
{
    return i >= 0 && i < int(curves.size()) && std::isfinite(viewTop) ? ValueAt(curves[std::size_t(i)], viewTop) : 0.0f;
}

void ReplayGraph::SetWindowStart(float value)
{
    windowStart = std::clamp(value, 0.0f, 1.0f);
}

void ReplayGraph::SetWindowEnd(float value)
{
    // The end can't fall below the start, while the start isn't checked against the end: when
    // setting both, set the start first.
    windowEnd = std::clamp(value, windowStart, 1.0f);
}

float ReplayGraph::XToValue(float x) const
{
    // The inverse of WindowX: with a width of 400 and a window of 0.5 to 0.75, x = 100 gives
    // 0.5625, and WindowX(0.5625) gives 100 again.
    return width > 0.0f ? x / width * (windowEnd - windowStart) + windowStart : windowStart;
}

float ReplayGraph::WindowX(float value) const
{
    const float span = windowEnd - windowStart;
    return span > 0.0f ? (value - windowStart) / span * width : 0.0f;
}

bool ReplayGraph::HandleMouse(const InputEvent& event)
{
    // The event first updates the button state, then the held buttons act on the same event, so a
    // left press moves the cursor at once. Clamping mx keeps a drag beyond the sides at the
    // nearest edge.
    const Rect& box = GetBounds();
    const float mx = std::clamp(event.x - box.min.x, 0.0f, std::max(width, 0.0f));
    const float my = event.y - box.min.y;
    const int b = event.button;
    const bool validButton = b >= 0 && b < 3;
    if (event.type == InputEvent::kButtonDown && validButton && !down[b]) {
        down[b] = true;
        CaptureMouse();
        // Strip and Ctrl are recorded at the press, so a drag keeps its meaning when the pointer
        // leaves the strip or Ctrl is let go.
        inStrip[b] = my <= stripHeight;
        withCtrl[b] = event.controlDown != 0;
        if (b == InputEvent::kRight && !inStrip[b]) {
            zoomStart = XToValue(mx);
            zoomCurrent = zoomStart;
        } else if (b == InputEvent::kMiddle) {
            windowStart = 0.0f;
            windowEnd = 1.0f;
            viewBottom = dataMin;
            viewTop = dataMax;
        }
    } else if (event.type == InputEvent::kButtonUp && validButton && down[b]) {
        // Must be read before down[b] is cleared, or releasing the left button would never count
        // as a click.
        const bool click = down[0] && !withCtrl[0];
        down[b] = false;
        if (!down[0] && !down[1] && !down[2])
            ReleaseMouse();
        if (b == InputEvent::kRight && !inStrip[b]) {
            // A right click without movement leaves both ends equal and zooms nothing; min and max
            // allow a drag to the left. The -1 afterwards means no selection.
            if (zoomStart >= 0.0f && zoomStart != zoomCurrent) {
                windowStart = std::min(zoomStart, zoomCurrent);
                windowEnd = std::max(zoomStart, zoomCurrent);
            }
            zoomStart = -1.0f;
        }
        if (click)
            FireAction();
    } else if (event.type == InputEvent::kWheel) {
        // Each side moves by a tenth of the span: wheel forward turns 0.2 to 0.7 into 0.25 to
        // 0.65, wheel back into 0.15 to 0.75, stopping at the ends.
        const float f = event.wheel > 0.0f ? -0.1f : 0.1f;
        if (event.controlDown) {
            // Without a curve the range is infinite: nothing to zoom.
            if (std::isfinite(viewTop) && std::isfinite(viewBottom) && dataMin <= dataMax) {
                const float d = (viewTop - viewBottom) * f;
                viewBottom = std::max(viewBottom - d, dataMin);
                viewTop = std::min(viewTop + d, dataMax);
            }
        } else {
            const float d = (windowEnd - windowStart) * f;
            windowStart = std::max(windowStart - d, 0.0f);
            windowEnd = std::min(windowEnd + d, 1.0f);
        }
    }
    if (down[0]) {
        if (withCtrl[0]) {
            const float span = windowEnd - windowStart;
            if (GetWidth() > 0.0f)
                windowStart = std::clamp(windowStart - event.dx / GetWidth() * span, 0.0f, 1.0f - span);
            windowEnd = windowStart + span;
            const float h = viewTop - viewBottom;
            // Clamp needs its lower limit not above its upper one, and without curves h isn't
            // finite.
            if (GetHeight() > 0.0f && std::isfinite(h) && dataMax - h >= dataMin) {
                viewBottom = std::clamp(viewBottom - event.dy / GetHeight() * h, dataMin, dataMax - h);
                viewTop = viewBottom + h;
            }
        } else if (width > 0.0f) {
            // In the strip x spans the whole replay, in the plot only the shown stretch: at a
            // quarter of the width with a window of 0.5 to 1, the strip gives 0.25 and the plot
            // 0.625.
            cursor = inStrip[0] ? mx / width : windowStart + (windowEnd - windowStart) * mx / width;
            FireAction();
        }
    }
    if (down[2] && width > 0.0f) {
        if (inStrip[2]) {
            const float span = windowEnd - windowStart;
            // The shown stretch starts at the pointer and keeps its length.
            windowStart = std::clamp(mx / width, 0.0f, 1.0f - span);
            windowEnd = windowStart + span;
        } else {
            zoomCurrent = windowStart + (windowEnd - windowStart) * mx / width;
        }
    }
    return true;
}

bool ReplayGraph::HandleKey(const KeyMessage& message)
{
    // The switch shows only while interpolation is off, as DrawCurve tests that first. The key is
    // reported as unhandled even when it was P.
    if (message.message == kWmKeyDown && message.wParam == std::uintptr_t('P'))
        points = !points;
    return false;
}

void ReplayGraph::DrawCurve(const GraphCurve& curve)
{
    const float s = windowStart;
    const float e = windowEnd;
    const int n = samples;
    if (n <= 0 || !curve.first)
        return;
    // The curve's own range, then the view's share of it.
    const float span = curve.high - curve.low;
    const float range = viewTop - viewBottom;
    // A scale of 0 marks an unusable range and puts the line at half the plot's height, avoiding a
    // division by zero.
    const float scale = range > 0.0f && std::isfinite(range) && span > 0.0f ? plotHeight / range : 0.0f;
    auto yOf = [&](float value) {
        return scale > 0.0f ? ((value - curve.low) / span - viewBottom) * scale + stripHeight
                            : stripHeight + 0.5f * plotHeight;
    };
    gl.Color4f(curve.colour[0], curve.colour[1], curve.colour[2], curve.colour[3]);
    // Also guards the divisions by n - 1 and e - s below.
    if (n < 2 || e <= s) {
        // One sample (or no stretch of time): one flat line at its value.
        const float y = yOf(curve.Sample(0));
        gl.Begin(GL_LINES);
        gl.Vertex2f(0.0f, y);
        gl.Vertex2f(width, y);
        gl.End();
        return;
    }
    const int i0 = int(s * float(n - 1));
    // One sample beyond each edge is included where there is one, so lines reach the border and
    // the clip cuts them. With 101 samples and a window of 0.255 to 0.505, samples 25 to 51 are
    // drawn.
    const int i1 = std::min(int(e * float(n - 1)) + 2, n);
    if (i0 >= i1)
        return;
    const float step = 1.0f / float(n - 1);
    auto xOf = [&](int i) { return (float(i) * step - s) / (e - s) * width; };
    if (interpolated)
        gl.Begin(GL_LINE_STRIP);
    else if (points)
        gl.Begin(GL_POINTS);
    else
        gl.Begin(GL_LINES);
    for (int i = i0; i < i1; ++i) {
        const float y = yOf(curve.Sample(i));
        gl.Vertex2f(xOf(i), y);
        // A step is a level line up to the next sample's x; only the position of i + 1 is used, so
        // the last sample reads nothing past the end.
        if (!interpolated && !points)
            gl.Vertex2f(xOf(i + 1), y);
    }
    gl.End();
}

void ReplayGraph::DrawContent()
{
    if (!PushClip(0.0f, 0.0f, 0.0f, -1.0f))
        return;
    BeginUiDrawing(0);
    gl.LineWidth(1.0f);
    for (const GraphCurve& curve : curves)
        DrawCurve(curve);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float x = WindowX(cursor);
    // At the replay's end the one-unit line would lie just outside the clip. With a shorter window
    // it isn't pulled in, since a cursor later than the shown stretch would then seem to stand at
    // its edge.
    if (windowEnd == 1.0f)
        x = std::min(x, width - 1.0f);
    DrawUiQuad(x, stripHeight, x + 1.0f, stripHeight + plotHeight, white);
    if (zoomStart >= 0.0f) {
        const float a = WindowX(zoomStart);
        const float b = WindowX(zoomCurrent);
        const float selection[4] = {0.0f, 1.0f, 0.0f, 0.3f};
        DrawUiQuad(std::min(a, b), stripHeight, std::max(a, b), stripHeight + plotHeight, selection);
    }
    PopClip();
    BeginUiQuads(0);
    const float strip[4] = {0.6f, 0.0f, 0.0f, 0.4f};
    const float marker[4] = {0.0f, 1.0f, 0.0f, 0.4f};
    DrawUiQuad(0.0f, 0.0f, width, stripHeight, strip);
    const float x0 = width * windowStart;
    // At least one unit wide, so a very narrow stretch stays visible.
    DrawUiQuad(x0, 0.0f, std::max(width * windowEnd, x0 + 1.0f), stripHeight, marker);
    const float sx = std::min(width * cursor, width - 1.0f);
    DrawUiQuad(sx, 0.0f, sx + 1.0f, stripHeight, white);
    Font* font = GetFont();
    if (!std::isfinite(viewBottom) || !font)
        return;
    DrawValues(*font);
}

void ReplayGraph::DrawValues(Font& font)
{
    // Each curve's own top and foot, in its colour: the tops listed down from the plot's top, the
    // feet up from its foot, as many as the plot has room for.
    float size[2] = {0.0f, 0.0f};
    font.MeasureText(size, u"0000000000");
    const float lx = width - size[0];
    const float line = font.GetLineHeight();
    // Each curve needs two lines, one at the top and one at the foot: a plot of 169 with lines of
    // 16 has room for 5 curves.
    const int room = line > 0.0f ? int(plotHeight / (2.0f * line)) : 0;
    for (int i = 0; i < int(curves.size()) && i < room; ++i) {
        const GraphCurve& curve = curves[std::size_t(i)];
        const std::u16string bottom = ValueText(GetCurveBottom(i));
        const std::u16string top = ValueText(GetCurveTop(i));
        font.DrawText(lx, stripHeight + font.GetDescender() + line * float(i), bottom.c_str(), int(bottom.size()),
                      curve.colour);
        font.DrawText(lx, stripHeight + plotHeight - line * float(i + 1) + font.GetDescender(), top.c_str(),
                      int(top.size()), curve.colour);
    }
}
