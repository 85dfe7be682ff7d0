/*
 * Turns mouse, highlight and keyboard input into clicks and draws the button to match. HandleMouse
 * keeps the pressed flag and the mouse capture in step, while Activate clicks without them; both
 * go through Click. OnStateChanged leads to OnEnter and OnLeave, which set the hovered flag that
 * DrawContent weighs with the state and the anchor index to choose an image, a glow or a blink.
 * Each filled image slot owns one reference, even when two slots share a drawable.
 */
#include "ui/ButtonWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "ui/BorderDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/KeyMessage.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kButtonCursorArrow = 4;

void Replace(WidgetDrawable*& slot, WidgetDrawable* drawable)
{
    // The new reference comes first: if the slot is given the drawable it already holds, releasing
    // first could destroy it.
    if (drawable)
        drawable->AddRef();
    SafeRelease(slot);
    slot = drawable;
}

}  // namespace

ButtonWidget::~ButtonWidget()
{
    SafeRelease(normalDrawable);
    SafeRelease(overDrawable);
    SafeRelease(pushedDrawable);
}

// A missing attribute gives null silently; only a name without a definition is logged. If Eval
// fails, the new drawable is released here.
WidgetDrawable* ButtonWidget::LoadButtonImage(DataNode* def, const char* key, const char* buttonId)
{
    const char* name = def ? GetWidgetAttributeText(def, key, nullptr) : nullptr;
    if (!name)
        return nullptr;
    DataNode* image = FindDefinitionById("image", name);
    if (!image) {
        LogWarning("Can't find image '%s' for button '%s'.", name, buttonId ? buttonId : "");
        return nullptr;
    }
    auto* drawable = new ImageDrawable();
    if (!drawable->Eval(image)) {
        drawable->Release();
        return nullptr;
    }
    return drawable;
}

void ButtonWidget::Eval(DataNode* node)
{
    LabelWidget::Eval(node);
    if (!node)
        return;
    if (DataNode* click = node->FindChild("click"))
        clickMode = std::atoi(click->Value("1"));
    glowEnabled = CanGlow(false) && std::strcmp(GetWidgetAttributeText(node, "glow", "yes"), "yes") == 0;
    // A buttonDef replaces all three images, so one it does not name becomes null; without a
    // buttonDef the earlier images stay.
    if (DataNode* def = GetWidgetAttribute(node, "buttonDef")) {
        SafeRelease(normalDrawable);
        SafeRelease(overDrawable);
        SafeRelease(pushedDrawable);
        normalDrawable = LoadButtonImage(def, "normal", id.c_str());
        overDrawable = LoadButtonImage(def, "over", id.c_str());
        pushedDrawable = LoadButtonImage(def, "pushed", id.c_str());
        // BaseImage has no fallback of its own while pressed, so the normal image fills the pushed
        // slot. The extra reference matches the separate release of each slot.
        if (!pushedDrawable && normalDrawable) {
            pushedDrawable = normalDrawable;
            pushedDrawable->AddRef();
        }
    }
}

bool ButtonWidget::HandleMouse(const InputEvent& event)
{
    if (event.button != InputEvent::kLeft)
        return false;
    if (event.type == InputEvent::kButtonDown) {
        SetPressed(true);
        if (clickMode == kClickOnPress)
            Click();
        return true;
    }
    if (event.type == InputEvent::kButtonUp && pressed) {
        // The press and its capture end before Click, so the action runs with the button already
        // let go.
        SetPressed(false);
        if (clickMode == kClickOnRelease && IsInside(event.x, event.y))
            Click();
        return true;
    }
    return false;
}

bool ButtonWidget::OnStateChanged(int)
{
    if (state == kStateNormal)
        OnLeave();
    else if (state == kStateOver)
        OnEnter();
    return true;
}

void ButtonWidget::OnEnter()
{
    LabelWidget::OnEnter();
    hovered = !IsControllerNavigation();
    glowDirty = 1;
}

void ButtonWidget::OnLeave()
{
    Widget::OnLeave();
    LeaveTooltip();
    hovered = false;
}

bool ButtonWidget::HandleAnchorMove(int, int)
{
    return doubleHighlight && state == kStatePushed;
}

