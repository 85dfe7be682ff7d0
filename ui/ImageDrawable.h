#pragma once
// ImageDrawable, TiledImageDrawable, TabbedImageDrawable: the textured drawables.
//
// An image draws a region of a texture (rotated in steps of 90 degrees, flipped, scaled) as one
// quad; its natural size is the region's size in texels times the scale. A tiled image is nine
// images (corners, edges and centre) laid over a rectangle of any size: the columns and rows
// marked variable stretch, the others keep their natural size scaled with the virtual screen
// (width / 1024, height / 768). A tabbed image is a tiled frame with a gap in its top or bottom
// row where a tab button sits.
//
//     image ( file "Interface/sample.tex"  x 0  y 0  width 32  height 32  rotate 90  flip vertical )
//     tiledImage ( left_bottom frameLB  bottom frameB ...  variableCol center  variableRow "**." )
//
// The tiles of a tiled image are image definitions named by id (UiContext::GetById).

#include "ui/WidgetDrawable.h"

class Texture;

class ImageDrawable : public WidgetDrawable {
public:
    // Flip bits.
    static constexpr int kFlipHorizontal = 1;
    static constexpr int kFlipVertical = 2;

    ImageDrawable();  // no texture, white
    // Loads the texture of path through the device's texture cache; rotation 0.
    ImageDrawable(const char* path, const Rect* region, int flip, float scale);
    ~ImageDrawable() override;

    WidgetDrawable* Clone() const override;
    // "file" (required), "flip", "rotate", "scale", "x", "y", "width", "height", "color",
    // "partial", "keepRatio".
    bool Eval(DataNode* node) override;
    void Draw(const Rect& rect) override;
    bool DrawDimmed(const Rect& rect) override;  // colour halved, alpha 0.5
    void SetColor(const float rgba[4]) override;

    // Replaces the texture (a reference is taken) and sets the region.
    void SetImage(Texture* newTexture, const Rect* region, int rotate, int flip, float scale);
    // Loads the texture of path and sets the region.
    void SetImageFile(const char* path, const Rect* region, int rotate, int flip, float scale);
    // Texture coordinates and natural size from a region in texels (y down from the image's top;
    // null: the whole texture), a rotation of 0, 90, 180 or 270 degrees (other angles keep the
    // coordinates), flip bits and a scale.
    void SetRegion(const Rect* region, int rotate, int flip, float scale);
    // Draws only the fractions fx, fy (each clamped to 0..1) of the texture range over the whole
    // rectangle; gauges shrink the rectangle to match.
    void SetPartial(float fx, float fy);
    void SetKeepRatio(bool keep) { keepRatio = keep; }

    // Natural width and height in UI units (negative on a flipped axis).
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    const float* GetColor() const { return color; }
    Texture* GetTexture() const { return texture; }
    // Texture coordinates of the corners: lower-left, lower-right, upper-right, upper-left.
    const float* GetTexCoordU() const { return texCoordU; }
    const float* GetTexCoordV() const { return texCoordV; }

    void DrawWithColor(const Rect& rect, const float rgba[4]);

private:
    Texture* texture = nullptr;    // one reference held; may be null
    float texCoordU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    float texCoordV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float width = 0.0f;            // natural size, UI units
    float height = 0.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool partial = false;
    float partialX = 0.0f;
    float partialY = 0.0f;
    bool keepRatio = false;        // fit the image into the rectangle keeping its aspect
};

class TiledImageDrawable : public WidgetDrawable {
public:
    static constexpr int kTileCount = 9;
    // Tile index = 3 * row + column, row 0 the bottom row, column 0 the left column.
    static constexpr const char* kTileNames[kTileCount] = {"left_bottom", "bottom", "right_bottom", "left", "center",
                                                           "right", "left_top", "top", "right_top"};

    TiledImageDrawable();
    ~TiledImageDrawable() override;

    WidgetDrawable* Clone() const override;
    // The tiles by image id (style fallback), "color", "variableRow", "variableCol",
    // "scaleWidth", "scaleHeight".
    bool Eval(DataNode* node) override;
    void Draw(const Rect& rect) override;
    bool DrawDimmed(const Rect& rect) override;
    void SetColor(const float rgba[4]) override;

    // The nine tile rectangles for rect (a missing tile's rectangle is laid out all the same).
    void LayoutTiles(const Rect& rect, Rect out[kTileCount]) const;
    ImageDrawable* GetTile(int index) const { return tiles[index]; }
    // Takes a reference (null clears the slot).
    void SetTile(int index, ImageDrawable* tile);
    int GetVariableRow() const { return variableRow; }
    int GetVariableCol() const { return variableCol; }
    void SetVariableModes(int row, int column)
    {
        variableRow = row;
        variableCol = column;
    }

protected:
    explicit TiledImageDrawable(int kind);
    // The tiled drawable's content copied into a new object of this class or the tabbed one.
    void CopyTilesInto(TiledImageDrawable& copy) const;

    int variableRow = 2;     // ParseVariableMode bits: which of bottom, middle, top stretch
    int variableCol = 2;     // which of left, centre, right stretch
    float scaleWidth = 1.0f;
    float scaleHeight = 1.0f;
    ImageDrawable* tiles[kTileCount] = {};  // one reference each; any may be null
};

class TabbedImageDrawable : public TiledImageDrawable {
public:
    TabbedImageDrawable();

    // A tiled drawable with the same tiles, modes and scales (the tab is not copied).
    WidgetDrawable* Clone() const override;
    void Draw(const Rect& rect) override;
    bool DrawDimmed(const Rect& rect) override;  // draws nothing

    // The tab's rectangle in the drawable's rectangle space, and whether the tab row is the top
    // row (else the bottom row).
    void SetTab(const Rect& rect, bool atTop)
    {
        tabRect = rect;
        tabAtTop = atTop;
    }

private:
    void DrawTabRowLeft(const Rect layout[kTileCount], int row);
    void DrawTabRowInner(const Rect layout[kTileCount], int row);
    void DrawTile(int index, float x0, float y0, float x1, float y1);
    // The vertical span of the gap fill in the tab row: from the body side to the tab.
    void FillSpan(const Rect& middle, float& y0, float& y1) const;

    Rect tabRect;
    bool tabAtTop = true;
};

// "left"/"bottom" 1, "center" 2, "right"/"top" 4; any other text is a three-character mask,
// bit i set when its character i is '*' ("**." gives 3, "***" 7).
int ParseVariableMode(const char* text);

// The first and middle span lengths of three parts of natural sizes sizes[] laid over total,
// by variable mode (the last part takes what remains). A mode without a variable part (a mask
// without '*') stretches the middle part, as mode 2 does; mode 7 with all sizes 0 gives three
// equal spans.
void SplitSpan(int mode, const float sizes[3], float total, float& first, float& middle);
