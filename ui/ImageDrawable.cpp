/*
 * Draws interface pictures: a single textured quad, a nine-part frame built from such quads, and a
 * frame with an opening for a tab. ImageDrawable works out texture coordinates and natural size
 * when its image is set, and drawing only reads them. The tiled classes divide the rect on every
 * draw through LayoutTiles and SplitSpan, then hand the parts to their tiles. Textures and tiles
 * are reference counted, and clones share them. Tile indices are 3 * row + column, counted from
 * the bottom left.
 */
#include "ui/ImageDrawable.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The virtual screen the nine-tile images were drawn for: their tiles scale with the current
// scene's screen against it.
constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

void CopyColor(float* to, const float* from)
{
    std::memcpy(to, from, 4 * sizeof(float));
}

}  // namespace

// ---- ImageDrawable ----

ImageDrawable::ImageDrawable() : WidgetDrawable(kImage)
{
}

ImageDrawable::ImageDrawable(const char* path, const Rect* region, int flip, float scale) : WidgetDrawable(kImage)
{
    SetImageFile(path, region, 0, flip, scale);
}

ImageDrawable::~ImageDrawable()
{
    SafeRelease(texture);
}

WidgetDrawable* ImageDrawable::Clone() const
{
    // The region, flip and scale are not kept, so the copy takes the finished coordinates and size
    // instead of running SetRegion again. It holds its own reference to the shared texture.
    auto* copy = new ImageDrawable();
    copy->texture = texture;
    if (texture)
        texture->AddRef();
    std::memcpy(copy->texCoordU, texCoordU, sizeof(texCoordU));
    std::memcpy(copy->texCoordV, texCoordV, sizeof(texCoordV));
    copy->width = width;
    copy->height = height;
    CopyColor(copy->color, color);
    copy->partial = partial;
    copy->partialX = partialX;
    copy->partialY = partialY;
    copy->keepRatio = keepRatio;
    return copy;
}

bool ImageDrawable::Eval(DataNode* node)
{
    const char* file = node ? node->GetString("file", nullptr) : nullptr;
    // Nothing has been changed yet, so the drawable keeps its earlier image;
    // TiledImageDrawable::Eval drops its new tile on this false.
    if (!file) {
        LogError("ImageDrawable: no file attribute");
        return false;
    }
    const char* flipText = node->GetString("flip", "");
    int flip = 0;
    if (std::strstr(flipText, "horizontal"))
        flip |= kFlipHorizontal;
    if (std::strstr(flipText, "vertical"))
        flip |= kFlipVertical;
    const int rotate = node->GetInt("rotate", 0);
    const float scale = node->GetFloat("scale", 1.0f);
    const float regionWidth = node->GetFloat("width", 0.0f);
    const float regionHeight = node->GetFloat("height", 0.0f);
    if (regionWidth > 0.0f && regionHeight > 0.0f) {
        const float x = node->GetFloat("x", 0.0f);
        const float y = node->GetFloat("y", 0.0f);
        const Rect region(x, y, x + regionWidth, y + regionHeight);
        SetImageFile(file, &region, rotate, flip, scale);
    } else {
        SetImageFile(file, nullptr, rotate, flip, scale);
    }
    float rgba[4];
    ParseColor(node->GetString("color", "#FFFFFFFF"), rgba);
    SetColor(rgba);
    partial = node->GetBool("partial", false);
    keepRatio = node->GetBool("keepRatio", false);
    return true;
}

void ImageDrawable::SetImage(Texture* newTexture, const Rect* region, int rotate, int flip, float scale)
{
    // Taking the new reference first keeps the texture alive when newTexture is the one already
    // held and this was its last reference.
    if (newTexture)
        newTexture->AddRef();
    SafeRelease(texture);
    texture = newTexture;
    SetRegion(region, rotate, flip, scale);
}

void ImageDrawable::SetImageFile(const char* path, const Rect* region, int rotate, int flip, float scale)
{
    SafeRelease(texture);
    if (gRenderDevice)
        texture = gRenderDevice->LoadTexture(path);
    SetRegion(region, rotate, flip, scale);
}

