#pragma once
// LabelWidget: a widget that shows one front drawable (a line of text or an image) inside a
// margin ("label" in the UI data).
//
//     label
//         id version
//         text "Ver. ${str_version}"        // UTF-8; string-table variables are expanded
//         shadow outline                    // or the "shadow" of the enclosing definition
//         margin ( x 4  y 0 )
//     label ( id logo  image ( file "Interface/sample.tex" ) )   // any drawable as the front
//
// The text shown to the player is UTF-16. SetTextF formats with the program's wide printf engine
// into at most 1,024 characters, arguments checked against the format:
//
//     version->SetTextF(u"Ver. %d.%d.%003d", 1, 0, 5);     // "Ver. 1.0.005"
//
// A label draws a gradation bar under its front while its highlight code is "gradation". A label
// never tells its parent of a state change, so Tab navigation passes over it.
//
// A label may carry a tooltip: a list made from the current scene's "tooltip" ( list ... )
// definition, shown by the window manager 100 ms after the pointer enters the label and hidden
// when it leaves:
//
//     label ( id title, text "${str_game_title}", tooltip ( str "${str_title_tip}", anchor B2T ) )

#include "core/Text.h"
#include "ui/Widget.h"

#include <string>

class ListWidget;

class LabelWidget : public Widget {
public:
    // Longest text SetTextF makes, in UTF-16 units.
    static constexpr int kMaxFormattedText = 1024;

    // The tooltip's delay after the pointer entered, ms.
    static constexpr int kTooltipDelayMs = 100;
    // The tooltip's width without a scene "tooltip" ( width ), pixels.
    static constexpr float kTooltipWidthPixels = 200.0f;

    LabelWidget() = default;
    // Stops the window manager showing the tooltip before it is deleted.
    ~LabelWidget() override;

    // The widget attributes, the front (a drawable key, else "text" with "shadow"), "margin",
    // "tooltip" ( str, font, anchor, offset ).
    void Eval(DataNode* node) override;
    // "tooltip" (the delayed showing of the tooltip), "onFocus" (outline the text while focused)
    // and "flipColor" (invert the text colour).
    bool HandleAction(Widget* source, DataNode* action) override;
    bool HasContent() const override { return background || front; }
    bool OnStateChanged(int oldState) override;
    void DrawContent() override;
    // With a tooltip: placed by the label, on the screen, and shown after kTooltipDelayMs.
    void OnEnter() override;
    // With a tooltip: hidden, and its pending showing dropped.
    void OnLeave() override;
    // The parent's cursor.
    int GetCursor() const override;
    void SetColor(const float rgb[3]) override;
    // Colours a text or image front (the label's own fgColor stays).
    void SetColorRGBA(const float rgba[4]) override;
    // The screens' name for colouring the front (a list row's or a skill's text).
    void SetFrontColor(const float rgba[4]) { SetColorRGBA(rgba); }
    // The front's colour for a text or image front, else fgColor.
    const float* GetColor() const override;

    // Sets the front text; without a front, a text front in the label's font, colour and
    // alignment (centred vertically) is made.
    virtual void SetText(const char16_t* text);
    void SetText(const std::u16string& text) { SetText(text.c_str()); }
    template <typename... Args>
    void SetTextF(const char16_t* format, Args... args)
    {
        char16_t buffer[kMaxFormattedText];
        SafeSwprintf(buffer, kMaxFormattedText, format, args...);
        SetText(buffer);
    }
    // "mm:ss.mmm"; minutes do not wrap at 60.
    void SetTimeText(int milliseconds);
    // The front text (an empty text front is made when there is none).
    const std::u16string& GetText();
    // Takes a reference (null clears).
    void SetFront(WidgetDrawable* drawable);
    WidgetDrawable* GetFront() const { return front; }
    void SetMargin(float x, float y)
    {
        marginX = x;
        marginY = y;
    }
    // The rectangle inside the border and the margin, in the label's own coordinates.
    void GetContentRect(Rect& r) const;

    // A tooltip list from the scene's "tooltip" ( list ) definition (none without one), in the
    // label's font, black, wrapping, without selection, invisible; background, when given, is a
    // node holding its drawable.
    void CreateTooltip(DataNode* background);
    // Creates the tooltip when missing; clear empties it and sets the scene's tooltip width;
    // a non-empty text becomes a row; fit resizes it to its rows.
    void SetTooltipText(const char16_t* text, bool clear, bool fit);
    void ShowTooltipText(const char16_t* text, DataNode* background);
    void DestroyTooltip();
    ListWidget* GetTooltip() const { return tooltip; }
    // 0: centred above the label ("B2T"); 1: from the label's lower centre.
    int GetTooltipMode() const { return tooltipMode; }

protected:
    // The label's OnLeave work on the tooltip.
    void LeaveTooltip();

    float marginX = 0.0f;
    float marginY = 0.0f;
    WidgetDrawable* front = nullptr;   // one reference; may be null
    ListWidget* tooltip = nullptr;     // owned; may be null
    int tooltipMode = 0;
    float tooltipOffsetX = 0.0f;
    float tooltipOffsetY = 0.0f;
};
