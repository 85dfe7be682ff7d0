#pragma once
// NumberDecalWidget ("numberDecal"): one digit of the tuning shop's number decal picker, a big
// yellow figure ("numberBtn") between an up and a down button ("upBtn", "downBtn"). The buttons
// show while the digit is highlighted (the shop highlights the digit being set); the keyboard's
// up and down press them. Each change sends "updateNumber" up to the shop, which turns the three
// digits into a decal id.
//
//     numberDecal
//         id oneDigit
//         button ( id upBtn ... )  button ( id numberBtn ... )  button ( id downBtn ... )
//
// The figure is the image "bigYellow<digit>". Main thread only.

#include "ui/WindowWidget.h"

class ButtonWidget;

class NumberDecalWidget : public WindowWidget {
public:
    NumberDecalWidget() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int oldState) override;
    bool HandleAnchorMove(int columnStep, int rowStep) override;

    // The up and down buttons show while the digit is highlighted (state not 0).
    void RefreshButtons();
    int GetValue() const { return value; }
    ButtonWidget* GetUpButton() const { return upBtn; }
    ButtonWidget* GetDownButton() const { return downBtn; }
    ButtonWidget* GetNumberButton() const { return numberBtn; }

private:
    void RefreshImage();

    ButtonWidget* upBtn = nullptr;
    ButtonWidget* downBtn = nullptr;
    ButtonWidget* numberBtn = nullptr;
    int value = 0;  // 0..9
};
