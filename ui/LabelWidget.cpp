#include "ui/LabelWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "ui/BorderDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"

#include <cstring>

namespace {

constexpr int kCursorArrow = 4;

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
}

bool LabelWidget::HandleAction(Widget*, DataNode* actionNode)
{
    const char* name = actionNode ? actionNode->Name() : "";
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
    return parent ? parent->GetCursor() : kCursorArrow;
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
