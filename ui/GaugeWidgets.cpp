/*
 * Implements two gauges. The first turns a value into a step index, which drawing shows as a stack
 * of coloured segments or as part of an image; Eval must have set the step count and range before
 * SetValue can compute that index. The second keeps two clamped values and draws them as bars
 * along one axis, with the difference between them in its own colour. Animation start and end
 * callbacks switch it to a single blink-coloured bar.
 */
#include "ui/GaugeWidgets.h"

#include "core/DataNode.h"
#include "core/Vector.h"
#include "render/AnimationManager.h"
#include "ui/BorderDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The segment colour: the hue of base, saturation and value reduced by fade of themselves.
ColorDrawable* Faded(const float base[4], float fade)
{
    Color c{base[0], base[1], base[2], base[3]};
    float h = 0.0f, s = 0.0f, v = 0.0f;
    c.GetHsv(&h, &s, &v);
    // A fade of 0.3 keeps 70 percent of saturation and value; a fade above 1 would turn them
    // negative, hence the floor at 0.
    c.SetHsv(h, std::max(s * (1.0f - fade), 0.0f), std::max(v * (1.0f - fade), 0.0f));
    const float rgba[4] = {c.r, c.g, c.b, base[3]};
    return new ColorDrawable(rgba);
}

// Accepts the limits in either order, which std::clamp does not allow: 12 with limits 10 and 0
// gives 10.
float Clamp(float value, float lo, float hi)
{
    return std::max(std::min(value, std::max(lo, hi)), std::min(lo, hi));
}

}  // namespace

// ---- GaugeWidget ----

GaugeWidget::~GaugeWidget()
{
    ReleaseSegments();
    SafeRelease(image);
}

void GaugeWidget::ReleaseSegments()
{
    // Walks the whole array rather than the first count entries, since Eval may have changed count
    // after the drawables were made.
    for (Segment& segment : segments)
        SafeRelease(segment.drawable);
}

void GaugeWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    DataNode* properties = node ? GetWidgetAttribute(node, "properties") : nullptr;
    if (!properties)
        return;
    // Text that is not a number reads as 0, and a count of 0 turns SetValue, Layout and
    // DrawContent into no-ops. The upper limit keeps the loops inside the segment array.
    count = std::clamp(std::atoi(properties->GetString("step", "10")), 0, kMaxSegments);
    if (DataNode* value = properties->FindChild("value")) {
        low = value->GetFloat("low", 0.0f);
        high = value->GetFloat("high", 0.0f);
    }
    if (DataNode* colors = properties->FindChild("color")) {
        float highColor[4], lowColor[4];
        ParseColor(colors->GetString("high", "#FFFFFFFF"), highColor);
        ParseColor(colors->GetString("low", "000000FF"), lowColor);
        ReleaseSegments();
        for (int i = 0; i < count; ++i) {
            // The colours are strongest at both ends and dimmest in the middle. With 10 steps,
            // segments 0 to 4 take the low colour with fades 0 to 0.4, and segments 5 to 9 take
            // the high colour with fades 0.5 down to 0.1.
            if (static_cast<float>(i) < static_cast<float>(count) * 0.5f)
                segments[i].drawable = Faded(lowColor, 0.1f * static_cast<float>(i));
            else
                segments[i].drawable = Faded(highColor, 0.1f * static_cast<float>(count - i));
        }
        // Has to follow the loop above, because Layout passes over segments that have no drawable.
        Layout();
    }
    if (DataNode* imageNode = properties->FindChild("image")) {
        auto* drawable = new ImageDrawable();
        // The old image is given up only once the new one has loaded; on failure the new drawable
        // is dropped and the old one stays.
        if (drawable->Eval(imageNode)) {
            SafeRelease(image);
            image = drawable;
        } else {
            drawable->Release();
        }
    }
}

// Stores the index of the step that contains the value. With a range of 0 to 100 and 10 steps, 35
// gives 3, because 40 is the first step end above it. DrawContent then paints segments 0 to 3, or
// three tenths of the image.
void GaugeWidget::SetValue(float value)
{
    if (count < 1)
        return;
    const float lo = std::min(low, high), hi = std::max(low, high);
    const float stepSize = (hi - lo) / static_cast<float>(count);
    lit = -1;
    // Written as a negation so that NaN also ends here, with nothing lit.
    if (!(value > lo))
        return;
    // Stands when no step end lies above the value, that is, at or beyond the top of the range.
    lit = count;
    for (int i = 0; i < count; ++i) {
        if (lo + static_cast<float>(i + 1) * stepSize > value) {
            lit = i;
            break;
        }
    }
    if (high < low)
        lit = count - lit;
}

