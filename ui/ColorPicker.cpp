#include "ui/ColorPicker.h"

#include "core/DataNode.h"
#include "core/Text.h"
#include "device/Cursor.h"
#include "device/InputEvent.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/NumberSlider.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int gPickerWindowCount = 0;

// The popup's size in pixels.
constexpr float kWindowWidthPixels = 180.0f;
constexpr float kWindowHeightPixels = 140.0f;

const char16_t* const kRowNames[4] = {u"R", u"G", u"B", u"A"};

// A component read from an action argument: a number, anything else 0.
float ArgumentAt(DataNode* action, int i, float fallback)
{
    DataNode* arg = action->ChildAt(i);
    return arg ? static_cast<float>(std::atof(arg->Name())) : fallback;
}

void ToArray(const Vector4& v, float out[4])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

Vector4 FromArray(const float c[4])
{
    return Vector4(c[0], c[1], c[2], c[3]);
}

// One untextured triangle after BeginUiDrawing(0).
void DrawUiTriangle(float x0, float y0, float x1, float y1, float x2, float y2, const float rgba[4])
{
    gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex2f(x0, y0);
    gl.Vertex2f(x1, y1);
    gl.Vertex2f(x2, y2);
    gl.End();
}

}  // namespace

// ---- ColorPicker ----

ColorPicker::~ColorPicker()
{
    if (gRenderDevice)
        gRenderDevice->GetPixelReads().Cancel(this);
    ReleaseMouse();
}

void ColorPicker::PixelUnder(float x, float y, int& pixelX, int& pixelY) const
{
    float ox = 0.0f, oy = 0.0f;
    GetParentOrigin(ox, oy);
    // The UI projection puts the virtual screen's left and bottom edges on the viewport's.
    int left = 0, top = 0, right = 0, bottom = 0;
    UiContext* hooks = GetUiContext();
    if (!hooks || !hooks->GetVirtualScreen(left, top, right, bottom))
        left = bottom = 0;
    const float ux = ox + x - static_cast<float>(left);
    const float uy = oy + y - static_cast<float>(bottom);
    const double px = std::floor(static_cast<double>(ux) / static_cast<double>(UiPixelWidth()));
    const double py = std::floor(static_cast<double>(uy) / static_cast<double>(UiPixelHeight()));
    // Far off the screen stays far off the screen, without overflowing an int; a position that
    // is no number is off the screen too.
    pixelX = std::isnan(px) ? -1 : static_cast<int>(std::clamp(px, -1.0, 1e9));
    pixelY = std::isnan(py) ? -1 : static_cast<int>(std::clamp(py, -1.0, 1e9));
}

bool ColorPicker::HandleMouse(const InputEvent& event)
{
    if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonDown) {
        if (pressCount == 0)
            CaptureMouse();
        ++pressCount;
    } else if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonUp && pressCount > 0) {
        if (--pressCount == 0) {
            ReleaseMouse();
            FireAction();
            return true;
        }
    }
    if (pressCount > 0 && gRenderDevice) {
        int x = 0, y = 0;
        PixelUnder(event.x, event.y, x, y);
        gRenderDevice->GetPixelReads().Request(x, y, this);
    }
    return true;
}

void ColorPicker::OnPixelRead(int, int, const float rgb[3])
{
    char text[96];
    std::snprintf(text, sizeof(text), "colorChanged (%g, %g, %g)", rgb[0], rgb[1], rgb[2]);
    DataNode message("__none__");
    message.ParseText(text);
    NotifyListeners(&message);
}

bool ColorPicker::HandleAction(Widget*, DataNode* action)
{
    if (!action || std::strcmp(action->Name(), "colorChanged") != 0)
        return false;
    const float rgba[4] = {ArgumentAt(action, 0, 0.0f), ArgumentAt(action, 1, 0.0f), ArgumentAt(action, 2, 0.0f),
                           ArgumentAt(action, 3, 1.0f)};
    SetBackgroundColor(rgba);
    return true;
}

// ---- ColorPickerWindowWidget ----

ColorPickerWindowWidget::ColorPickerWindowWidget(ColorSwatch* owner) : swatch(owner)
{
    const std::string name = std::to_string(gPickerWindowCount++) + "_colorSwatchWindow";
    SetName(name);
    for (int i = 0; i < 4; ++i) {
        labels[i] = new LabelWidget();
        sliders[i] = new NumberSlider();
        edits[i] = new EditWidget();
        AddChild(labels[i], false);
        AddChild(sliders[i], false);
        AddChild(edits[i], false);
    }
    strip = new LabelWidget();
    oldColor = new ColorPicker();
    newColor = new ColorPicker();
    picker = new ColorPicker();
    oldColor->SetName(name + "_oldColor");
    newColor->SetName(name + "_newColor");
    picker->SetName(name + "_picker");
    AddChild(strip, false);
    AddChild(oldColor, false);
    AddChild(newColor, false);
    AddChild(picker, false);
    picker->AddListener(this);
    oldColor->AddListener(this);
}

