/*
 * Two horizontal sliders turn pointer positions into a number and fire the widget's action on each
 * event that Drag reports as a move. A left press captures the mouse and sets the dragging flag,
 * which later events read until the left release clears it. Drawing runs the mapping the other
 * way, from the stored number to the marker or thumb, so the pixel offsets in HandleMouse, MarkerX
 * and DrawContent must change together.
 */
#include "ui/NumberSlider.h"

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "platform/Gl.h"
#include "render/Material.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <algorithm>
#include <cstring>

namespace {

// The dragging scheme both sliders share: true while the event moves the value.
bool Drag(Widget& widget, bool& dragging, const InputEvent& event)
{
    if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonDown) {
        widget.CaptureMouse();
        dragging = true;
    } else if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonUp && dragging) {
        widget.ReleaseMouse();
        dragging = false;
        return false;
    }
    // Events of other kinds arriving mid-drag also count as moves; the release does not, so the
    // value stays as the last move left it.
    return dragging;
}

// A flat quad shaded from left to right, after BeginUiDrawing(0).
void DrawHorizontalGradient(float x0, float y0, float x1, float y1, const float left[4], const float right[4])
{
    gl.Begin(GL_QUADS);
    gl.Color4f(left[0], left[1], left[2], left[3]);
    gl.Vertex2f(x0, y0);
    gl.Color4f(right[0], right[1], right[2], right[3]);
    gl.Vertex2f(x1, y0);
    gl.Vertex2f(x1, y1);
    // GL keeps the current colour between vertices, so the left colour must be set again for the
    // closing left corner.
    gl.Color4f(left[0], left[1], left[2], left[3]);
    gl.Vertex2f(x0, y1);
    gl.End();
}

}  // namespace

// ---- NumberSlider ----

NumberSlider::NumberSlider()
{
    Material* material = CreateTextureMaterial("Interface/SliderArrow.tex");
    arrow = new MaterialDrawable(material);
    if (material)
        material->Release();
}

NumberSlider::~NumberSlider()
{
    ReleaseMouse();
    SafeRelease(arrow);
}

void NumberSlider::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (node) {
        ParseColor(node->GetString("minColor", "#000000FF"), minColor);
        ParseColor(node->GetString("maxColor", "#FFFFFFFF"), maxColor);
    }
    Layout();
}

void NumberSlider::SetColors(const float minRgba[4], const float maxRgba[4])
{
    std::memcpy(minColor, minRgba, sizeof(minColor));
    std::memcpy(maxColor, maxRgba, sizeof(maxColor));
}

void NumberSlider::Layout()
{
    arrowWidth = 16.0f * UiPixelWidth();
    arrowHeight = 16.0f * UiPixelHeight();
}

float NumberSlider::MarkerX() const
{
    const float range = maxValue - minValue;
    if (range == 0.0f)
        return 0.0f;
    // A reversed range works too, since both differences change sign. With one-pixel units, width
    // 200 and range 0..255, value 128 gives 128 * 191 / 255, about 95.9.
    return (value - minValue) * (GetWidth() - 9.0f * UiPixelWidth()) / range;
}

bool NumberSlider::HandleMouse(const InputEvent& event)
{
    if (Drag(*this, dragging, event)) {
        const float px = UiPixelWidth();
        const float track = GetWidth() - 9.0f * px;
        // The pointer maps to a point 4 pixels right of the marker's left edge, matching where the
        // gradient begins.
        float local = event.x - bounds.min.x - 4.0f * px;
        float f = track > 0.0f ? local / track : 0.0f;
        value = minValue + (maxValue - minValue) * f;
        // std::clamp needs its bounds in order, hence the min and max for a reversed range.
        value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
        FireAction();
    }
    return true;
}

void NumberSlider::DrawContent()
{
    const float px = UiPixelWidth(), py = UiPixelHeight();
    const float w = GetWidth(), h = GetHeight();
    BeginUiDrawing(0);
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Reaches one pixel beyond the gradient on every side, which leaves a black frame.
    DrawUiQuad(3.0f * px, 8.0f * py, w - 3.0f * px, h, kBlack);
    DrawHorizontalGradient(4.0f * px, 9.0f * py, w - 4.0f * px, h - py, minColor, maxColor);
    const float x = MarkerX();
    arrow->Draw(Rect(x, 0.0f, x + arrowWidth, arrowHeight));
}

// ---- ScrubWidget ----

ScrubWidget::~ScrubWidget()
{
    ReleaseMouse();
    SafeRelease(thumb);
}

void ScrubWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    // A repeated Eval would otherwise leak the previous thumb's reference.
    SafeRelease(thumb);
    thumb = CreateDrawable(node);
}

bool ScrubWidget::HandleMouse(const InputEvent& event)
{
    if (Drag(*this, dragging, event)) {
        const float span = GetWidth() - GetHeight();
        // Half the height centres the square thumb on the pointer: at width 200 and height 20,
        // local x 100 gives 90 / 180 = 0.5, drawn from 90 to 110.
        const float f = span > 0.0f ? (event.x - bounds.min.x - 0.5f * GetHeight()) / span : 0.0f;
        position = std::clamp(f, 0.0f, 1.0f);
        FireAction();
    }
    return true;
}

void ScrubWidget::DrawContent()
{
    if (!thumb)
        return;
    const float x = (GetWidth() - GetHeight()) * position;
    thumb->Draw(Rect(x, 0.0f, x + GetHeight(), GetHeight()));
}
