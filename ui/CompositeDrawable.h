#pragma once
// CompositeDrawable: a stack of drawables drawn in order into a sub-region of the rectangle
// (fractions of its width and height), for an image under a text and the like.
//
//     composite
//         region ( left 0.1  bottom 0  right 0.9  top 1 )
//         image ( ref sampleImage )
//         staticText ( font default  str "Sample" )
//
// Each child names a drawable type (NewWidgetDrawable) and holds its data, or names another
// definition with "ref".

#include "ui/WidgetDrawable.h"

#include <vector>

class CompositeDrawable : public WidgetDrawable {
public:
    // How deeply composites may hold composites; deeper data is refused, as is a composite that
    // holds itself.
    static constexpr int kMaxNesting = 16;

    CompositeDrawable();
    ~CompositeDrawable() override;

    WidgetDrawable* Clone() const override;
    // Every child of the node: "region", or a drawable. False (logged) at the first child that
    // cannot be made or evaluated; the children before it stay.
    bool Eval(DataNode* node) override;
    void Draw(const Rect& rect) override;
    bool DrawDimmed(const Rect& rect) override;  // false
    // Every child, or only the first with SetFirstChildColorOnly.
    void SetColor(const float rgba[4]) override;

    // Takes a reference.
    void AddChild(WidgetDrawable* child);
    const std::vector<WidgetDrawable*>& GetChildren() const { return children; }
    void SetFirstChildColorOnly(bool only) { firstChildColorOnly = only; }
    // Colours only the image children.
    void SetImageColor(const float rgba[4]);
    // {left, bottom, right, top} fractions of the rectangle.
    const float* GetRegion() const { return region; }

private:
    std::vector<WidgetDrawable*> children;  // one reference each
    float region[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool firstChildColorOnly = false;
};