// Turns a region in pixels into the four corners' texture coordinates and the natural size. It
// reads the current texture's size, so the texture must be set first.
void ImageDrawable::SetRegion(const Rect* region, int rotate, int flip, float scale)
{
    const float textureWidth = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
    const float textureHeight = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
    float uL = 0.0f, uR = 1.0f, vB = 0.0f, vT = 1.0f;
    // A region needs the texture's size; an image without a texture takes the whole range.
    if (region && textureWidth > 0.0f && textureHeight > 0.0f) {
        // Regions count y downwards while v runs upwards, hence the 1 minus. In a 256 x 128
        // texture the region (64, 32) to (128, 64) gives u 0.25 to 0.5 and v 0.5 to 0.75, so
        // unflipped and at scale 1 the image is 64 x 32.
        uL = region->min.x / textureWidth;
        uR = region->max.x / textureWidth;
        vB = 1.0f - region->max.y / textureHeight;
        vT = 1.0f - region->min.y / textureHeight;
    }
    if (flip & kFlipHorizontal)
        std::swap(uL, uR);
    if (flip & kFlipVertical)
        std::swap(vB, vT);
    width = textureWidth * (uR - uL);
    height = textureHeight * (vT - vB);
    const float* u = nullptr;
    const float* v = nullptr;
    // Corners go bottom left, bottom right, top right, top left. At 90 the image's top left corner
    // lands at the quad's bottom left, a quarter turn counterclockwise.
    float u0[4] = {uL, uR, uR, uL}, v0[4] = {vB, vB, vT, vT};
    float u90[4] = {uL, uL, uR, uR}, v90[4] = {vT, vB, vB, vT};
    float u180[4] = {uR, uL, uL, uR}, v180[4] = {vT, vT, vB, vB};
    float u270[4] = {uR, uR, uL, uL}, v270[4] = {vB, vT, vT, vB};
    switch (rotate) {
    case 0: u = u0, v = v0; break;
    case 90: u = u90, v = v90; break;
    case 180: u = u180, v = v180; break;
    case 270: u = u270, v = v270; break;
    default: break;
    }
    if (u) {
        std::memcpy(texCoordU, u, sizeof(texCoordU));
        std::memcpy(texCoordV, v, sizeof(texCoordV));
    }
    if (rotate == 90 || rotate == 270)
        std::swap(width, height);
    width *= scale;
    height *= scale;
}

void ImageDrawable::SetPartial(float fx, float fy)
{
    // Clamped so that a partial draw can't reach beyond the region into other parts of the
    // texture.
    partialX = std::clamp(fx, 0.0f, 1.0f);
    partialY = std::clamp(fy, 0.0f, 1.0f);
}

void ImageDrawable::SetColor(const float rgba[4])
{
    CopyColor(color, rgba);
}

void ImageDrawable::DrawWithColor(const Rect& rect, const float rgba[4])
{
    float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
    if (keepRatio) {
        const float rectWidth = x1 - x0, rectHeight = y1 - y0;
        // Without an area on either side there is no ratio to keep.
        if (rectHeight != 0.0f && height != 0.0f && width != 0.0f) {
            // The tighter side takes the rect's full length and the other is centred. A 64 x 64
            // image in a 200 x 100 rect becomes 100 x 100, with 50 units free on the left and
            // right.
            const float rectRatio = rectWidth / rectHeight;
            const float imageRatio = width / height;
            const float fittedWidth = rectRatio <= imageRatio ? rectWidth : rectHeight * imageRatio;
            const float fittedHeight = imageRatio <= rectRatio ? rectHeight : rectWidth / imageRatio;
            x0 += (rectWidth - fittedWidth) * 0.5f;
            y0 += (rectHeight - fittedHeight) * 0.5f;
            x1 = x0 + fittedWidth;
            y1 = y0 + fittedHeight;
        }
    }
    BeginUiQuads(1, texture ? texture->GetGlName() : 0);
    if (!partial) {
        DrawUiTexturedQuad(x0, y0, x1, y1, texCoordU, texCoordV, rgba);
        return;
    }
    // Only the texture range is cut, not the rect: the caller passes a rect already reduced to the
    // same share, or the part is stretched. For an unrotated image with u from 0.2 to 0.6,
    // partialX 0.5 draws 0.2 to 0.4.
    const float du = (texCoordU[1] - texCoordU[0]) * partialX;
    const float dv = (texCoordV[2] - texCoordV[1]) * partialY;
    const float us = texCoordU[0], vs = texCoordV[0];
    const float u[4] = {us, us + du, us + du, us};
    const float v[4] = {vs, vs, vs + dv, vs + dv};
    DrawUiTexturedQuad(x0, y0, x1, y1, u, v, rgba);
}

