#include "ui/ImageTextWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Text.h"
#include "ui/ImageDrawable.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <cmath>
#include <cstring>

ImageTextWidget::ImageTextWidget()
{
    // Room for any time and the usual head-up display texts: setting them allocates nothing.
    line.reserve(kMaxDataText + 1);
}

ImageTextWidget::~ImageTextWidget()
{
    ClearGlyphs();
}

void ImageTextWidget::ClearGlyphs()
{
    line.clear();
    for (auto& [character, image] : glyphs)
        image->Release();
    glyphs.clear();
}

void ImageTextWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    DataNode* def = GetWidgetAttribute(node, "imageTextDef");
    if (!def) {
        LogError("imageText[%s]: can't find imageTextDef", GetName());
        return;
    }
    ClearGlyphs();
    glyphWidth = 0.0f;
    glyphHeight = 0.0f;
    for (DataNode* child = def->FirstChild(); child; child = child->Next()) {
        const std::u16string name = Utf8ToUtf16(child->Name());
        if (name.size() != 1 || glyphs.count(name[0]))
            continue;
        const char* imageId = GetWidgetAttributeText(def, child->Name(), nullptr);
        if (!imageId) {
            LogWarning("imageText[%s]: can't find %s", GetName(), child->Name());
            continue;
        }
        DataNode* imageDef = FindDefinitionById("image", imageId);
        if (!imageDef) {
            LogWarning("imageText[%s]: can't find image [%s]", GetName(), imageId);
            continue;
        }
        auto* image = new ImageDrawable();
        if (!image->Eval(imageDef)) {
            image->Release();
            continue;
        }
        glyphs.emplace(name[0], image);
        glyphWidth = std::max(glyphWidth, std::fabs(image->GetWidth()));
        glyphHeight = std::max(glyphHeight, std::fabs(image->GetHeight()));
    }
    if (!glyphs.empty()) {
        const float* colour = glyphs.begin()->second->GetColor();
        std::memcpy(fgColor, colour, sizeof(fgColor));
    }
    const char* alignText = GetWidgetAttributeText(node, "align", "left");
    textAlign = std::strcmp(alignText, "right") == 0 ? kAlignRight
              : std::strcmp(alignText, "center") == 0 ? kAlignCenter
                                                       : kAlignLeft;
    variableWidth = GetWidgetAttribute(node, "variableWidth") != nullptr;
    if (const char* text = GetWidgetAttributeText(node, "text", nullptr))
        SetText(Utf8ToUtf16(text, kMaxDataText));
}

void ImageTextWidget::SetText(const char16_t* text)
{
    line.clear();
    for (const char16_t* c = text ? text : u""; *c; ++c) {
        auto it = glyphs.find(*c);
        if (it == glyphs.end()) {
            char utf8[8] = {};
            const char16_t one[2] = {*c, 0};
            WideToUtf8(utf8, sizeof(utf8), one);
            LogError("imageText[%s]: no image for character %s", GetName(), utf8);
            continue;
        }
        line.push_back(Glyph{it->second, *c, 0.0f, 0.0f});
    }
    Layout();
}

void ImageTextWidget::Layout()
{
    const float scale = glyphHeight > 0.0f ? GetHeight() / glyphHeight : 0.0f;
    for (Glyph& glyph : line) {
        glyph.width = std::fabs(glyph.image->GetWidth()) * scale;
        glyph.height = std::fabs(glyph.image->GetHeight()) * scale;
    }
}

void ImageTextWidget::SetColorRGBA(const float rgba[4])
{
    Widget::SetColorRGBA(rgba);
    for (auto& [character, image] : glyphs)
        image->SetColor(rgba);
}

void ImageTextWidget::Draw()
{
    if (!IsShown() || line.empty())
        return;
    const float h = GetHeight();
    const float scale = glyphHeight > 0.0f ? h / glyphHeight : 0.0f;
    const float cell = scale * glyphWidth;
    const float y0 = bounds.min.y;
    auto place = [&](const Glyph& glyph, float x0) {
        const float gy = y0 + (h - glyph.height) * 0.5f;
        glyph.image->Draw(Rect(x0, gy, x0 + glyph.width, gy + glyph.height));
    };
    if (textAlign == kAlignRight) {
        float x = bounds.max.x;
        for (auto it = line.rbegin(); it != line.rend(); ++it) {
            if (variableWidth) {
                place(*it, x - it->width);
                x -= it->width;
            } else {
                place(*it, x - (cell - it->width) * 0.5f - it->width);
                x -= cell;
            }
        }
        return;
    }
    float x = bounds.min.x;
    if (textAlign == kAlignCenter) {
        float total = 0.0f;
        for (const Glyph& glyph : line)
            total += variableWidth ? glyph.width : cell;
        x += (GetWidth() - total) * 0.5f;
    }
    for (const Glyph& glyph : line) {
        if (variableWidth) {
            place(glyph, x);
            x += glyph.width;
        } else {
            place(glyph, x + (cell - glyph.width) * 0.5f);
            x += cell;
        }
    }
}

void ImageTimeWidget::Eval(DataNode* node)
{
    ImageTextWidget::Eval(node);
    if (node)
        defaultText = Utf8ToUtf16(GetWidgetAttributeText(node, "text", ""), kMaxDataText);
}

void ImageTimeWidget::SetTime(int ms)
{
    time = ms;
    if (ms == 0) {
        SetText(defaultText.c_str());
        return;
    }
    // The absolute value as unsigned, so the most negative time has one too.
    const unsigned magnitude = ms < 0 ? 0u - static_cast<unsigned>(ms) : static_cast<unsigned>(ms);
    const unsigned fields[3] = {(magnitude % 3600000u) / 60000u, (magnitude % 60000u) / 1000u, magnitude % 1000u};
    char16_t text[16];
    int n = 0;
    if (ms < 0)
        text[n++] = u'-';
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            text[n++] = i == 1 ? u':' : u'.';
        const unsigned v = fields[i];
        if (i == 2)
            text[n++] = static_cast<char16_t>(u'0' + v / 100);
        text[n++] = static_cast<char16_t>(u'0' + v / 10 % 10);
        text[n++] = static_cast<char16_t>(u'0' + v % 10);
    }
    text[n] = 0;
    SetText(text);
}
