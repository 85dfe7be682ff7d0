/*
 * Paints the flat-colour and material kinds and maps data type names to empty drawables. A flat
 * colour goes into the UI batch as an untextured quad, while a material has to flush that batch
 * before it applies its own state. Creation and evaluation are separate steps: NewWidgetDrawable
 * only constructs, and the caller then runs Eval.
 */
#include "ui/WidgetDrawable.h"

#include "core/DataNode.h"
#include "platform/Gl.h"
#include "render/Material.h"
#include "render/UiBatch.h"
#include "ui/BorderDrawable.h"
#include "ui/CompositeDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"

#include <cstring>

// ---- ColorDrawable ----

ColorDrawable::ColorDrawable() : WidgetDrawable(kColor)
{
}

ColorDrawable::ColorDrawable(const float rgba[4]) : WidgetDrawable(kColor)
{
    SetColor(rgba);
}

WidgetDrawable* ColorDrawable::Clone() const
{
    return new ColorDrawable(color);
}

bool ColorDrawable::Eval(DataNode* node)
{
    // A null node and a node without a value both read as "#000000FF", and ParseColor writes
    // opaque black for malformed text, so color is set on every path.
    ParseColor(node ? node->Value("#000000FF") : "#000000FF", color);
    return true;
}

void ColorDrawable::Draw(const Rect& rect)
{
    BeginUiQuads(0);
    DrawUiQuad(rect.min.x, rect.min.y, rect.max.x, rect.max.y, color);
}

bool ColorDrawable::DrawDimmed(const Rect& rect)
{
    // The colour's own alpha plays no part: (1, 0.5, 0, 1) is drawn as (0.5, 0.25, 0, 0.5).
    const float dimmed[4] = {color[0] * 0.5f, color[1] * 0.5f, color[2] * 0.5f, 0.5f};
    BeginUiQuads(0);
    DrawUiQuad(rect.min.x, rect.min.y, rect.max.x, rect.max.y, dimmed);
    return true;
}

void ColorDrawable::SetColor(const float rgba[4])
{
    std::memcpy(color, rgba, sizeof(color));
}

// ---- MaterialDrawable ----

MaterialDrawable::MaterialDrawable(Material* material) : WidgetDrawable(kMaterial), material(material)
{
    if (material)
        material->AddRef();
}

MaterialDrawable::~MaterialDrawable()
{
    SafeRelease(material);
}

WidgetDrawable* MaterialDrawable::Clone() const
{
    // The clone shares the material; its constructor adds the reference that its destructor gives
    // back.
    return new MaterialDrawable(material);
}

bool MaterialDrawable::Eval(DataNode*)
{
    return true;
}

void MaterialDrawable::DrawWithColor(const Rect& rect, const float rgba[4])
{
    // The material sets GL state of its own: the quads gathered so far go first.
    FlushUiBatch();
    // A null material still draws the quad; only a failing Apply leaves the rectangle empty.
    if (material && !material->Apply(nullptr, nullptr))
        return;
    // Read together, the corners run (0,0), (1,0), (1,1), (0,1) round the rectangle.
    static const float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    DrawUiTexturedQuad(rect.min.x, rect.min.y, rect.max.x, rect.max.y, kU, kV, rgba);
}

void MaterialDrawable::Draw(const Rect& rect)
{
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    DrawWithColor(rect, kWhite);
}

bool MaterialDrawable::DrawDimmed(const Rect& rect)
{
    static const float kGrey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    DrawWithColor(rect, kGrey);
    return true;
}

void MaterialDrawable::SetColor(const float*)
{
}

// ---- NewWidgetDrawable ----

WidgetDrawable* NewWidgetDrawable(const char* type)
{
    if (!type)
        return nullptr;
    if (std::strcmp(type, "color") == 0)
        return new ColorDrawable();
    if (std::strcmp(type, "staticText") == 0)
        return new TextDrawable();
    if (std::strcmp(type, "image") == 0)
        return new ImageDrawable();
    if (std::strcmp(type, "tiledImage") == 0)
        return new TiledImageDrawable();
    if (std::strcmp(type, "tabbedImage") == 0)
        return new TabbedImageDrawable();
    if (std::strcmp(type, "border") == 0)
        return new BorderDrawable();
    if (std::strcmp(type, "composite") == 0)
        return new CompositeDrawable();
    // "material" ends here as well, since a MaterialDrawable needs its material at construction.
    return nullptr;
}