void ImageDrawable::Draw(const Rect& rect)
{
    DrawWithColor(rect, color);
}

bool ImageDrawable::DrawDimmed(const Rect& rect)
{
    // Alpha becomes 0.5 whatever the color's own alpha, while red, green and blue are halved.
    const float dimmed[4] = {color[0] * 0.5f, color[1] * 0.5f, color[2] * 0.5f, 0.5f};
    DrawWithColor(rect, dimmed);
    return true;
}

// ---- TiledImageDrawable ----

int ParseVariableMode(const char* text)
{
    // The result is a bit mask of the parts that stretch: 1 the first (left or bottom), 2 the
    // middle, 4 the last (right or top). No text gives 0, which SplitSpan treats like 2.
    if (!text)
        return 0;
    if (std::strcmp(text, "left") == 0 || std::strcmp(text, "bottom") == 0)
        return 1;
    if (std::strcmp(text, "center") == 0)
        return 2;
    if (std::strcmp(text, "right") == 0 || std::strcmp(text, "top") == 0)
        return 4;
    int mode = 0;
    // Other text marks the stretching parts with a star in their place: "*-*" gives 1 + 4 = 5.
    for (int i = 0; i < 3 && text[i]; ++i) {
        if (text[i] == '*')
            mode |= 1 << i;
    }
    return mode;
}

// Divides total among three parts: those not marked in mode keep their size, the marked ones share
// the rest in proportion to their sizes. The last length is not returned, being whatever remains
// of total. Nothing is clamped, so total must cover the fixed parts or a stretched one comes out
// negative.
void SplitSpan(int mode, const float sizes[3], float total, float& first, float& middle)
{
    switch (mode) {
    case 1:
        first = total - sizes[1] - sizes[2];
        middle = sizes[1];
        break;
    // With sizes 10, 30, 20 and total 100, the fixed last part leaves 80, split into 20 and 60.
    // Two parts without a size share evenly, which avoids dividing by zero.
    case 3: {
        const float rest = total - sizes[2];
        const float sum = sizes[0] + sizes[1];
        if (sum != 0.0f) {
            first = sizes[0] * rest / sum;
            middle = sizes[1] * rest / sum;
        } else {
            first = middle = rest * 0.5f;
        }
        break;
    }
    case 4:
        first = sizes[0];
        middle = sizes[1];
        break;
    case 5: {
        middle = sizes[1];
        const float sum = sizes[0] + sizes[2];
        first = sum != 0.0f ? (total - sizes[1]) * sizes[0] / sum : (total - sizes[1]) * 0.5f;
        break;
    }
    case 6: {
        first = sizes[0];
        const float sum = sizes[1] + sizes[2];
        middle = sum != 0.0f ? (total - sizes[0]) * sizes[1] / sum : (total - sizes[0]) * 0.5f;
        break;
    }
    case 7: {
        const float sum = sizes[0] + sizes[1] + sizes[2];
        if (sum != 0.0f) {
            const float k = total / sum;
            first = sizes[0] * k;
            middle = sizes[1] * k;
        } else {
            first = middle = total / 3.0f;
        }
        break;
    }
    default:
        // 2, and a mask that marks no part: the middle stretches.
        first = sizes[0];
        middle = total - sizes[0] - sizes[2];
        break;
    }
}

TiledImageDrawable::TiledImageDrawable() : WidgetDrawable(kTiledImage)
{
}

TiledImageDrawable::TiledImageDrawable(int kind) : WidgetDrawable(kind)
{
}

TiledImageDrawable::~TiledImageDrawable()
{
    for (ImageDrawable*& tile : tiles)
        SafeRelease(tile);
}

// The tiles are shared, not cloned, so SetColor on the copy recolours the original too.
void TiledImageDrawable::CopyTilesInto(TiledImageDrawable& copy) const
{
    copy.variableRow = variableRow;
    copy.variableCol = variableCol;
    copy.scaleWidth = scaleWidth;
    copy.scaleHeight = scaleHeight;
    for (int i = 0; i < kTileCount; ++i)
        copy.SetTile(i, tiles[i]);
}

WidgetDrawable* TiledImageDrawable::Clone() const
{
    auto* copy = new TiledImageDrawable();
    CopyTilesInto(*copy);
    return copy;
}

