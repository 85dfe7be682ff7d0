#include "ui/CheckWidget.h"

#include "core/DataNode.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "platform/Gl.h"
#include "ui/BorderDrawable.h"
#include "ui/ButtonWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

CheckWidget::~CheckWidget()
{
    ReleaseMouse();
    SafeRelease(backImage);
    SafeRelease(checkImage);
}

void CheckWidget::Eval(DataNode* node)
{
    if (!node)
        return;
    textMargin = static_cast<float>(std::atof(GetWidgetAttributeText(node, "textMargin", "1.0")));
    LabelWidget::Eval(node);
    isChecked = std::strcmp(GetWidgetAttributeText(node, "check", "false"), "true") == 0;
    glowEnabled = CanGlow(false) && std::strcmp(GetWidgetAttributeText(node, "glow", "no"), "yes") == 0;
    const char* position = GetWidgetAttributeText(node, "checkPosition", "left");
    checkPosition = std::strcmp(position, "right") == 0 ? kRight
                  : std::strcmp(position, "top") == 0   ? kTop
                  : std::strcmp(position, "bottom") == 0 ? kBottom
                                                          : kLeft;
    checkHeight = static_cast<float>(std::atof(GetWidgetAttributeText(node, "checkHeight", "0")));
    if (DataNode* def = GetWidgetAttribute(node, "checkDef")) {
        SafeRelease(checkImage);
        SafeRelease(backImage);
        checkImage = ButtonWidget::LoadButtonImage(def, "checkImage", GetName());
        backImage = ButtonWidget::LoadButtonImage(def, "backImage", GetName());
    }
    Layout();
}

void CheckWidget::Layout()
{
    const float insetX = border ? border->GetInsetX() : 0.0f;
    const float insetY = border ? border->GetInsetY() : 0.0f;
    const float width = GetWidth(), height = GetHeight();
    const Rect inner(insetX + marginX, insetY + marginY, width - marginX - insetX, height - marginY - insetY);
    textRect = inner;
    const bool across = checkPosition == kTop || checkPosition == kBottom;
    const float size = checkHeight > 0.0f ? checkHeight : (across ? width : height);
    float w = size;
    if (backImage && backImage->GetKind() == WidgetDrawable::kImage) {
        auto* image = static_cast<ImageDrawable*>(backImage);
        const float ih = std::fabs(image->GetHeight());
        if (ih > 0.0f)
            w = size * std::fabs(image->GetWidth()) / ih;
    }
    // The box is square in pixels, whatever the virtual screen's shape.
    const float px = UiPixelWidth();
    const float a = px > 0.0f ? UiPixelHeight() / px : 1.0f;
    const float boxHeight = size * a;
    switch (checkPosition) {
    case kRight: {
        const float y0 = std::ceil((height - size) * 0.5f);
        checkRect = Rect(inner.max.x - w, y0, inner.max.x, y0 + boxHeight);
        textRect.max.x = checkRect.min.x - textMargin;
        break;
    }
    case kTop: {
        const float x0 = std::floor((width - w) * 0.5f);
        checkRect = Rect(x0, inner.max.y - boxHeight, x0 + w, inner.max.y);
        textRect.max.y = checkRect.min.y - textMargin;
        break;
    }
    case kBottom: {
        const float x0 = std::ceil((width - w) * 0.5f);
        checkRect = Rect(x0, inner.min.y, x0 + w, inner.min.y + boxHeight);
        textRect.min.y = checkRect.max.y + textMargin;
        break;
    }
    default: {
        const float y0 = std::ceil((height - size) * 0.5f);
        checkRect = Rect(inner.min.x, y0, inner.min.x + w, y0 + boxHeight);
        textRect.min.x = checkRect.max.x + textMargin;
        break;
    }
    }
}

void CheckWidget::SetPressed(bool on)
{
    pressed = on;
    if (on)
        CaptureMouse();
    else
        ReleaseMouse();
}

void CheckWidget::Toggle()
{
    isChecked = !isChecked;
    PlaySound();
    FireAction();
}

bool CheckWidget::HandleMouse(const InputEvent& event)
{
    if (event.button != InputEvent::kLeft)
        return false;
    if (event.type == InputEvent::kButtonDown) {
        SetPressed(true);
        return true;
    }
    if (event.type == InputEvent::kButtonUp && pressed) {
        SetPressed(false);
        if (IsInside(event.x, event.y))
            Toggle();
        return true;
    }
    return false;
}

bool CheckWidget::Activate(int newState)
{
    SetPressed(true);
    Toggle();
    SetState(newState);
    // Keyboard activation does not hold the mouse.
    SetPressed(false);
    return true;
}

void CheckWidget::OnEnter()
{
    hovered = !IsControllerNavigation();
    SetGlowDirty();
    LabelWidget::OnEnter();
}

void CheckWidget::OnLeave()
{
    hovered = false;
    LabelWidget::OnLeave();
}

bool CheckWidget::OnStateChanged(int)
{
    for (Widget* listener : listeners)
        listener->SetState(state);
    return true;
}

void CheckWidget::DrawContent()
{
    const int h = state == kStateOver ? onSelectAction : state == kStatePushed ? onFocusAction : kHighlightNone;
    if (h == kHighlightGradation)
        DrawGradation(textRect);
    const bool glows = h == kHighlightOver || h == kHighlightGlow || (hovered && glowEnabled);
    if (glows)
        DrawGlow(*this, bounds, false);
    else if (front)
        front->Draw(textRect);
    if (backImage) {
        backImage->Draw(checkRect);
        if (isChecked && checkImage)
            checkImage->Draw(checkRect);
        return;
    }
    const float rgba[4] = {fgColor[0], fgColor[1], fgColor[2], fgColor[3]};
    BeginUiDrawing(0);
    gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    const float x = checkRect.min.x, y = checkRect.min.y, w = checkRect.Width(), bh = checkRect.Height();
    gl.Begin(GL_LINE_LOOP);
    gl.Vertex2f(x, y);
    gl.Vertex2f(x + w, y);
    gl.Vertex2f(x + w, y + bh);
    gl.Vertex2f(x, y + bh);
    gl.End();
    if (isChecked) {
        gl.Begin(GL_LINE_STRIP);
        gl.Vertex2f(x + 0.25f * w, y + 0.75f * bh);
        gl.Vertex2f(x + 0.5f * w, y + 0.25f * bh);
        gl.Vertex2f(x + 0.75f * w, y + 0.75f * bh);
        gl.End();
    }
}

void CheckWidget::Glow(float width, float height)
{
    gl.PushMatrix();
    gl.Translatef((width - GetWidth()) * 0.5f, (height - GetHeight()) * 0.5f, 0.0f);
    if (front)
        front->Draw(textRect);
    gl.PopMatrix();
}