void ColorPickerWindowWidget::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    static const float kGrey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const float kInk[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    SetBackgroundColor(kGrey);
    SetColorRGBA(kInk);
    SetFont("attribute_small");
    SetBorderStyle("raised");

    const float px = UiPixelWidth(), py = UiPixelHeight();
    const float w = GetWidth(), h = GetHeight();
    // The first layout makes the children take the window's style; later ones only move them,
    // so the colours they show stay.
    const bool first = !laidOut;
    laidOut = true;
    const auto place = [first](Widget* child, float left, float bottom, float right, float top) {
        if (first)
            child->Create(left, bottom, right, top);
        else
            child->SetBounds(left, bottom, right, top);
    };
    for (int i = 0; i < 4; ++i) {
        const float base = h - (22.0f + 20.0f * static_cast<float>(i)) * py;
        place(labels[i], 5.0f * px, base, 20.0f * px, base + 19.0f * py);
        place(sliders[i], 20.0f * px, base, w - 50.0f * px, base + 18.0f * py);
        place(edits[i], w - 50.0f * px, base, w - 3.0f * px, base + 19.0f * py);
        if (first) {
            labels[i]->SetText(kRowNames[i]);
            labels[i]->SetBorderStyle("none");
            sliders[i]->SetRange(0.0f, 1.0f);
            sliders[i]->SetBorderStyle("none");
            edits[i]->SetBorderStyle("sunken");
        }
    }
    place(strip, 0.0f, 0.0f, w, 10.0f * py);
    place(oldColor, 0.0f, 0.0f, w / 2.0f, 10.0f * py);
    place(newColor, w / 2.0f, 0.0f, w, 10.0f * py);
    place(picker, 0.0f, 10.0f * py, w, h - 83.0f * py);
    if (first) {
        static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        strip->SetBackgroundColor(kBlack);
        strip->SetBorderStyle("none");
        oldColor->SetBorderStyle("none");
        newColor->SetBorderStyle("none");
        picker->SetBackgroundImage("Interface/ui_colorpicker.tex");
        picker->SetBorderStyle("none");
    }
    SetVisible(true);
}

void ColorPickerWindowWidget::Hide()
{
    // A focused edit takes every key first, shown or not.
    for (EditWidget* edit : edits) {
        if (edit->GetState() == kStatePushed)
            edit->SetState(kStateNormal);
    }
    WindowWidget::Hide();
}

Vector4 ColorPickerWindowWidget::GetNewColor() const
{
    return FromArray(newColor->GetBgColor());
}

void ColorPickerWindowWidget::ShowNewColor(const Vector4& rgba)
{
    float c[4];
    ToArray(rgba, c);
    newColor->SetBackgroundColor(c);
}

void ColorPickerWindowWidget::SetColor(const Vector4& rgba)
{
    float c[4];
    ToArray(rgba, c);
    oldColor->SetBackgroundColor(c);
    newColor->SetBackgroundColor(c);
    SetEdits(rgba);
    SetSliders(rgba);
}

void ColorPickerWindowWidget::SetEdits(const Vector4& rgba)
{
    float c[4];
    ToArray(rgba, c);
    for (int i = 0; i < 4; ++i) {
        // Rounded: 128 / 255 times 255 falls a hair short of 128 in floats. A component an
        // action brought from outside 0..1 shows at the nearer end.
        const double component = std::isnan(c[i]) ? 0.0 : std::clamp(static_cast<double>(c[i]), 0.0, 1.0);
        const long value = std::lround(component * 255.0);
        const std::string text = std::to_string(value);
        edits[i]->SetText(std::u16string(text.begin(), text.end()).c_str());
    }
}

void ColorPickerWindowWidget::SetSliders(const Vector4& rgba)
{
    float c[4];
    ToArray(rgba, c);
    for (int i = 0; i < 4; ++i) {
        float low[4] = {c[0], c[1], c[2], 1.0f};
        float high[4] = {c[0], c[1], c[2], 1.0f};
        if (i == 3) {
            low[3] = 0.0f;
        } else {
            low[i] = 0.0f;
            high[i] = 1.0f;
        }
        sliders[i]->SetColors(low, high);
        sliders[i]->value = c[i];
    }
}

Vector4 ColorPickerWindowWidget::ReadEdits() const
{
    float c[4];
    for (int i = 0; i < 4; ++i) {
        const std::string text = Utf16ToUtf8(edits[i]->GetText());
        double value = std::atof(text.c_str());
        // Whatever was typed ("999", "-4", "nan") stays a component.
        if (!std::isfinite(value))
            value = std::isinf(value) && value > 0.0 ? 255.0 : 0.0;
        c[i] = static_cast<float>(std::clamp(value, 0.0, 255.0) / 255.0);
    }
    return FromArray(c);
}

