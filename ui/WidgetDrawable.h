#pragma once
// WidgetDrawable: a small reference-counted painter that fills a rectangle; widgets draw their
// background, border and content through them.
//
// Eight kinds exist: a flat colour (ColorDrawable), a textured image (ImageDrawable), a nine-tile
// image that stretches to any size (TiledImageDrawable), a nine-tile frame with a gap for a tab
// (TabbedImageDrawable), a bevelled border that follows its widget's state (BorderDrawable), one
// line of text (TextDrawable), a stack of drawables in a sub-region (CompositeDrawable) and a
// quad drawn with a scene material (MaterialDrawable). Drawables are configured from `.g` data
// nodes (Eval), shared by reference count (a widget that needs its own copy clones it), drawn
// into a rectangle in UI units (x right, y up), drawn dimmed for disabled widgets and recoloured.
//
//     WidgetDrawable* image = NewWidgetDrawable("image");   // empty, not evaluated
//     if (!image->Eval(definition)) image->Release();
//     image->Draw(Rect(0, 0, 64, 32));
//
// CreateDrawable (ui/WidgetData.h) makes and evaluates the drawable a widget's data names.
// Main thread only, with the GL context current when drawing.

#include "core/MathGeometry.h"
#include "core/RefObject.h"

class DataNode;
class Material;

class WidgetDrawable : public RefObject {
public:
    enum Kind {
        kColor = 0,
        kText = 1,
        kImage = 2,
        kTiledImage = 3,
        kTabbedImage = 4,
        kBorder = 5,
        kComposite = 6,
        kMaterial = 7,
    };

    explicit WidgetDrawable(int kind) : kind(kind) {}

    // A new drawable of the same content, with one reference for the caller.
    virtual WidgetDrawable* Clone() const = 0;
    // Configures the drawable from data; false (after a log line) when the data is unusable.
    virtual bool Eval(DataNode* node) = 0;
    virtual void Draw(const Rect& rect) = 0;
    // The disabled look; false when the drawable has none (the widget then draws its overlay).
    virtual bool DrawDimmed(const Rect& rect) = 0;
    virtual void SetColor(const float rgba[4]) = 0;

    int GetKind() const { return kind; }

protected:
    WidgetDrawable(const WidgetDrawable&) = default;

private:
    int kind;  // Kind
};

// A flat colour: one untextured quad.
class ColorDrawable : public WidgetDrawable {
public:
    ColorDrawable();  // opaque black
    explicit ColorDrawable(const float rgba[4]);

    WidgetDrawable* Clone() const override;
    // The node's own value as "#RRGGBBAA" (opaque black when absent).
    bool Eval(DataNode* node) override;
    void Draw(const Rect& rect) override;
    // The colour halved, alpha 0.5.
    bool DrawDimmed(const Rect& rect) override;
    void SetColor(const float rgba[4]) override;

    const float* GetColor() const { return color; }

private:
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// A quad drawn with a scene material, texture coordinates 0..1 over the rectangle.
class MaterialDrawable : public WidgetDrawable {
public:
    explicit MaterialDrawable(Material* material);  // takes a reference (may be null)
    ~MaterialDrawable() override;

    WidgetDrawable* Clone() const override;
    bool Eval(DataNode* node) override;  // nothing to read
    void Draw(const Rect& rect) override;
    bool DrawDimmed(const Rect& rect) override;  // grey 0.5, alpha 0.5
    void SetColor(const float rgba[4]) override;  // the material keeps its colours

    Material* GetMaterial() const { return material; }

private:
    void DrawWithColor(const Rect& rect, const float rgba[4]);

    Material* material = nullptr;  // one reference held
};

// An empty drawable of a data type name: "color", "staticText", "image", "tiledImage",
// "tabbedImage", "border" or "composite"; null for any other name. Not evaluated.
WidgetDrawable* NewWidgetDrawable(const char* type);

// Drops the reference a pointer holds (null is fine) and clears the pointer.
template <class T>
void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}
