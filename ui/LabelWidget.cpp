#include "ui/LabelWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "ui/BorderDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/ListWidget.h"
#include "ui/TextDrawable.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLabelCursorArrow = 4;

int ParseShadow(const char* text)
{
    if (text && std::strcmp(text, "drop") == 0)
        return TextDrawable::kShadowDrop;
    if (text && std::strcmp(text, "outline") == 0)
        return TextDrawable::kShadowOutline;
    return TextDrawable::kShadowNone;
}

TextDrawable* AsText(WidgetDrawable* drawable)
{
    return drawable && drawable->GetKind() == WidgetDrawable::kText ? static_cast<TextDrawable*>(drawable) : nullptr;
}

}  // namespace

LabelWidget::~LabelWidget()
{
    // The window manager may be showing the tooltip: it must not draw it once it is gone.
    DestroyTooltip();
    SafeRelease(front);
}

void LabelWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    WidgetDrawable* drawable = CreateDrawable(node);
    if (drawable) {
        SafeRelease(front);
        front = drawable;
    } else {
        std::u16string text;
        ExpandStringVariables(&text, GetWidgetAttributeText(node, "text", ""));
        auto* textFront = new TextDrawable(font, GetColor(), text, align | TextDrawable::kAlignMiddle);
        const char* shadow = GetWidgetAttributeText(node, "shadow", nullptr);
        if (!shadow && node->Parent())
            shadow = node->Parent()->GetString("shadow", nullptr);
        textFront->SetShadow(ParseShadow(shadow));
        SafeRelease(front);
        front = textFront;
    }
    if (DataNode* margin = GetWidgetAttribute(node, "margin")) {
        marginX = margin->GetFloat("x", 0.0f);
        marginY = margin->GetFloat("y", 0.0f);
    }
    if (DataNode* tip = GetWidgetAttribute(node, "tooltip")) {
        std::u16string text;
        ExpandStringVariables(&text, GetWidgetAttributeText(tip, "str", ""));
        if (!tooltip)
            CreateTooltip(nullptr);
        // The tooltip's own font comes first, so that its rows are cut to that font's widths.
        if (const char* fontName = GetWidgetAttributeText(tip, "font", nullptr)) {
            if (tooltip)
                tooltip->SetFont(fontName);
        }
        SetTooltipText(text.c_str(), true, true);
        tooltipMode = std::strcmp(GetWidgetAttributeText(tip, "anchor", "LB2B"), "B2T") != 0 ? 1 : 0;
        DataNode* offset = tip->FindChild("offset");
        tooltipOffsetX = offset ? offset->GetFloat("x", 0.0f) : 0.0f;
        tooltipOffsetY = offset ? offset->GetFloat("y", 3.0f) : 3.0f;
    }
}

bool LabelWidget::HandleAction(Widget*, DataNode* actionNode)
{
    const char* name = actionNode ? actionNode->Name() : "";
    if (std::strcmp(name, "tooltip") == 0) {
        if (!tooltip)
            return false;
        tooltip->SetVisible(true);
        if (WindowManager* manager = GetUiWindowManager())
            manager->ShowTooltip(tooltip);
        return true;
    }
    if (std::strcmp(name, "onFocus") == 0) {
        const char* value = actionNode->ChildName(0, "none");
        const int level = std::strcmp(value, "select") == 0 ? 1 : std::strcmp(value, "focus") == 0 ? 2 : 0;
        if (TextDrawable* text = AsText(front))
            text->SetShadow(level > 0 ? TextDrawable::kShadowOutline : TextDrawable::kShadowNone);
        return false;
    }
    if (std::strcmp(name, "flipColor") == 0) {
        if (TextDrawable* text = AsText(front)) {
            const float* c = text->GetColor();
            const float flipped[4] = {1.0f - c[0], 1.0f - c[1], 1.0f - c[2], c[3]};
            text->SetColor(flipped);
        }
        return false;
    }
    return false;
}

bool LabelWidget::OnStateChanged(int)
{
    return false;
}

void LabelWidget::GetContentRect(Rect& r) const
{
    const float insetX = border->GetInsetX();
    const float insetY = border->GetInsetY();
    r = Rect(insetX + marginX, insetY + marginY, GetWidth() - marginX - insetX, GetHeight() - marginY - insetY);
}

void LabelWidget::DrawContent()
{
    Rect r;
    GetContentRect(r);
    if (CurrentHighlightAction() == kHighlightGradation)
        DrawGradation(r);
    if (front)
        front->Draw(r);
}

int LabelWidget::GetCursor() const
{
    return parent ? parent->GetCursor() : kLabelCursorArrow;
}

