#pragma once
// Glowable: a widget that can light up with a soft glow around its picture (buttons under the
// pointer or the keyboard anchor, check boxes).
//
// The glow is made off screen in the render device's icon-glow targets A, B and C (512 x 128
// pixels each, a "small" row and a "large" row): the widget draws its picture into A (Glow),
// ten rounds of a separable blur through the glow program run A/C -> B -> C, and A is added on
// top, so C holds the blurred picture plus the sharp one. The widget keeps a copy of C in a
// texture of its own (made at its first glow), which is added over the screen, centred on the
// widget; it renders again only when its picture or its size changed, however many widgets glow:
//
//     void ButtonWidget::SetText(...) { SetGlowDirty(); ... }
//     if (CanGlow(false)) DrawGlow(*this, GetBounds(), false);      // in DrawContent
//
// Without all three targets of a size (start-up may fail to make them) nothing glows. Main
// thread only, with the GL context current.

struct Rect;
class RenderTarget;

class Glowable {
public:
    // Deletes the kept copies.
    virtual ~Glowable();
    // Draws the widget's picture centred in a target of width x height UI units.
    virtual void Glow(float width, float height) = 0;
    void SetGlowDirty() { glowDirty = 1; }
    bool IsGlowDirty() const { return glowDirty != 0; }
    void ClearGlowDirty() { glowDirty = 0; }

    // Glow.cpp's: the kept copy of the glow per targets' row, and the widget size it was made at.
    struct KeptGlow {
        unsigned texture = 0;  // GL name; 0 until the first glow
        float width = -1.0f;
        float height = -1.0f;
    };
    KeptGlow keptGlow[2];

protected:
    int glowDirty = 0;  // the picture must be rendered again
};

// The glow targets' row: 0 the small, 1 the large.
constexpr int kGlowSmall = 0;
constexpr int kGlowLarge = 1;

// Whether the device has all three targets of that size, or will make them at the first glow:
// asking makes none.
bool CanGlow(bool large);
// Renders the widget's glow into the targets of that size; false (nothing done) without them.
bool RenderGlow(Glowable& widget, bool large);
// How many glows have been rendered since the program started (tests and benchmarks).
unsigned GetGlowRenderCount();
// Renders again (and keeps a new copy) when dirty, without a copy or at another widget size, then
// adds the widget's copy over the current modelview, centred on a widget of the size of bounds
// whose own origin is the current one; false without the targets.
bool DrawGlow(Glowable& widget, const Rect& bounds, bool large);
