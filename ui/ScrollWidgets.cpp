/*
 * Scrolls a window by moving its children, and provides the slider and bar that drive it. Window
 * and slider each keep a position and talk through listener messages: the slider sends a relative
 * "scroll", the window clamps it, moves its children and answers with an absolute "setOrigin",
 * which updates the slider. "requestSize" makes the window measure its children and send
 * "setSize". ScrollBarWidget::Eval connects the two, so the window named by "assoc" must exist by
 * then. In value mode the slider's position is its thumb's edge instead of a scroll offset.
 */
#include "ui/ScrollWidgets.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "ui/ButtonWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// The text is parsed into a temporary node that dies on return, so a listener must not keep a
// pointer into it. Text beyond 255 characters is cut off. Without listeners the formatting is
// skipped.
void SendScrollMessage(Widget* source, const char* format, ...)
{
    if (!source || source->GetListeners().empty())
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DataNode actions("__none__");
    actions.ParseText(text);
    source->NotifyListeners(&actions);
}

namespace {

float ActionValue(DataNode* action, float fallback)
{
    // A missing value gives the fallback, while text that is not a number gives 0, as atof does.
    const char* text = action ? action->Value(nullptr) : nullptr;
    return text ? static_cast<float>(std::atof(text)) : fallback;
}

// Eval may run repeatedly, and a listener entered twice would handle each message twice; a widget
// hearing itself would get its own messages back.
void AddListenerOnce(Widget* widget, Widget* listener)
{
    const auto& list = widget->GetListeners();
    if (widget != listener && std::find(list.begin(), list.end(), listener) == list.end())
        widget->AddListener(listener);
}

}  // namespace

// ---- ScrollWindowWidget ----

void ScrollWindowWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    if (!node)
        return;
    topMargin = static_cast<float>(std::atof(GetWidgetAttributeText(node, "topMargin", "0")));
    lineSize = static_cast<float>(std::atof(GetWidgetAttributeText(node, "lineSize", "1")));
    autoHideScrollBar = GetWidgetAttribute(node, "autoHideScrollBar") != nullptr;
    clipMargin = topMargin;
    UpdateScrollRange();
}

// Measures the span of the children and moves them so that the highest top, plus the margin, meets
// the window's top. With height 100, margin 5 and children from 0 to 240, the extent is 250,
// maxPosition 150 and the shift -145, which puts the highest top at 95. Without children the
// infinities remain and the extent is 0.
void ScrollWindowWidget::UpdateScrollRange()
{
    pageSize = GetHeight();
    maxPosition = 0.0f;
    float minY = std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();
    for (Widget* child : GetChildren()) {
        minY = std::min(minY, child->GetBounds().min.y);
        maxY = std::max(maxY, child->GetBounds().max.y);
    }
    extent = 0.0f;
    if (std::isfinite(minY) && std::isfinite(maxY)) {
        maxY += topMargin;
        minY -= topMargin;
        extent = maxY - minY;
        maxPosition = extent > pageSize ? extent - pageSize : 0.0f;
        if (autoHideScrollBar && scrollBar)
            scrollBar->SetVisible(maxPosition != 0.0f);
        const float shift = pageSize - maxY;
        if (shift != 0.0f) {
            for (Widget* child : GetChildren())
                child->Move(0.0f, shift);
        }
    }
    SendScrollMessage(this, "setSize (pageSize %f, range %f, lineSize %f)", pageSize, extent, lineSize);
}

// Keeps position between 0 and maxPosition: at 140 of 150 a delta of 30 becomes 10. y grows
// upwards, so a positive delta lifts the children and shows what lies below. When nothing moves,
// nothing is sent.
void ScrollWindowWidget::ScrollBy(float delta)
{
    delta = std::max(-position, std::min(delta, maxPosition - position));
    if (delta == 0.0f)
        return;
    for (Widget* child : GetChildren())
        child->Move(0.0f, delta);
    position += delta;
    SendScrollMessage(this, "setOrigin %f", position);
}