void LabelWidget::SetColor(const float rgb[3])
{
    const float rgba[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
    SetColorRGBA(rgba);
}

void LabelWidget::SetColorRGBA(const float rgba[4])
{
    if (!front) {
        LogError("No front available for widget %s", id.c_str());
        return;
    }
    if (front->GetKind() == WidgetDrawable::kText || front->GetKind() == WidgetDrawable::kImage)
        front->SetColor(rgba);
}

const float* LabelWidget::GetColor() const
{
    if (TextDrawable* text = AsText(front))
        return text->GetColor();
    if (front && front->GetKind() == WidgetDrawable::kImage)
        return static_cast<const ImageDrawable*>(front)->GetColor();
    return Widget::GetColor();
}

void LabelWidget::SetText(const char16_t* text)
{
    if (!front) {
        front = new TextDrawable(font, GetColor(), text ? text : u"", align | TextDrawable::kAlignMiddle);
        return;
    }
    if (TextDrawable* textFront = AsText(front))
        textFront->SetText(text);
}

void LabelWidget::SetTimeText(int milliseconds)
{
    SetTextF(u"%02d:%02d.%03d", milliseconds / 60000, milliseconds % 60000 / 1000, milliseconds % 1000);
}

const std::u16string& LabelWidget::GetText()
{
    if (!front)
        front = new TextDrawable(font, GetColor(), u"", align | TextDrawable::kAlignMiddle);
    if (TextDrawable* text = AsText(front))
        return text->GetText();
    static const std::u16string kNoText;
    return kNoText;
}

void LabelWidget::SetFront(WidgetDrawable* drawable)
{
    if (drawable)
        drawable->AddRef();
    SafeRelease(front);
    front = drawable;
}

void LabelWidget::OnEnter()
{
    Widget::OnEnter();
    if (!tooltip)
        return;
    float ax = 0.0f, ay = 0.0f;
    LocalToScreen(ax, ay);
    const float w = GetWidth();
    const float h = GetHeight();
    const float tw = tooltip->GetWidth();
    const float th = tooltip->GetHeight();
    float x, y;
    if (tooltipMode == 0) {
        x = ax + tooltipOffsetX + (w - tw) * 0.5f;
        y = ay + tooltipOffsetY + h;
    } else {
        x = ax + tooltipOffsetX + w * 0.5f;
        y = ay + tooltipOffsetY;
    }
    // On the screen: moved left (or right, up, down) until it fits.
    int left = 0, top = 0, right = 0, bottom = 0;
    UiContext* hooks = GetUiContext();
    if (hooks && hooks->GetVirtualScreen(left, top, right, bottom)) {
        if (x + tw > static_cast<float>(right))
            x = static_cast<float>(right) - tw;
        else if (x < static_cast<float>(left))
            x = static_cast<float>(left);
        if (y + th > static_cast<float>(top))
            y = static_cast<float>(top) - th;
        else if (y < static_cast<float>(bottom))
            y = static_cast<float>(bottom);
    }
    tooltip->SetBounds(x, y, x + tw, y + th);
    const char16_t* first = tooltip->GetCellText(0, 0);
    if (first && *first && hooks) {
        DataNode show("__none__");
        show.FindOrCreateChild("tooltip", true);
        hooks->AddTimedEvent(this, kTooltipDelayMs, &show);
    }
}

void LabelWidget::OnLeave()
{
    Widget::OnLeave();
    LeaveTooltip();
}

void LabelWidget::LeaveTooltip()
{
    if (!tooltip)
        return;
    if (WindowManager* manager = GetUiWindowManager())
        manager->HideTooltip(tooltip);
    tooltip->SetVisible(false);
    if (UiContext* hooks = GetUiContext())
        hooks->RemoveTimedEvent(this);
}

void LabelWidget::CreateTooltip(DataNode* backgroundNode)
{
    UiContext* hooks = GetUiContext();
    DataNode* definition = hooks ? hooks->GetTooltipDefinition() : nullptr;
    if (!definition)
        return;
    if (DataNode* list = definition->FindChild("list")) {
        auto* made = new ListWidget();
        made->Eval(list);
        delete tooltip;
        tooltip = made;
    }
    if (!tooltip)
        return;
    tooltip->SetFontObject(font);
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    tooltip->SetColorRGBA(kBlack);
    tooltip->SetWrapMode(ListWidget::kWrapAuto);
    tooltip->SetSelectMode(ListWidget::kSelectNone);
    tooltip->SetBounds(0.0f, 0.0f, kTooltipWidthPixels * UiPixelWidth(), tooltip->GetHeight());
    if (backgroundNode) {
        WidgetDrawable* drawable = CreateDrawable(backgroundNode);
        tooltip->SetBackground(drawable);
        SafeRelease(drawable);
    }
    tooltip->SetVisible(false);
}

void LabelWidget::SetTooltipText(const char16_t* text, bool clear, bool fit)
{
    if (!tooltip)
        CreateTooltip(nullptr);
    if (!tooltip)
        return;
    if (clear) {
        tooltip->Clear();
        UiContext* hooks = GetUiContext();
        DataNode* definition = hooks ? hooks->GetTooltipDefinition() : nullptr;
        const float pixels = definition ? definition->GetFloat("width", kTooltipWidthPixels) : kTooltipWidthPixels;
        const Rect& b = tooltip->GetBounds();
        tooltip->SetBounds(b.min.x, b.min.y, b.min.x + pixels * UiPixelWidth(), b.max.y);
    }
    if (text && *text) {
        tooltip->AddItem(text);
        tooltip->SelectRow(0);
    }
    if (fit)
        tooltip->FitToContent();
}

void LabelWidget::ShowTooltipText(const char16_t* text, DataNode* backgroundNode)
{
    if (!tooltip)
        CreateTooltip(backgroundNode);
    SetTooltipText(text, true, true);
}

void LabelWidget::DestroyTooltip()
{
    if (!tooltip)
        return;
    if (WindowManager* manager = GetUiWindowManager())
        manager->HideTooltip(tooltip);
    delete tooltip;
    tooltip = nullptr;
}