// Divides the height left after insets and one-pixel gaps. Segments in the second half get a whole
// number of pixels and the first half shares the remainder. For height 100, pixel 1, 10 segments
// and no inset, 91 is left: the second half gets 9 each, the first half 9.2.
void GaugeWidget::Layout()
{
    if (count < 1)
        return;
    const float gap = UiPixelHeight();
    const float insetX = border ? border->GetInsetX() : 0.0f;
    const float insetY = border ? border->GetInsetY() : 0.0f;
    const float avail = std::max(GetHeight() - 2.0f * insetY - static_cast<float>(count - 1) * gap, 0.0f);
    const float cell = avail / static_cast<float>(count);
    float small = gap;
    if (gap > 0.0f) {
        // The largest whole number of pixels still below the cell.
        const float steps = std::ceil(cell / gap) - 1.0f;
        small = std::max(steps, 1.0f) * gap;
    }
    // At least 1, so that a single segment does not cause a division by zero below.
    const int half = std::max(count / 2, 1);
    const float large = std::max((avail - static_cast<float>(count - half) * small) / static_cast<float>(half), 0.0f);
    float y = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (!segments[i].drawable)
            continue;
        const float h = i < half ? large : small;
        segments[i].rect = Rect(insetX, y, GetWidth() - 2.0f * insetX, y + h);
        y += h + gap;
    }
}

void GaugeWidget::DrawContent()
{
    if (lit < 0 || count < 1)
        return;
    if (image) {
        const float f = static_cast<float>(lit) / static_cast<float>(count);
        const float insetX = border ? border->GetInsetX() : 0.0f;
        const float insetY = border ? border->GetInsetY() : 0.0f;
        image->SetPartial(1.0f, f);
        image->Draw(Rect(insetX, insetY, GetWidth() - insetX, (GetHeight() - insetY) * f));
        return;
    }
    // The index can equal count at full scale, so the second test keeps the loop within the
    // segments in use.
    for (int i = 0; i <= lit && i < count; ++i) {
        if (segments[i].drawable)
            segments[i].drawable->Draw(segments[i].rect);
    }
}

// ---- Gauge2Widget ----

void Gauge2Widget::OnAnimationStart(Animation* started)
{
    Widget::OnAnimationStart(started);
    // Set for whichever animation reports its start to this widget, not just the one SetValues
    // plays.
    blinking = true;
}

void Gauge2Widget::OnAnimationEnd(Animation* ended)
{
    Widget::OnAnimationEnd(ended);
    blinking = false;
}

void Gauge2Widget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (node) {
        vertical = std::string_view(GetWidgetAttributeText(node, "vertical", "false")) == "true";
        // A missing attribute leaves the current limit or colour alone, unlike vertical above,
        // which falls back to false.
        if (const char* text = GetWidgetAttributeText(node, "minValue", nullptr))
            minValue = static_cast<float>(std::atof(text));
        if (const char* text = GetWidgetAttributeText(node, "maxValue", nullptr))
            maxValue = static_cast<float>(std::atof(text));
        if (const char* text = GetWidgetAttributeText(node, "overColor", nullptr))
            ParseColor(text, overColor);
        if (const char* text = GetWidgetAttributeText(node, "underColor", nullptr))
            ParseColor(text, underColor);
        if (const char* text = GetWidgetAttributeText(node, "blinkColor", nullptr))
            ParseColor(text, blinkColor);
    }
    Reset();
}

void Gauge2Widget::SetValues(float first, float second, bool animate)
{
    // Clamped to the limits in force at this call, so those should be set first.
    value1 = Clamp(first, minValue, maxValue);
    value2 = Clamp(second, minValue, maxValue);
    if (animate && animation) {
        if (AnimationManager* manager = GetUiAnimationManager())
            manager->Play(animation, true);
    }
}

void Gauge2Widget::DrawContent()
{
    const float length = vertical ? GetHeight() : GetWidth();
    const float across = vertical ? GetWidth() : GetHeight();
    const float range = maxValue - minValue;
    // An empty range draws everything at its minimum.
    auto along = [&](float value) { return range != 0.0f ? length * (value - minValue) / range : 0.0f; };
    const float p1 = along(value1), p2 = along(value2);
    // With range 0 to 100, length 200 and values 30 and 80, the ends are 60 and 160: the main bar
    // covers 0 to 60 and overColor 60 to 160. With the values swapped, the main bar reaches 160
    // and underColor is painted over 60 to 160. While blinking, the main bar ends at the second
    // value, so the difference bar is empty and bar() skips it.
    const float main = blinking ? p2 : p1;
    auto bar = [&](float from, float to, const float rgba[4]) {
        if (to <= from)
            return;
        if (vertical)
            DrawRect(0.0f, from, across, to - from, rgba);
        else
            DrawRect(from, 0.0f, to - from, across, rgba);
    };
    bar(0.0f, main, blinking ? blinkColor : GetColor());
    if (value1 < value2)
        bar(main, p2, overColor);
    else if (value1 > value2)
        bar(p2, main, underColor);
}
