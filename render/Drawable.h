#pragma once
// Drawable: anything the render queue can draw: one operation, Draw.
//
// The queue loads the entry's model-view matrix and calls Draw; the drawable applies its own
// material state and issues its GL calls. Mesh drawables, the particle node, the sun and the
// car and course parts of other subsystems implement it. A drawable belongs to whoever made it
// (a node deletes its own); the queue only points at it until the frame is drawn.

class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw() = 0;
};
