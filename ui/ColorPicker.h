#pragma once
// The colour chooser of the data editor's colour attributes, also open to UI definitions:
//
// - ColorSwatch ("colorSwatch"): a button showing the current colour (the alpha against black in
//   its lower-right half); a click opens its own ColorPickerWindowWidget as the window manager's
//   popup, below the swatch or above it when there is no room below. Every change made in the
//   popup updates the swatch at once and fires the swatch's "action":
//
//       colorSwatch ( id tint, bounds ( x 10, y 10, width 40, height 20 ), action ( tintChanged ) )
//
//       swatch->SetColor(Vector4(1, 0, 0, 1));  ...  in the action handler: swatch->GetColor(rgba);
//
//   Colours are Vector4 (r, g, b, a, each 0..1) here, apart from Widget's SetColor and GetColor of
//   the text colour, which the swatch and the popup keep.
//
// - ColorPickerWindowWidget: the popup, built in code: rows R, G, B, A with a label, a
//   NumberSlider and an EditWidget (the component times 255; Enter applies the four edits,
//   clamped to 0..255), a colour image to pick from, and previews of the colour the popup opened
//   with (click it to go back) and of the current colour.
//
// - ColorPicker ("colorPicker"): while the left button is held on it, the pixel under the pointer
//   is read and announced to the linked widgets as "colorChanged (%g, %g, %g)". The pixel is read
//   at the end of the next drawn frame, from the buffer being drawn (device/PixelReads.h), so the
//   announcement comes one frame after the pointer event; releasing the button fires the picker's
//   "action". Told "colorChanged r g b [a]" itself, it shows that colour as its background.
//
// Main thread only.

#include "core/Vector.h"
#include "device/PixelReads.h"
#include "ui/ButtonWidget.h"
#include "ui/WindowWidget.h"

class ColorSwatch;
class EditWidget;
class LabelWidget;
class NumberSlider;

class ColorPicker : public Widget, public PixelReadListener {
public:
    ~ColorPicker() override;

    // Left presses capture the pointer (counted); while one is held every event asks for the
    // pixel under the pointer; the last release fires "action". Every event is consumed.
    bool HandleMouse(const InputEvent& event) override;
    // "colorChanged r g b [a]" (a defaults to 1) becomes the background colour.
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int) override { return false; }
    // The cross-hair.
    int GetCursor() const override { return 1; }
    void OnPixelRead(int x, int y, const float rgb[3]) override;

    int GetPressCount() const { return pressCount; }
    // The window pixel under a point given in the parent's coordinates (UI units): the virtual
    // screen's offset taken off and divided by the UI scale.
    void PixelUnder(float x, float y, int& pixelX, int& pixelY) const;

private:
    int pressCount = 0;  // left presses not yet released
};

class ColorPickerWindowWidget : public WindowWidget {
public:
    // The window is named "<n>_colorSwatchWindow", n counting the windows made in the process.
    explicit ColorPickerWindowWidget(ColorSwatch* owner);

    // Grey, raised, in the font "attribute_small"; lays out the rows, the previews and the
    // colour image over the rectangle (the children are made once, by the constructor).
    void Create(float x0, float y0, float x1, float y1) override;
    // Closing, the popup's edits give up the keyboard.
    void Hide() override;
    // "colorChanged r g b" (the picker; from the old colour's preview, its own colour), Enter in
    // an edit or a slider moved: the colour changes (alpha from the A slider unless typed or
    // dragged), the swatch takes it and fires its action. Always true.
    bool HandleAction(Widget* source, DataNode* action) override;

    using WindowWidget::SetColor;
    // The colour the window opens with: both previews, the edits and the sliders.
    void SetColor(const Vector4& rgba);
    // Each edit shows its component times 255, rounded.
    void SetEdits(const Vector4& rgba);
    // Each slider stands at its component over a track running from that component at 0 to it
    // at 1 (the others from the colour, alpha 1 on the R, G and B tracks).
    void SetSliders(const Vector4& rgba);

    // The current colour (the new-colour preview's background colour).
    Vector4 GetNewColor() const;
    ColorPicker* GetPicker() const { return picker; }
    ColorPicker* GetOldColorPreview() const { return oldColor; }
    ColorPicker* GetNewColorPreview() const { return newColor; }
    NumberSlider* GetSlider(int i) const { return sliders[i]; }
    EditWidget* GetEdit(int i) const { return edits[i]; }
    LabelWidget* GetLabel(int i) const { return labels[i]; }

private:
    // The colour typed into the four edits, each clamped to 0..255, over 255.
    Vector4 ReadEdits() const;
    void ShowNewColor(const Vector4& rgba);

    bool laidOut = false;
    LabelWidget* labels[4] = {};   // children of the window
    NumberSlider* sliders[4] = {};
    EditWidget* edits[4] = {};
    LabelWidget* strip = nullptr;  // the black ground of the previews
    ColorSwatch* swatch;           // the owner; not owned
    ColorPicker* picker = nullptr;
    ColorPicker* oldColor = nullptr;
    ColorPicker* newColor = nullptr;
};

class ColorSwatch : public ButtonWidget {
public:
    ColorSwatch();
    ~ColorSwatch() override;

    // The button's rectangle; the popup is laid out at 180 x 140 pixels.
    void Create(float x0, float y0, float x1, float y1) override;
    // A click opens the popup instead of firing the action.
    bool HandleMouse(const InputEvent& event) override;
    bool Activate(int newState) override;
    bool HasContent() const override { return true; }
    // A black ground, the colour with its alpha in the lower-right triangle and opaque in the
    // upper-left one.
    void DrawContent() override;

    using ButtonWidget::GetColor;
    using ButtonWidget::SetColor;
    // The new-colour preview takes the colour, the swatch's background its opaque form.
    void SetColor(const Vector4& rgba);
    void GetColor(Vector4& rgba) const { rgba = pickerWindow->GetNewColor(); }
    // Opens the popup (laid out at 180 x 140 pixels of the current resolution) with the current
    // colour as its old and new colour, unless it is open.
    void Click();
    ColorPickerWindowWidget* GetPickerWindow() const { return pickerWindow; }

private:
    ColorPickerWindowWidget* pickerWindow;  // owned
    bool pressClosedPopup = false;           // the press being held closed the open popup
};
