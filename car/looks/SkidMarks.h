#pragma once
// SkidMarks: the tyre marks one wheel leaves while it slides.
//
// A ring of the last 256 cross-sections of the mark (left and right edge, skidding or not), drawn
// as textured strips with "material.track.skidBody" and capped at both ends of every run with
// "material.track.skidHead". The car owns one per wheel and adds a point every frame with the
// wheel's contact point, the car's orientation turned by the wheel's steering, and whether the
// wheel skids; a point closer than one width to the last committed one only moves the newest
// cross-section. Once the ring has passed 246 points the oldest ones fade in over ten steps.
//
//     SkidMarks* marks = new SkidMarks(0.2f);
//     marks->AddPoint(contact, orientation, skidLevel > 0);
//     node->AddChild(marks);            // submitted with the car, world coordinates
//
// The points are world positions: the node must hang under a parent whose world matrix is the
// camera's view alone. Main thread only.

#include "core/Quaternion.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Node.h"

#include <cstdint>

class SkidMarks : public Node, public Drawable {
public:
    static constexpr int kRingSize = 256;
    static constexpr int kWrapIndex = 246;   // past this head index the old end fades in

    struct Point {
        Vector3 left;
        Vector3 right;
        bool skidding = false;
    };

    explicit SkidMarks(float width);
    ~SkidMarks() override;

    // Forgets every point.
    void Clear();
    // Continues, starts or ends the strip at position (see the header).
    void AddPoint(const Vector3& position, const Quaternion& orientation, bool skidding);

    // Queues the strip in the body material's layer.
    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override;
    void Draw() override;

    float GetWidth() const { return width; }
    int GetTail() const { return tail; }
    int GetHead() const { return head; }
    bool IsWrapped() const { return wrapped; }
    bool IsEmpty() const { return tail == head; }
    const Point& GetPoint(int index) const { return ring[index]; }
    // The alpha each point is drawn with, from the tail on (count = points from tail to head).
    float GetAlphaAt(int offsetFromTail) const;

private:
    void DrawQuad(const Point& a, const Point& b, float alphaA, float alphaB, bool turned);

    float width;
    int tail = 0;
    int head = 0;
    bool lastSkidding = false;
    bool wrapped = false;
    float distance = 0.0f;        // since the last committed point
    Vector3 lastCommitted;
    Point ring[kRingSize];
    RefPtr<Material> headMaterial;
    RefPtr<Material> bodyMaterial;
    MaterialParams params;
};