void ScrollWindowWidget::ScrollToChild(Widget* child)
{
    if (!scrollBar) {
        LogError("use 'assoc' attribute to assign scroll bar to scroll window");
        return;
    }
    if (!child || child == this || !child->IsSelfOrDescendantOf(this) || pageSize <= 0.0f)
        return;
    // The height of the child's lower edge above the window's lower edge, in the window's own
    // coordinates (the scrolled children already stand where they are shown).
    Vector2 p(0.0f, 0.0f);
    child->PositionInAncestor(this, p);
    float y = p.y - GetBounds().min.y;
    // The lift of 1.2 heights makes a child near the edge count as outside. With pages of 100 and
    // a height of 20, y = 90 becomes 114 and gives -1 page, y = -30 becomes -54 and gives 1, and y
    // = 20 becomes 44 and gives none.
    const float lift = 1.2f * child->GetHeight();
    y = y >= 0.0f ? y + lift : y - lift;
    const int pages = -static_cast<int>(std::floor(y / pageSize));
    if (pages != 0)
        scrollBar->ScrollByPages(pages);
}

bool ScrollWindowWidget::HandleMouse(const InputEvent& event)
{
    if (event.type == InputEvent::kWheel) {
        ScrollBy(-20.0f * event.wheel * UiPixelHeight());
        return true;
    }
    return WindowWidget::HandleMouse(event);
}

bool ScrollWindowWidget::HandleAction(Widget* source, DataNode* action)
{
    if (!action)
        return WindowWidget::HandleAction(source, action);
    if (std::strcmp(action->Name(), "scroll") == 0) {
        ScrollBy(ActionValue(action, 0.0f));
        return true;
    }
    if (std::strcmp(action->Name(), "requestSize") == 0) {
        // UpdateScrollRange sends the answer, "setSize", to the listeners; the request itself is
        // reported as not handled.
        UpdateScrollRange();
        return false;
    }
    return WindowWidget::HandleAction(source, action);
}

void ScrollWindowWidget::DrawContent()
{
    if (!PushClip(0.0f, clipMargin, 0.0f, clipMargin))
        return;
    WindowWidget::DrawContent();
    PopClip();
}

void ScrollWindowWidget::DeleteChildren()
{
    WindowWidget::DeleteChildren();
    UpdateScrollRange();
    // When no children remain, the range just sent is 0, so a listening slider has gone back to 0
    // as well.
    position = 0.0f;
}

// ---- SliderWidget ----

SliderWidget::SliderWidget() : thumb(new ButtonWidget())
{
    // The thumb is owned here and served by hand: DrawContent, HitTest and HandleMouse pass their
    // work on to it.
    thumb->SetParent(this);
    thumb->SetVisible(false);
    thumb->SetSound(false, "");
}

SliderWidget::~SliderWidget()
{
    // The mouse may still be captured from a button press when the slider is deleted.
    ReleaseMouse();
    delete thumb;
}

float SliderWidget::ThumbSize() const
{
    return horizontal ? thumb->GetWidth() : thumb->GetHeight();
}

void SliderWidget::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    Layout();
}

void SliderWidget::Layout()
{
    const float side = horizontal ? GetHeight() : GetWidth();
    thumb->GetBounds() = Rect(0.0f, 0.0f, side, side);
    LayoutThumb();
}

void SliderWidget::LayoutThumb()
{
    // Content that fits its page needs no thumb; leaving here also keeps range - pageSize above 0
    // for the divisions below.
    if (pageSize >= range) {
        thumb->SetVisible(false);
        return;
    }
    thumb->SetVisible(true);
    // While dragging, the pointer places the thumb, and the window's "setOrigin" must not pull it
    // away. In value mode position is not a scroll offset, so the formulas below do not apply.
    if (dragging || valueMode)
        return;
    const float w = thumb->GetWidth();
    const float h = thumb->GetHeight();
    if (horizontal) {
        const float right = GetWidth() - position * (GetWidth() - w) / (range - pageSize);
        thumb->GetBounds() = Rect(right - w, 0.0f, right, h);
    } else {
        // For height 200, thumb 10, range 250 and page 100, position 0 gives top 200, 75 gives
        // 105, and 150 gives 10 with the thumb at the bottom.
        const float top = GetHeight() - position * (GetHeight() - h) / (range - pageSize);
        thumb->GetBounds() = Rect(0.0f, top - h, w, top);
    }
}

void SliderWidget::SetRange(float newPosition, float newRange, float newPageSize)
{
    position = newPosition;
    range = newRange;
    pageSize = newPageSize;
    LayoutThumb();
}

void SliderWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (DataNode* thumbNode = node ? GetWidgetAttribute(node, "thumb") : nullptr) {
        thumb->Eval(thumbNode);
    } else {
        const float grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
        auto* drawable = new ColorDrawable(grey);
        thumb->SetNormalDrawable(drawable);
        // The thumb holds its own reference, so the one from new is given up.
        drawable->Release();
        thumb->SetBorderStyle("raised");
    }
    thumb->SetSound(false, "");
    Layout();
}

bool SliderWidget::HandleAction(Widget*, DataNode* action)
{
    if (!action)
        return false;
    if (std::strcmp(action->Name(), "setOrigin") == 0) {
        position = ActionValue(action, 0.0f);
        LayoutThumb();
        return true;
    }
    if (std::strcmp(action->Name(), "setSize") == 0) {
        pageSize = action->GetFloat("pageSize", 0.0f);
        range = action->GetFloat("range", 1.0f);
        lineSize = action->GetFloat("lineSize", 1.0f);
        // The content may have shrunk: position 150 with range 200 and page 100 falls to 100.
        position = pageSize >= range ? 0.0f : std::min(position, range - pageSize);
        LayoutThumb();
        return true;
    }
    return false;
}

// This only asks; position changes when the window answers. From 40, ScrollTo(60) sends "scroll
// 20" and "setOrigin 60" comes back. Without a listener nothing moves.
void SliderWidget::ScrollTo(float value)
{
    if (pageSize >= range)
        return;
    value = std::max(0.0f, std::min(value, range - pageSize));
    if (value != position)
        SendScrollMessage(this, "scroll %f", value - position);
}

float SliderWidget::GetFraction() const
{
    if (!valueMode)
        return 0.0f;
    // Before the thumb was first moved `position` is 0, short of the thumb's own size: that is
    // the low end, not a negative value (a key press would only bring it to 0).
    const float span = TrackLength() - ThumbSize();
    // The thumb's far edge runs from ThumbSize to TrackLength: on a track of 110 with a thumb of
    // 10, an edge of 60 gives (60 - 10) / 100 = 0.5.
    return span > 0.0f ? std::max(0.0f, std::min((position - ThumbSize()) / span, 1.0f)) : 0.0f;
}

void SliderWidget::SetFraction(float fraction)
{
    if (!valueMode)
        return;
    // An offset left from an earlier drag would shift the edge asked for.
    dragOffset = 0.0f;
    DragThumb(ThumbSize() + (TrackLength() - ThumbSize()) * fraction);
}

void SliderWidget::DragThumb(float c)
{
    const float size = ThumbSize();
    const float track = TrackLength();
    // A thumb that fills its track has nowhere to go.
    if (track - size <= 0.0f)
        return;
    const float edge = std::max(size, std::min(dragOffset + c, track));
    if (horizontal)
        thumb->GetBounds() = Rect(edge - size, 0.0f, edge, thumb->GetHeight());
    else
        thumb->GetBounds() = Rect(0.0f, edge - size, thumb->GetWidth(), edge);
    if (valueMode)
        position = edge;
    if (pageSize < range) {
        // For a scroll offset this is the inverse of LayoutThumb: with track 200, size 10, range
        // 250 and page 100, edge 105 gives 150 * 95 / 190 = 75, sent as the difference from
        // position.
        const float wanted = (range - pageSize) * (track - edge) / (track - size);
        SendScrollMessage(this, "scroll %f", wanted - position);
    }
}

void SliderWidget::SetFollowHighlight(bool on)
{
    followHighlight = on;
    if (on && parent)
        thumb->SetHighlightActions(parent->GetOnSelectAction(), parent->GetOnFocusAction());
    else
        thumb->SetHighlightActions(kHighlightNone, kHighlightNone);
}

bool SliderWidget::HandleMouse(const InputEvent& parentEvent)
{
    InputEvent event = parentEvent;
    event.Translate(bounds.min.x, bounds.min.y);
    // A reference, so that dragOffset is taken from where the thumb stands after any paging.
    // Grabbed at 100 with its edge at 105, the offset is 5, and a move to 90 puts the edge at 95.
    const Rect& t = thumb->GetBounds();
    if (event.type == InputEvent::kButtonDown && event.button == InputEvent::kLeft) {
        CaptureMouse();
        if (horizontal) {
            if (event.x > t.max.x)
                ScrollByPages(-1);
            else if (event.x < t.min.x)
                ScrollByPages(1);
            dragOffset = t.max.x - event.x;
        } else {
            if (event.y > t.max.y)
                ScrollByPages(-1);
            else if (event.y < t.min.y)
                ScrollByPages(1);
            dragOffset = t.max.y - event.y;
        }
        // Set after the paging, because LayoutThumb leaves the thumb alone while dragging is true.
        dragging = true;
    } else if (event.type == InputEvent::kButtonUp && event.button == InputEvent::kLeft && dragging) {
        ReleaseMouse();
        dragging = false;
        LayoutThumb();
    } else if (event.type == InputEvent::kMove && thumb->IsPressed()) {
        DragThumb(horizontal ? event.x : event.y);
    }
    if (thumb->IsShown() && thumb->IsInside(event.x, event.y))
        thumb->HandleMouse(event);
    return true;
}

