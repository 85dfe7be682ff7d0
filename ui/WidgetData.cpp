/*
 * Reads widget properties from data nodes: attributes with a fallback to styles, colours from
 * text, and drawables. CreateDrawable picks the kind by the node's own keys, then fetches its data
 * through GetWidgetAttribute, so a drawable can be defined elsewhere and referred to.
 */
#include "ui/WidgetData.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "ui/UiContext.h"
#include "ui/WidgetDrawable.h"

#include <string>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The drawable keys, in the order that decides when a node holds several.
constexpr const char* kDrawableKeys[] = {"color", "image", "tiledImage", "staticText", "tabbedImage", "composite"};

}  // namespace

DataNode* GetWidgetAttribute(DataNode* node, const char* key)
{
    if (!node || !key)
        return nullptr;
    DataNode* attribute = node->FindChild(key);
    if (!attribute) {
        // An explicit "style" child names the style; without one the node's own name is tried.
        DataNode* styleKey = node->FindChild("style");
        const char* styleName = styleKey ? styleKey->Value("") : node->Name();
        DataNode* style = FindDefinitionById("style", styleName);
        if (!style)
            return nullptr;
        attribute = style->FindChild(key);
        if (!attribute)
            return nullptr;
    }
    // A reference is looked up among definitions of the kind named by key, whether it stood in the
    // node or in its style.
    if (DataNode* ref = attribute->FindChild("ref"))
        return FindDefinitionById(key, ref->Value(""));
    return attribute;
}

const char* GetWidgetAttributeText(DataNode* node, const char* key, const char* defaultText)
{
    DataNode* attribute = GetWidgetAttribute(node, key);
    return attribute ? attribute->Value(defaultText) : defaultText;
}

bool ParseColor(std::string_view text, float rgba[4])
{
    // Set first, so every failing return leaves opaque black.
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    if (text.size() != 9 || text[0] != '#')
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const int high = HexDigit(text[1 + 2 * i]);
        const int low = HexDigit(text[2 + 2 * i]);
        // A group that is not hexadecimal makes the whole text malformed: opaque black, as for
        // any other text that is not a colour.
        if (high < 0 || low < 0)
            return false;
        // Collected apart from rgba, so a bad later group leaves no half-read colour. "#FF8000FF"
        // gives 255, 128, 0, 255, thus about 1, 0.5, 0, 1.
        values[i] = high * 16 + low;
    }
    for (int i = 0; i < 4; ++i)
        rgba[i] = static_cast<float>(values[i]) / 255.0f;
    return true;
}

WidgetDrawable* CreateDrawable(DataNode* node)
{
    if (!node)
        return nullptr;
    const char* key = nullptr;
    // Only the node itself is searched, so a drawable key found solely in a style creates nothing.
    for (const char* candidate : kDrawableKeys) {
        if (node->FindChild(candidate)) {
            key = candidate;
            break;
        }
    }
    if (!key)
        return nullptr;
    WidgetDrawable* drawable = NewWidgetDrawable(key);
    if (!drawable)
        return nullptr;
    DataNode* data = GetWidgetAttribute(node, key);
    if (!data) {
        LogError("Could not find drawable data '%s' in '%s'", key, node->PathName().c_str());
        // Failures release the new drawable; on success its reference passes to the caller.
        drawable->Release();
        return nullptr;
    }
    if (!drawable->Eval(data)) {
        LogError("Widget failed to Eval().");
        drawable->Release();
        return nullptr;
    }
    return drawable;
}
