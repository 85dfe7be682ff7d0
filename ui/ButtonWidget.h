#pragma once
// ButtonWidget: a label that reacts to clicks ("button" in the UI data).
//
// It shows one of three state images (normal, over under the pointer, pushed while the left
// button is held), plays its sound and dispatches its "action" when clicked, and can glow or
// blink when it is the keyboard anchor:
//
//     button
//         id okButton
//         buttonDef ( normal btnN, over btnO, pushed btnP )   // image definitions by id
//         text "${str_ok}"
//         click 1                   // 1: on release inside (default); 0: on press; other: never
//         glow no                   // no glow under the pointer when there is no over image
//         action ( closeModal )
//
// While pressed the button is in the window manager's capture list, so it hears the release
// even outside itself; released outside, it does not click. Keyboard and controller activation
// (Activate) always clicks. Main thread only.

#include "ui/Glow.h"
#include "ui/LabelWidget.h"

class ButtonWidget : public LabelWidget, public Glowable {
public:
    // Click modes ("click").
    static constexpr int kClickOnPress = 0;
    static constexpr int kClickOnRelease = 1;
    // A blink shows the glow for the first half of each period.
    static constexpr int kBlinkPeriodMs = 1000;

    ButtonWidget() = default;
    ~ButtonWidget() override;

    const char* GetTypeName() const override { return "button"; }
    // The label's attributes, "click", "glow", "buttonDef" ( normal, over, pushed ).
    void Eval(DataNode* node) override;
    // The left button only: press captures (and clicks in mode 0), release inside clicks in
    // mode 1.
    bool HandleMouse(const InputEvent& event) override;
    bool HasContent() const override { return normalDrawable != nullptr; }
    // 0 leaves, 1 enters, 2 nothing; always true.
    bool OnStateChanged(int oldState) override;
    void DrawContent() override;
    void OnEnter() override;
    void OnLeave() override;
    // A selected double-highlight button keeps the keyboard anchor.
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    bool Activate(int newState) override;
    int GetCursor() const override;
    bool IsPressed() const override { return pressed; }
    void SetText(const char16_t* text) override;
    using LabelWidget::SetText;
    void Glow(float width, float height) override;

    // The sound, then the "action" (a toggle also flips its state).
    virtual void Click();
    // Pressed buttons are in the capture list.
    void SetPressed(bool p);
    // Take a reference (null clears).
    void SetNormalDrawable(WidgetDrawable* drawable);
    void SetOverDrawable(WidgetDrawable* drawable);
    void SetPushedDrawable(WidgetDrawable* drawable);
    WidgetDrawable* GetNormalDrawable() const { return normalDrawable; }
    WidgetDrawable* GetOverDrawable() const { return overDrawable; }
    WidgetDrawable* GetPushedDrawable() const { return pushedDrawable; }
    void SetClickMode(int mode) { clickMode = mode; }
    int GetClickMode() const { return clickMode; }
    void SetGlowEnabled(bool on) { glowEnabled = on; }
    bool IsGlowEnabled() const { return glowEnabled; }
    bool IsHovered() const { return hovered; }

    // An image definition named by def's attribute key, as a new drawable (one reference for
    // the caller); null, with "Can't find image '%s' for button '%s'.", when there is no such
    // definition.
    static WidgetDrawable* LoadButtonImage(DataNode* def, const char* key, const char* buttonId);

private:
    // The pushed image while pressed, else the normal one.
    WidgetDrawable* BaseImage() const { return pressed ? pushedDrawable : normalDrawable; }
    static void Draw(WidgetDrawable* drawable, const Rect& r);

    int clickMode = kClickOnRelease;
    bool glowEnabled = true;
    bool pressed = false;
    bool hovered = false;
    WidgetDrawable* normalDrawable = nullptr;   // one reference each; may be null
    WidgetDrawable* overDrawable = nullptr;
    WidgetDrawable* pushedDrawable = nullptr;
    int blinkPhase = 999;                       // ms within the blink period
    std::uint32_t blinkTime = 0;                // clock of the last blink update
};