bool SliderWidget::OnStateChanged(int)
{
    thumb->SetStateDirect(state);
    return false;
}

void SliderWidget::DrawContent()
{
    static_cast<Widget*>(thumb)->Draw();
}

Widget* SliderWidget::HitTest(const InputEvent& event)
{
    InputEvent local = event;
    local.Translate(bounds.min.x, bounds.min.y);
    if (Widget* hit = thumb->IsShown() ? thumb->HitTest(local) : nullptr)
        return hit;
    return Widget::HitTest(event);
}

// ---- ScrollBarWidget ----

ScrollBarWidget::ScrollBarWidget()
    : firstButton(new ButtonWidget()), secondButton(new ButtonWidget()), slider(new SliderWidget())
{
    for (Widget* part : {static_cast<Widget*>(firstButton), static_cast<Widget*>(secondButton), static_cast<Widget*>(slider)})
        part->SetParent(this);
    firstButton->SetSound(false, "");
    secondButton->SetSound(false, "");
}

ScrollBarWidget::~ScrollBarWidget()
{
    delete firstButton;
    delete secondButton;
    delete slider;
}

// The buttons are squares at the ends and the slider fills the rest. Upright at 16 by 200 with a
// gap of 2, the first button spans 184 to 200, the second 0 to 16 and the slider 18 to 182.
void ScrollBarWidget::Arrange(float gapX, float gapY)
{
    const float w = GetWidth();
    const float h = GetHeight();
    if (horizontal) {
        firstButton->SetBounds(0.0f, 0.0f, h, h);
        secondButton->SetBounds(w - h, 0.0f, w, h);
        slider->SetBounds(h + gapX, 0.0f, w - h - gapX, h);
    } else {
        firstButton->SetBounds(0.0f, h - w, w, h);
        secondButton->SetBounds(0.0f, 0.0f, w, w);
        slider->SetBounds(0.0f, w + gapY, w, h - w - gapY);
    }
}

void ScrollBarWidget::Create(float x0, float y0, float x1, float y1)
{
    Widget::Create(x0, y0, x1, y1);
    Arrange(2.0f, 2.0f);
}

void ScrollBarWidget::Layout()
{
    Arrange(2.0f * UiPixelWidth(), 2.0f * UiPixelHeight());
}

void ScrollBarWidget::Eval(DataNode* node)
{
    if (!node) {
        Widget::Eval(node);
        return;
    }
    // The direction is set before Widget::Eval so that any layout it causes already uses it.
    horizontal = std::strcmp(GetWidgetAttributeText(node, "type", "vert"), "hori") == 0;
    slider->SetHorizontal(horizontal);
    Widget::Eval(node);
    if (GetWidgetAttribute(node, "mimicNumberSlider")) {
        slider->SetValueMode(true);
        slider->GetThumb()->SetHighlightActions(onSelectAction, onFocusAction);
        // A page of 1 in a range of 1000 keeps the thumb shown, since LayoutThumb hides it once
        // the page reaches the range.
        slider->SetRange(0.0f, 1000.0f, 1.0f);
    }
    if (const char* assoc = GetWidgetAttributeText(node, "assoc", nullptr)) {
        Widget* target = parent ? parent->FindWidget(assoc) : nullptr;
        if (!target) {
            LogError("Could not find 'assoc' '%s' referenced by '%s' (Make sure referenced Widget appears before "
                     "reference in .g file.)",
                     assoc, id.c_str());
        } else {
            AddListenerOnce(this, target);
            // Only a scroll window keeps its bar; another widget simply hears the bar.
            if (auto* window = dynamic_cast<ScrollWindowWidget*>(target))
                window->SetScrollBar(this);
        }
    }
    const char* firstKey = horizontal ? "left" : "up";
    const char* secondKey = horizontal ? "right" : "down";
    if (DataNode* first = GetWidgetAttribute(node, firstKey))
        firstButton->Eval(first);
    else
        SetArrowImage(firstButton, horizontal ? "Interface/leftarrow.tex" : "Interface/uparrow.tex");
    if (DataNode* second = GetWidgetAttribute(node, secondKey))
        secondButton->Eval(second);
    else
        SetArrowImage(secondButton, horizontal ? "Interface/rightarrow.tex" : "Interface/downarrow.tex");
    if (DataNode* sliderNode = GetWidgetAttribute(node, "slider")) {
        slider->Eval(sliderNode);
    } else {
        DataNode fallback("slider");
        fallback.ParseText("background ( color \"#AAAAAAFF\" ) border none");
        slider->Eval(&fallback);
    }
    // The scrolled widgets and the slider hear each other directly.
    for (Widget* listener : std::vector<Widget*>(listeners)) {
        // One link carries "scroll" to the window, the other brings "setSize" and "setOrigin" back
        // to the slider.
        AddListenerOnce(slider, listener);
        AddListenerOnce(listener, slider);
    }
    Layout();
    // Sent last, as the "setSize" it brings back reaches the slider through the links made above.
    SendScrollMessage(this, "requestSize");
}

