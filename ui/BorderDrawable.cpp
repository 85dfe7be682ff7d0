/*
 * Draws a widget's frame as nested one-pixel lines, from the outer edge inwards. Eval, SetStyle
 * and SetColors set the colours and the line count, and each change of the count renews the insets
 * that keep content clear of the frame. Draw reads the owner's highlight and pressed state afresh,
 * so a change of state needs no call here. Until SetWidget has given an owner, nothing is drawn.
 */
#include "ui/BorderDrawable.h"

#include "core/DataNode.h"
#include "platform/Gl.h"
#include "ui/UiDrawing.h"
#include "ui/Widget.h"
#include "ui/WidgetData.h"

#include <cstring>

namespace {

struct BorderStyle {
    const char* name;
    float upperLeft;   // grey level
    float lowerRight;
    int thickness;
};

const BorderStyle kStyles[] = {
    {"flat", 0.5f, 0.5f, 2},         {"sunken", 0.5f, 1.0f, 2},  {"thinGrayFlat", 0.4f, 0.4f, 1},
    {"blackFlat", 0.0f, 0.0f, 1},    {"raised", 1.0f, 0.5f, 2},  {"default", 1.0f, 0.5f, 2},
};

constexpr float kFocusGrey = 0.1f;

void SetGrey(float* rgba, float grey)
{
    rgba[0] = rgba[1] = rgba[2] = grey;
    rgba[3] = 1.0f;
}

}  // namespace

BorderDrawable::BorderDrawable() : WidgetDrawable(kBorder)
{
}

WidgetDrawable* BorderDrawable::Clone() const
{
    // The copy takes the widget pointer too, so it follows the same widget until SetWidget is
    // called on it.
    return new BorderDrawable(*this);
}

bool BorderDrawable::Eval(DataNode* node)
{
    const char* look = node ? node->Value(nullptr) : nullptr;
    // Tested before the style names: "color" is not in kStyles, so SetStyle would take it for an
    // unknown name and clear the border.
    if (look && std::strcmp(look, "color") == 0) {
        float upperLeft[4], lowerRight[4], focus[4];
        ParseColor(node->GetString("color.upperLeft", "#FFFFFFFF"), upperLeft);
        ParseColor(node->GetString("color.lowerRight", "#7D7D7DFF"), lowerRight);
        ParseColor(node->GetString("color.focus", "#080808FF"), focus);
        SetColors(focus, upperLeft, lowerRight, node->GetInt("color.thick", 2));
    } else if (look) {
        SetStyle(look);
    }
    if (node) {
        const char* side = node->GetString("attached", "");
        if (std::strcmp(side, "bottom") == 0)
            attached = kAttachedBottom;
        else if (std::strcmp(side, "top") == 0)
            attached = kAttachedTop;
    }
    UpdateInsets();
    return true;
}

void BorderDrawable::SetStyle(const char* name)
{
    for (const BorderStyle& style : kStyles) {
        if (name && std::strcmp(name, style.name) == 0) {
            SetGrey(upperLeftColor, style.upperLeft);
            SetGrey(lowerRightColor, style.lowerRight);
            SetGrey(focusColor, kFocusGrey);
            thickness = style.thickness;
            UpdateInsets();
            return;
        }
    }
    // Only the line count and insets go to zero; the colours and the attached side stay.
    ClearBorder();
}

void BorderDrawable::SetColors(const float focus[4], const float upperLeft[4], const float lowerRight[4], int thick)
{
    std::memcpy(focusColor, focus, sizeof(focusColor));
    std::memcpy(upperLeftColor, upperLeft, sizeof(upperLeftColor));
    std::memcpy(lowerRightColor, lowerRight, sizeof(lowerRightColor));
    // A negative count of lines draws nothing, as 0 does; data asking for thousands of lines
    // gets the most a frame can sensibly have.
    thickness = thick > 0 ? (thick < kMaxThickness ? thick : kMaxThickness) : 0;
    UpdateInsets();
}

void BorderDrawable::ClearBorder()
{
    thickness = 0;
    insetX = 0.0f;
    insetY = 0.0f;
}

void BorderDrawable::SetAttached(const char* text)
{
    if (!text)
        return;
    if (std::strcmp(text, "bottom") == 0)
        attached = kAttachedBottom;
    else if (std::strcmp(text, "top") == 0)
        attached = kAttachedTop;
}

// Keeps the pixel size of this moment, while Draw asks for it each time; if it changes, the insets
// stay old until the next call.
void BorderDrawable::UpdateInsets()
{
    // Both insets step by the horizontal pixel size.
    insetX = static_cast<float>(thickness) * UiPixelWidth();
    insetY = insetX;
}

void BorderDrawable::Draw(const Rect& rect)
{
    if (thickness <= 0 || !widget)
        return;
    const float w = rect.Width();
    const float h = rect.Height();
    const float px = UiPixelWidth();
    const float py = UiPixelHeight();
    float ox = 0.0f, oy = 0.0f;
    BeginUiDrawing(0);
    int line = 0;
    // The focus frame takes the outer half of the lines instead of adding any: thickness 2 gives
    // one focus line and one bevel line, while thickness 1 gives 1 / 2 = 0 focus lines.
    if (widget->GetState() != 0 && !noFocusFrame) {
        gl.Color4f(focusColor[0], focusColor[1], focusColor[2], focusColor[3]);
        for (; line < thickness / 2; ++line) {
            gl.Begin(GL_LINE_LOOP);
            gl.Vertex2f(ox, oy);
            gl.Vertex2f(w - ox, oy);
            gl.Vertex2f(w - ox, h - oy);
            gl.Vertex2f(ox, h - oy);
            gl.End();
            ox += px;
            oy += py;
        }
    }
    const bool pressed = widget->IsPressed();
    const float* a = pressed ? lowerRightColor : upperLeftColor;
    const float* b = pressed ? upperLeftColor : lowerRightColor;
    // Carries on from the line and offsets the focus loop reached. The first strip runs up the
    // left side and along the top, the second down the right side and along the bottom; an
    // attached side drops its strip's last point, and with it that edge.
    for (; line < thickness; ++line) {
        gl.Color4f(a[0], a[1], a[2], a[3]);
        gl.Begin(GL_LINE_STRIP);
        gl.Vertex2f(ox, oy);
        gl.Vertex2f(ox, h - oy);
        if (attached != kAttachedTop)
            gl.Vertex2f(w - ox, h - oy);
        gl.End();
        gl.Color4f(b[0], b[1], b[2], b[3]);
        gl.Begin(GL_LINE_STRIP);
        gl.Vertex2f(w - ox, h - oy);
        gl.Vertex2f(w - ox, oy);
        if (attached != kAttachedBottom)
            gl.Vertex2f(ox, oy);
        gl.End();
        ox += px;
        oy += py;
    }
}

bool BorderDrawable::DrawDimmed(const Rect&)
{
    return false;
}

void BorderDrawable::SetColor(const float*)
{
}
