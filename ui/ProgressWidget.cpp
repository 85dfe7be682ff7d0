/*
 * Draws a framed bar filled to the share of current in total, with the whole percent to its right.
 * Eval fixes the bar's colour and height, while the fraction and the text are worked out afresh at
 * each draw, so the setters only store numbers.
 */
#include "ui/ProgressWidget.h"

#include "core/DataNode.h"
#include "render/Font.h"
#include "ui/BorderDrawable.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"

#include <algorithm>
#include <cstdio>

void ProgressWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    DataNode* bar = GetWidgetAttribute(node, "bar");
    if (bar) {
        if (const char* color = bar->GetString("color", nullptr))
            ParseColor(color, barColor);
    }
    // Measured against the widget's own height.
    barHeight = ParseHeightValue(this, bar ? bar->GetString("height", "80%") : "80%");
}

float ProgressWidget::GetFraction() const
{
    if (total <= 0)
        return 0.0f;
    return static_cast<float>(current) / static_cast<float>(total);
}

const char* ProgressWidget::GetPercentText() const
{
    // The cast drops the decimals: 2 of 3 gives 66, not 67. The buffer belongs to the widget, so
    // the next call overwrites the text returned earlier.
    std::snprintf(percentText, sizeof(percentText), "%3d%%", static_cast<int>(GetFraction() * 100.0f));
    return percentText;
}

void ProgressWidget::DrawContent()
{
    const float px = UiPixelWidth();
    const float py = UiPixelHeight();
    const float insetX = border ? border->GetInsetX() : 0.0f;
    float w8 = 0.0f;
    if (font) {
        float size[2] = {0.0f, 0.0f};
        font->MeasureText(size, u"8");
        w8 = size[0];
    }
    const float width = GetWidth(), height = GetHeight();
    // With a width of 200, pixels of 1, digits 8 wide and no inset, the text starts at 164 and the
    // frame runs from 2 to 162, so a full bar is 157 wide.
    const float left = insetX + 2.0f * px;
    const float textX = width - (4.0f * px + 4.0f * w8 + insetX);
    const float frameRight = textX - 2.0f * px;
    const float bottom = (height - barHeight) * 0.5f;
    const float top = bottom + barHeight;
    const float f = GetFraction();
    if (frameRight > 0.0f && top > 0.0f) {
        DrawFrames(Vector2(left, bottom), Vector2(frameRight, top), 2);
        // The text may read above 100 % or below 0; the bar stays inside its frame.
        const float filled = std::clamp(f, 0.0f, 1.0f);
        DrawRect(left + 2.0f * px, bottom + 2.0f * py, (frameRight - left - 3.0f * px) * filled,
                 (top - bottom) - 3.0f * py, barColor);
    }
    if (textX > 0.0f && font) {
        const char* text = GetPercentText();
        char16_t wide[16];
        int count = 0;
        // The text is plain ASCII, so widening each character is enough; stopping at 15 leaves
        // room for the terminator.
        for (; text[count] && count < 15; ++count)
            wide[count] = static_cast<char16_t>(text[count]);
        wide[count] = 0;
        float size[2] = {0.0f, 0.0f};
        font->MeasureText(size, wide);
        font->DrawText(textX, (height - size[1]) * 0.5f, wide, count, fgColor);
    }
}
