#pragma once
// Scrolling: the scroll window (a window whose children scroll vertically), the slider (a track
// with a thumb) and the scroll bar (two arrow buttons around a slider), and the conversation
// between a scrolled widget and its bar.
//
// The scrolled widget (a list, a scroll window) tells its listeners its sizes with
// "setSize (pageSize %f, range %f, lineSize %f)" and its position with "setOrigin %f" (0 at the
// top); the bar's slider answers the player with "scroll %f", a change of position that the
// scrolled widget applies, clamps and confirms with "setOrigin". "requestSize" asks for a
// "setSize". The bar of a scroll window is named by the bar's "assoc", so it comes after the
// window in the definition:
//
//     scrollWindow ( id chatArea  topMargin 4  autoHideScrollBar  bounds ( ... )  label ( ... ) )
//     scroll ( id chatBar  assoc chatArea  bounds ( ... ) )
//     scroll ( id volume  type hori  mimicNumberSlider  bounds ( ... ) )   // a value slider
//
//     volumeBar->GetSlider()->GetFraction();        // 0 .. 1
//
// A "mimicNumberSlider" bar is a plain value slider: the arrows and the keyboard move it in
// tenths. Positions are UI units, y up. Main thread only.

#include "ui/WindowWidget.h"

class ButtonWidget;
class ScrollBarWidget;

// Formats one message and hands it to every listener of source.
void SendScrollMessage(Widget* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

class ScrollWindowWidget : public WindowWidget {
public:
    const char* GetTypeName() const override { return "scrollWindow"; }
    // The window's attributes, "topMargin", "lineSize", "autoHideScrollBar"; then the range.
    void Eval(DataNode* node) override;
    // The wheel scrolls; everything else as a window.
    bool HandleMouse(const InputEvent& event) override;
    // "scroll" and "requestSize".
    bool HandleAction(Widget* source, DataNode* action) override;
    // The children, clipped to the window less the top margin above and below.
    void DrawContent() override;
    // Scrolls back to the top with no children.
    void DeleteChildren() override;

    // Measures the children, sets the page and the largest position, shows or hides an
    // auto-hiding bar, puts the content's top at the window's top and sends "setSize".
    void UpdateScrollRange();
    // Scrolls by delta clamped to the content and sends "setOrigin".
    void ScrollBy(float delta);
    // Scrolls by whole pages until child is in view ("use 'assoc' attribute ..." without a bar).
    void ScrollToChild(Widget* child);
    void SetScrollBar(ScrollBarWidget* bar) { scrollBar = bar; }
    ScrollBarWidget* GetScrollBar() const { return scrollBar; }
    float GetPosition() const { return position; }
    float GetMaxPosition() const { return maxPosition; }
    float GetPageSize() const { return pageSize; }
    float GetTopMargin() const { return topMargin; }
    // The content extent of the last UpdateScrollRange (0 without children).
    float GetExtent() const { return extent; }

private:
    float lineSize = 1.0f;
    float topMargin = 0.0f;
    float clipMargin = 0.0f;
    float pageSize = 0.0f;
    float position = 0.0f;
    float maxPosition = 0.0f;
    float extent = 0.0f;
    ScrollBarWidget* scrollBar = nullptr;   // not owned
    bool autoHideScrollBar = false;
};

class SliderWidget : public Widget {
public:
    SliderWidget();
    ~SliderWidget() override;

    // A square thumb (the slider's width, or height when horizontal), laid out.
    void Create(float x0, float y0, float x1, float y1) override;
    // The widget's attributes and the "thumb" button (a grey raised square without one).
    void Eval(DataNode* node) override;
    // Page clicks beside the thumb, dragging the thumb.
    bool HandleMouse(const InputEvent& event) override;
    // "setOrigin" and "setSize".
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int oldState) override;
    void DrawContent() override;
    void Layout() override;
    Widget* HitTest(const InputEvent& event) override;

    // Asks the listeners to scroll to value (clamped): sends "scroll" with the change.
    void ScrollTo(float value);
    void ScrollByPages(int pages) { ScrollTo(position + static_cast<float>(pages) * pageSize); }
    // Value mode: where the thumb stands, 0 .. 1; 0 outside value mode.
    float GetFraction() const;
    void SetFraction(float fraction);
    // The thumb copies the slider's onSelect and onFocus highlight codes while set.
    void SetFollowHighlight(bool on);
    void SetValueMode(bool on) { valueMode = on; }
    bool IsValueMode() const { return valueMode; }
    void SetHorizontal(bool on) { horizontal = on; }
    bool IsHorizontal() const { return horizontal; }
    void SetRange(float newPosition, float newRange, float newPageSize);
    float GetPosition() const { return position; }
    float GetPageSizeValue() const { return pageSize; }
    float GetRange() const { return range; }
    float GetLineSize() const { return lineSize; }
    ButtonWidget* GetThumb() const { return thumb; }
    // Places the thumb for the position (hidden when the page holds the whole range).
    void LayoutThumb();

private:
    float ThumbSize() const;
    float TrackLength() const { return horizontal ? GetWidth() : GetHeight(); }
    void DragThumb(float c);

    ButtonWidget* thumb = nullptr;   // owned
    bool horizontal = false;
    float position = 0.0f;
    float pageSize = 10.0f;
    float range = 10.0f;
    float lineSize = 1.0f;
    float dragOffset = 0.0f;
    bool dragging = false;
    bool valueMode = false;
    bool followHighlight = false;
};

class ScrollBarWidget : public Widget {
public:
    ScrollBarWidget();
    ~ScrollBarWidget() override;

    void Create(float x0, float y0, float x1, float y1) override;
    // "type", the widget's attributes, "mimicNumberSlider", "assoc", the arrows ("up"/"down" or
    // "left"/"right"), "slider"; then asks its listeners for their size.
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    // The arrow buttons' clicks; other messages go on to the slider.
    bool HandleAction(Widget* source, DataNode* action) override;
    bool OnStateChanged(int oldState) override;
    void DrawContent() override;
    void Layout() override;
    // Value mode only: a tenth up or down; true.
    bool HandleAnchorMove(int columnStep, int rowStep) override;
    Widget* HitTest(const InputEvent& event) override;

    void ScrollByPages(int pages) { slider->ScrollByPages(pages); }
    // The button shows the whole texture at path, raised, without glow.
    static void SetArrowImage(ButtonWidget* button, const char* path);
    SliderWidget* GetSlider() const { return slider; }
    ButtonWidget* GetFirstButton() const { return firstButton; }
    ButtonWidget* GetSecondButton() const { return secondButton; }
    bool IsHorizontal() const { return horizontal; }

private:
    void Arrange(float gapX, float gapY);

    ButtonWidget* firstButton = nullptr;   // owned
    ButtonWidget* secondButton = nullptr;
    SliderWidget* slider = nullptr;
    bool horizontal = false;
};
