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
// camera's view alone.
//
// The strips and caps are laid out in a vertex buffer of the mark's own, made again only when a
// point was added since the last draw (a wheel that rolls leaves it as it is), and drawn from
// it with one call a strip and one for all the caps. Main thread only; the buffer goes with the
// mark, which must therefore be released while its GL context is current.

#include "core/Quaternion.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Node.h"
#include "render/VertexFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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

    // One corner of the drawing.
    struct Vertex {
        float x, y, z;
        float u, v;
        float r, g, b, a;
    };
    // A run of vertices drawn with one call.
    struct Run {
        int first;
        int count;
    };
    // Lays the strips and caps out again when points were added since the last layout; true
    // when it did. Draw calls it.
    bool Layout();
    const std::vector<Vertex>& GetVertices() const { return vertices; }
    // The body's quad strips, and the caps (four vertices each) after them.
    const std::vector<Run>& GetStrips() const { return strips; }
    const Run& GetCaps() const { return caps; }

    float GetWidth() const { return width; }
    int GetTail() const { return tail; }
    int GetHead() const { return head; }
    bool IsWrapped() const { return wrapped; }
    bool IsEmpty() const { return tail == head; }
    const Point& GetPoint(int index) const { return ring[index]; }
    // The alpha each point is drawn with, from the tail on (count = points from tail to head).
    float GetAlphaAt(int offsetFromTail) const;

private:
    void AddCap(const Point& a, const Point& b, float alphaA, float alphaB, bool turned);
    // The buffer holds the vertices; false without one (no GL).
    bool Upload();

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

    bool changed = true;             // a point was added since the last layout
    std::vector<Vertex> vertices;    // the strips, then the caps
    std::vector<Run> strips;
    Run caps{0, 0};
    VertexFormat format;             // of Vertex, in the buffer
    unsigned buffer = 0;             // GL buffer name, 0 = none yet
    std::size_t bufferBytes = 0;     // its size
    bool uploaded = false;           // the buffer holds the last layout
};