void ScrollBarWidget::SetArrowImage(ButtonWidget* button, const char* path)
{
    if (!button)
        return;
    auto* drawable = new ImageDrawable(path, nullptr, 0, 1.0f);
    button->SetNormalDrawable(drawable);
    button->SetPushedDrawable(drawable);
    drawable->Release();
    button->SetBorderStyle("raised");
    button->SetGlowEnabled(false);
}

bool ScrollBarWidget::HandleAction(Widget* source, DataNode* action)
{
    if (source == firstButton) {
        if (slider->IsValueMode())
            HandleAnchorMove(-1, 0);
        else
            slider->ScrollTo(slider->GetPosition() - slider->GetLineSize());
        return true;
    }
    if (source == secondButton) {
        if (slider->IsValueMode())
            HandleAnchorMove(1, 0);
        else
            slider->ScrollTo(slider->GetPosition() + slider->GetLineSize());
        return true;
    }
    // The thumb's own clicks stay inside the bar.
    if (source == slider || source == slider->GetThumb())
        return true;
    if (!action)
        return false;
    return slider->HandleAction(source, action);
}

bool ScrollBarWidget::HandleMouse(const InputEvent& parentEvent)
{
    InputEvent event = parentEvent;
    event.Translate(bounds.min.x, bounds.min.y);
    for (Widget* part : {static_cast<Widget*>(firstButton), static_cast<Widget*>(secondButton), static_cast<Widget*>(slider)}) {
        // Just the first shown part under the pointer gets the event, in the bar's own
        // coordinates.
        if (part->IsShown() && part->IsInside(event.x, event.y)) {
            part->HandleMouse(event);
            break;
        }
    }
    return true;
}

bool ScrollBarWidget::OnStateChanged(int)
{
    slider->SetState(state);
    return false;
}

void ScrollBarWidget::DrawContent()
{
    static_cast<Widget*>(firstButton)->Draw();
    static_cast<Widget*>(secondButton)->Draw();
    slider->Draw();
}

bool ScrollBarWidget::HandleAnchorMove(int columnStep, int rowStep)
{
    const int step = horizontal ? columnStep : rowStep;
    if (step == 0 || !slider->IsValueMode())
        return false;
    // A step is a tenth of the way, held between 0 and 1: from 0.95 a step up ends at 1.
    const float fraction = slider->GetFraction() + (step < 0 ? -0.1f : 0.1f);
    slider->SetFraction(std::max(0.0f, std::min(fraction, 1.0f)));
    return true;
}

Widget* ScrollBarWidget::HitTest(const InputEvent& event)
{
    InputEvent local = event;
    local.Translate(bounds.min.x, bounds.min.y);
    if (Widget* hit = secondButton->HitTest(local))
        return hit;
    if (Widget* hit = firstButton->HitTest(local))
        return hit;
    if (Widget* hit = slider->HitTest(local))
        return hit;
    // The bar's own test takes the untranslated event, because its bounds are in the parent's
    // coordinates.
    return Widget::HitTest(event);
}