void TiledImageDrawable::SetTile(int index, ImageDrawable* tile)
{
    if (index < 0 || index >= kTileCount)
        return;
    if (tile)
        tile->AddRef();
    SafeRelease(tiles[index]);
    tiles[index] = tile;
}

bool TiledImageDrawable::Eval(DataNode* node)
{
    if (!node)
        return false;
    float rgba[4];
    const char* colorText = node->GetString("color", nullptr);
    if (colorText)
        ParseColor(colorText, rgba);
    for (int i = 0; i < kTileCount; ++i) {
        // A name that is absent, unknown or whose definition has no file skips only this tile; the
        // slot keeps what it held before.
        const char* imageId = GetWidgetAttributeText(node, kTileNames[i], nullptr);
        if (!imageId)
            continue;
        DataNode* definition = FindDefinitionById("image", imageId);
        if (!definition) {
            LogError("TiledImageDrawable: no image [%s]", imageId);
            continue;
        }
        auto* tile = new ImageDrawable();
        if (!tile->Eval(definition)) {
            LogError("TiledImageDrawable: failed to Eval() ImageDrawable [%s]", imageId);
            tile->Release();
            continue;
        }
        if (colorText)
            tile->SetColor(rgba);
        SafeRelease(tiles[i]);
        tiles[i] = tile;
    }
    variableRow = ParseVariableMode(node->GetString("variableRow", "center"));
    variableCol = ParseVariableMode(node->GetString("variableCol", "center"));
    scaleWidth = node->GetFloat("scaleWidth", 1.0f);
    scaleHeight = node->GetFloat("scaleHeight", 1.0f);
    return true;
}

void TiledImageDrawable::LayoutTiles(const Rect& rect, Rect out[kTileCount]) const
{
    float screenWidth = kDesignWidth, screenHeight = kDesignHeight;
    if (!GetVirtualScreenSize(screenWidth, screenHeight)) {
        // Outside a scene the tiles keep their natural size.
        screenWidth = kDesignWidth;
        screenHeight = kDesignHeight;
    }
    const float fx = screenWidth / kDesignWidth;
    const float fy = screenHeight / kDesignHeight;
    float columnWidths[3] = {0.0f, 0.0f, 0.0f};
    float rowHeights[3] = {0.0f, 0.0f, 0.0f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const ImageDrawable* tile = tiles[3 * row + column];
            if (!tile)
                continue;
            // The first tile with a size, going up from the bottom row, decides its column's
            // width; the others are stretched to it. On a screen 2048 units wide fx is 2, so a
            // tile 16 wide gives 32 at scaleWidth 1. A column without tiles counts as 0 in the
            // split.
            if (columnWidths[column] == 0.0f)
                columnWidths[column] = scaleWidth * fx * tile->GetWidth();
            if (rowHeights[row] == 0.0f)
                rowHeights[row] = scaleHeight * fy * tile->GetHeight();
        }
    }
    float first = 0.0f, middle = 0.0f;
    SplitSpan(variableCol, columnWidths, rect.Width(), first, middle);
    // The outer edges come straight from rect, so the last part takes up the remainder. With side
    // columns of 32, a stretching middle and a rect from 0 to 200, x is 0, 32, 168, 200.
    const float x[4] = {rect.min.x, rect.min.x + first, rect.min.x + first + middle, rect.max.x};
    SplitSpan(variableRow, rowHeights, rect.Height(), first, middle);
    const float y[4] = {rect.min.y, rect.min.y + first, rect.min.y + first + middle, rect.max.y};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            out[3 * row + column] = Rect(x[column], y[row], x[column + 1], y[row + 1]);
    }
}

void TiledImageDrawable::Draw(const Rect& rect)
{
    Rect layout[kTileCount];
    LayoutTiles(rect, layout);
    for (int i = 0; i < kTileCount; ++i) {
        if (tiles[i])
            tiles[i]->Draw(layout[i]);
    }
}

bool TiledImageDrawable::DrawDimmed(const Rect& rect)
{
    Rect layout[kTileCount];
    LayoutTiles(rect, layout);
    for (int i = 0; i < kTileCount; ++i) {
        if (tiles[i])
            tiles[i]->DrawDimmed(layout[i]);
    }
    return true;
}

void TiledImageDrawable::SetColor(const float rgba[4])
{
    for (ImageDrawable* tile : tiles) {
        if (tile)
            tile->SetColor(rgba);
    }
}

