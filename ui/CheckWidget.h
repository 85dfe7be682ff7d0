#pragma once
// CheckWidget: a label with a check box left, right, above or below its text ("check" in data),
// toggled by a click released on it or by keyboard activation; each toggle plays the click sound
// and fires "action":
//
//     check
//         id ghost
//         bounds ( x 0  y 0  width 160  height 20 )
//         text "Show ghost"  font default
//         check true                        // starts checked
//         checkPosition right               // "left" (default), "right", "top", "bottom"
//         checkHeight 12                    // 0: the widget's height (or width above or below)
//         checkDef ( checkImage tick  backImage box )   // image ids; without: lines
//         glow yes
//         action ( toggleGhost )
//
// Main thread only.

#include "ui/Glow.h"
#include "ui/LabelWidget.h"

class CheckWidget : public LabelWidget, public Glowable {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int kTop = 2;
    static constexpr int kBottom = 3;

    CheckWidget() = default;
    ~CheckWidget() override;

    const char* GetTypeName() const override { return "check"; }
    void Create(float x0, float y0, float x1, float y1) override { Widget::Create(x0, y0, x1, y1); }
    void Eval(DataNode* node) override;
    // A press captures; a release on the widget toggles.
    bool HandleMouse(const InputEvent& event) override;
    // The linked listeners take the same state.
    bool OnStateChanged(int oldState) override;
    bool HasContent() const override { return true; }
    void DrawContent() override;
    void Layout() override;
    void OnEnter() override;
    void OnLeave() override;
    // Keyboard activation toggles.
    bool Activate(int newState) override;
    void Glow(float width, float height) override;

    void SetPressed(bool on);
    void Toggle();
    const Rect& GetCheckRect() const { return checkRect; }
    const Rect& GetTextRect() const { return textRect; }

    bool isChecked = false;

private:
    int checkPosition = kLeft;
    float checkHeight = 0.0f;
    bool pressed = false;
    bool glowEnabled = false;
    bool hovered = false;
    WidgetDrawable* backImage = nullptr;   // one reference each; may be null
    WidgetDrawable* checkImage = nullptr;
    Rect checkRect;
    Rect textRect;
    float textMargin = 1.0f;
};