bool ColorPickerWindowWidget::HandleAction(Widget* source, DataNode* action)
{
    const auto isOneOf = [source](auto* const (&children)[4]) {
        return std::find(std::begin(children), std::end(children), source) != std::end(children);
    };
    if (action && std::strcmp(action->Name(), "colorChanged") == 0) {
        Vector4 rgba(ArgumentAt(action, 0, 0.0f), ArgumentAt(action, 1, 0.0f), ArgumentAt(action, 2, 0.0f),
                     sliders[3]->value);
        // The old colour's preview shows its colour blended over the black strip when it is not
        // opaque: going back takes the colour itself, not the pixel.
        if (source == oldColor) {
            const float* old = oldColor->GetBgColor();
            rgba = Vector4(old[0], old[1], old[2], sliders[3]->value);
        }
        SetEdits(rgba);
        SetSliders(rgba);
        ShowNewColor(rgba);
    } else if (isOneOf(edits)) {
        const Vector4 rgba = ReadEdits();
        SetSliders(rgba);
        ShowNewColor(rgba);
    } else if (isOneOf(sliders)) {
        const Vector4 rgba(sliders[0]->value, sliders[1]->value, sliders[2]->value, sliders[3]->value);
        SetSliders(rgba);
        SetEdits(rgba);
        ShowNewColor(rgba);
    }
    if (swatch) {
        swatch->SetColor(GetNewColor());
        swatch->FireAction();
    }
    return true;
}

// ---- ColorSwatch ----

ColorSwatch::ColorSwatch() : pickerWindow(new ColorPickerWindowWidget(this)) {}

ColorSwatch::~ColorSwatch()
{
    // The window manager forgets the popup as it goes, open or not.
    delete pickerWindow;
}

void ColorSwatch::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    pickerWindow->Create(0.0f, 0.0f, kWindowWidthPixels * UiPixelWidth(), kWindowHeightPixels * UiPixelHeight());
}

void ColorSwatch::SetColor(const Vector4& rgba)
{
    float c[4];
    ToArray(rgba, c);
    pickerWindow->GetNewColorPreview()->SetBackgroundColor(c);
    const float opaque[4] = {rgba.x, rgba.y, rgba.z, 1.0f};
    SetBackgroundColor(opaque);
}

void ColorSwatch::Click()
{
    WindowManager* manager = GetUiWindowManager();
    if (manager && manager->GetPopup() == pickerWindow)
        return;
    // Laid out again at the current UI scale: 180 x 140 pixels whatever the resolution now is.
    pickerWindow->Create(0.0f, 0.0f, kWindowWidthPixels * UiPixelWidth(), kWindowHeightPixels * UiPixelHeight());
    float x = 0.0f, y = 0.0f;
    LocalToScreen(x, y);
    const float height = pickerWindow->GetHeight();
    if (y - height < 0.0f)
        y = y + GetHeight() + height;
    pickerWindow->SetTopLeft(x, y);
    pickerWindow->SetColor(pickerWindow->GetNewColor());
    if (manager)
        manager->OpenPopup(pickerWindow);
}

bool ColorSwatch::HandleMouse(const InputEvent& event)
{
    if (event.button != InputEvent::kLeft)
        return false;
    if (event.type == InputEvent::kButtonDown) {
        // A press on the swatch that closed its own popup only closes it.
        WindowManager* manager = GetUiWindowManager();
        pressClosedPopup = manager && manager->GetPopupClosedByClick() == pickerWindow;
        SetPressed(true);
        if (GetClickMode() == kClickOnPress && !pressClosedPopup)
            Click();
        return true;
    }
    if (event.type == InputEvent::kButtonUp && IsPressed()) {
        SetPressed(false);
        if (GetClickMode() == kClickOnRelease && IsInside(event.x, event.y) && !pressClosedPopup)
            Click();
        pressClosedPopup = false;
        return true;
    }
    return false;
}

bool ColorSwatch::Activate(int newState)
{
    SetState(newState);
    Click();
    return true;
}

void ColorSwatch::DrawContent()
{
    const float w = GetWidth(), h = GetHeight();
    float rgba[4];
    ToArray(pickerWindow->GetNewColor(), rgba);
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    BeginUiDrawing(0);
    DrawUiQuad(0.0f, 0.0f, w, h, kBlack);
    DrawUiTriangle(0.0f, 0.0f, w, 0.0f, w, h, rgba);
    const float opaque[4] = {rgba[0], rgba[1], rgba[2], 1.0f};
    DrawUiTriangle(0.0f, 0.0f, w, h, 0.0f, h, opaque);
}