bool ButtonWidget::Activate(int newState)
{
    // This outlasts the call: later mouse clicks count on release, whatever mode was set before.
    clickMode = kClickOnRelease;
    if (doubleHighlight) {
        FlushInputDevices(nullptr);
        SetState(newState);
        // With double highlight, only a change to kStatePushed clicks; any other state just moves
        // the highlight and returns false.
        if (newState != kStatePushed)
            return false;
        Click();
        return true;
    }
    SetState(newState);
    Click();
    return true;
}

int ButtonWidget::GetCursor() const
{
    return kButtonCursorArrow;
}

void ButtonWidget::SetText(const char16_t* text)
{
    glowDirty = 1;
    LabelWidget::SetText(text);
}

void ButtonWidget::Click()
{
    PlaySound();
    FireAction();
}

void ButtonWidget::SetPressed(bool p)
{
    pressed = p;
    if (p)
        CaptureMouse();
    else
        ReleaseMouse();
}

void ButtonWidget::SetNormalDrawable(WidgetDrawable* drawable)
{
    Replace(normalDrawable, drawable);
}

void ButtonWidget::SetOverDrawable(WidgetDrawable* drawable)
{
    Replace(overDrawable, drawable);
}

void ButtonWidget::SetPushedDrawable(WidgetDrawable* drawable)
{
    Replace(pushedDrawable, drawable);
}

void ButtonWidget::Draw(WidgetDrawable* drawable, const Rect& r)
{
    if (drawable)
        drawable->Draw(r);
}

void ButtonWidget::DrawContent()
{
    gl.PushMatrix();
    if (pressed) {
        // A pressed button moves right and down.
        gl.Translatef(border->GetHalfInsetX(), -border->GetHalfInsetY(), 0.0f);
    }
    Rect r;
    GetContentRect(r);
    WidgetDrawable* base = BaseImage();
    if (state == kStateNormal) {
        Draw(base, r);
    } else if (anchorIndex == -1) {
        // Outside anchor navigation the pointer decides; a highlight that came from the controller
        // leaves hovered false and keeps the base image.
        if (!hovered)
            Draw(base, r);
        else if (overDrawable)
            overDrawable->Draw(r);
        else if (glowEnabled)
            DrawGlow(*this, bounds, false);
    } else {
        switch (CurrentHighlightAction()) {
        case kHighlightOver:
            Draw(overDrawable ? overDrawable : base, r);
            break;
        case kHighlightGlow:
            // Rendered once and kept while the picture stays; without the targets the base image
            // stands for it.
            if (!DrawGlow(*this, bounds, true))
                Draw(base, r);
            break;
        case kHighlightBlink: {
            if (blinkPhase < kBlinkPeriodMs / 2) {
                if (!DrawGlow(*this, bounds, true))
                    Draw(base, r);
            } else {
                Draw(base, r);
            }
            // Adds the time since the last update, in unsigned arithmetic that survives a wrap of
            // the clock. Phase 990 with 16 ms passed gives 1006 % 1000 = 6, which starts the glow
            // half again. The picture was chosen above, so the new phase shows at the next draw.
            const std::uint32_t now = gRenderDevice ? gRenderDevice->GetTimeMs() : 0;
            blinkPhase = static_cast<int>((static_cast<std::uint32_t>(blinkPhase) - blinkTime + now) %
                                          static_cast<std::uint32_t>(kBlinkPeriodMs));
            blinkTime = now;
            break;
        }
        default:
            Draw(base, r);
            break;
        }
    }
    // Restored before the label draws, so the pressed shift above moves only the image or glow.
    gl.PopMatrix();
    LabelWidget::DrawContent();
}

void ButtonWidget::Glow(float width, float height)
{
    gl.PushMatrix();
    gl.Translatef((width - GetWidth()) * 0.5f, (height - GetHeight()) * 0.5f, 0.0f);
    if (normalDrawable) {
        Rect r;
        GetContentRect(r);
        normalDrawable->Draw(r);
    } else {
        // Without a normal image the label's text, in grey, gives the glow its shape. The colour
        // is copied because SetColorRGBA may overwrite what GetColor points to.
        float saved[4];
        std::memcpy(saved, GetColor(), sizeof(saved));
        static const float kGrey[4] = {0.7f, 0.7f, 0.7f, 1.0f};
        SetColorRGBA(kGrey);
        LabelWidget::DrawContent();
        SetColorRGBA(saved);
    }
    gl.PopMatrix();
}