// ---- TabbedImageDrawable ----

TabbedImageDrawable::TabbedImageDrawable() : TiledImageDrawable(kTabbedImage)
{
}

WidgetDrawable* TabbedImageDrawable::Clone() const
{
    // The copy is a plain TiledImageDrawable without the tab, so it draws a closed frame.
    auto* copy = new TiledImageDrawable();
    CopyTilesInto(*copy);
    return copy;
}

void TabbedImageDrawable::DrawTile(int index, float x0, float y0, float x1, float y1)
{
    if (tiles[index])
        tiles[index]->Draw(Rect(x0, y0, x1, y1));
}

// Finds the strip between the frame's middle row and the tab's near edge, which the center tile
// fills where the border is left out. tabRect shares the coordinates of the rect given to Draw.
void TabbedImageDrawable::FillSpan(const Rect& middle, float& y0, float& y1) const
{
    if (tabAtTop) {
        y0 = middle.min.y;
        y1 = tabRect.min.y;
    } else {
        y0 = tabRect.max.y;
        y1 = middle.max.y;
    }
}

// For a tab flush with the frame's left side: the corner tile is left out, and the middle row's
// left edge tile is continued as far as the tab in its place.
void TabbedImageDrawable::DrawTabRowLeft(const Rect layout[kTileCount], int row)
{
    const Rect& left = layout[3 * row];
    const Rect& middle = layout[3 * row + 1];
    const float tabHeight = tabRect.Height();
    constexpr int kEdge = 3;
    constexpr int kFill = 4;
    if (tiles[kEdge]) {
        Rect edge = left;
        if (tabAtTop)
            edge.max.y = tabRect.min.y;
        else
            edge.min.y = tabRect.max.y;
        tiles[kEdge]->Draw(edge);
    }
    // The border starts one tab height before the tab's right end: a tab from 0 to 60 and 16 high
    // gives 44. The center tile below ends at the same x, so the two meet.
    DrawTile(3 * row + 1, tabRect.max.x - tabHeight, middle.min.y, middle.max.x, middle.max.y);
    if (tiles[kFill]) {
        float y0, y1;
        FillSpan(middle, y0, y1);
        DrawTile(kFill, left.max.x, y0, tabRect.max.x - tabHeight, y1);
    }
    DrawTile(3 * row + 2, layout[3 * row + 2].min.x, layout[3 * row + 2].min.y, layout[3 * row + 2].max.x,
             layout[3 * row + 2].max.y);
}

void TabbedImageDrawable::DrawTabRowInner(const Rect layout[kTileCount], int row)
{
    const Rect& middle = layout[3 * row + 1];
    const float tabHeight = tabRect.Height();
    constexpr int kFill = 4;
    for (int column : {0, 2}) {
        const Rect& r = layout[3 * row + column];
        DrawTile(3 * row + column, r.min.x, r.min.y, r.max.x, r.max.y);
    }
    // The border tile is drawn twice, once on either side, each piece reaching one tab height into
    // the tab's span. A tab from 50 to 110 and 16 high leaves 66 to 94 open for the center tile.
    DrawTile(3 * row + 1, middle.min.x, middle.min.y, tabRect.min.x + tabHeight, middle.max.y);
    DrawTile(3 * row + 1, tabRect.max.x - tabHeight, middle.min.y, middle.max.x, middle.max.y);
    if (tiles[kFill]) {
        float y0, y1;
        FillSpan(middle, y0, y1);
        DrawTile(kFill, tabRect.min.x + tabHeight, y0, tabRect.max.x - tabHeight, y1);
    }
}

void TabbedImageDrawable::Draw(const Rect& rect)
{
    Rect layout[kTileCount];
    LayoutTiles(rect, layout);
    // Row 2 is the top one. The loop passes over the tab's row because its tiles must be cut
    // around the tab.
    const int tabRow = tabAtTop ? 2 : 0;
    for (int i = 0; i < kTileCount; ++i) {
        if (i / 3 != tabRow && tiles[i])
            tiles[i]->Draw(layout[i]);
    }
    if (tabRect.min.x == rect.min.x)
        DrawTabRowLeft(layout, tabRow);
    else if (tabRect.max.x < rect.max.x)
        DrawTabRowInner(layout, tabRow);
}

// Draws nothing and still returns true, as the base does after drawing.
bool TabbedImageDrawable::DrawDimmed(const Rect&)
{
    return true;
}
