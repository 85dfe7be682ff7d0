#pragma once
// SkyElem and SkyAnim: the sky drawn as ordinary scene nodes that move with the camera.
//
// A SkyElem (the dome, a cloud layer) is submitted with only the camera's rotation, so it never
// comes nearer however far the camera goes; its materials use the render layers "skyOpaque" and
// "skyTransparent". A SkyAnim turns a sky node slowly about the vertical axis for ever.
//
//     SkyElem* dome = new SkyElem();
//     dome->AttachFile("Sky/ClearNoon/dome.nod");
//     SkyAnim* drift = new SkyAnim();
//     drift->Init(clouds, DegToRad(0.5f));
//     manager.Play(drift, true);          // runs until stopped
//
// Main thread only.

#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/Animation.h"
#include "render/Node.h"

#include <optional>

class SkyElem : public Node {
public:
    // Midpoint subdivisions of a dome whose cube map is taken at its vertices: each halves the
    // spacing of the colours, so the horizon's gradient keeps its curve.
    static constexpr int kVertexShadingSubdivisions = 1;

    Node* CreateInstance() const override { return new SkyElem(); }
    // Submits the subtree under the camera's view matrix without its translation; parentWorld
    // is not used. Without a camera in the queue nothing is submitted.
    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override;

    // The sky for the lowest detail: every mesh of the subtree coloured by a still emissive cube
    // map (the dome) gets, in place of that map, its colour taken at each vertex (after
    // kVertexShadingSubdivisions subdivisions) and an unlit vertex-coloured material in the
    // same layer, so that drawing it reads no texture at all. The gradient between the vertices
    // is linear. Meshes whose map cannot be read on the CPU (compressed, missing) or moves
    // (animated transforms) keep their map. Returns the meshes changed.
    int ShadeCubeMapsAtVertices();

    // The part of the sky the ground hides. Every triangle-list mesh of the subtree is cut by the
    // horizontal plane radiansUnder below its horizon (z = -sin(radiansUnder) x the distance of
    // its farthest vertex from the centre) and keeps only what lies above: triangles wholly
    // beneath go, triangles across the plane are clipped to it with every attribute of the new
    // vertices interpolated along their edges, so what is left draws exactly the pixels it drew
    // before. Call it after ShadeCubeMapsAtVertices, which subdivides the whole dome. Skinned
    // meshes, other primitives and meshes nothing of which lies beneath are kept as they are.
    // Returns the meshes changed.
    int CutUnderHorizon(float radiansUnder);

    // The lowest detail's dome under the horizon, which the ground hides from a low camera and
    // which is one colour where a high one sees it past the walls. Its triangles at or under the
    // horizon whose corners are all of the colour of its lowest vertex are dropped, and that
    // colour is returned: a frame cleared to it before the sky draws shows the same pixels
    // without rasterising the dome over the half of the screen the ground covers. Only meshes in
    // the opaque sky layer drawn in their vertex colours as they are (call it after
    // ShadeCubeMapsAtVertices, before LayOverDome); the dome must lie inside the fog's start, as
    // the courses' domes do, or the fog would tint what the clear colour does not. Nothing when
    // no triangle goes (nothing changed).
    std::optional<Color> DropFlatUnderside();
    // What DropFlatUnderside left to the clear, for every view that draws this sky.
    const std::optional<Color>& GetFlatUnderside() const { return flatUnderside; }

    // The sky's 2-D textures sampled without their mip chain in any view that magnifies them over
    // the whole mesh. There GL takes the magnification filter whatever the minification filter
    // says, so the pixels are the same; a mip-mapped filter would still cost the rasteriser a
    // level-of-detail computation per pixel, a third of what a cloud layer costs. Every material
    // of the subtree with one such texture (a mip chain, a still stage) is wrapped in one that,
    // before each draw, gives the texture the magnification filter when the view's projection
    // and viewport put at least kMagnifiedMargin pixels on each texel (the mesh's densest), and
    // its own filter otherwise (a small reflection map shrinks the clouds). The filter is the
    // texture object's: only for textures the sky alone draws. Returns the materials wrapped.
    int SampleMagnifiedWithoutMips();
    static constexpr float kMagnifiedMargin = 1.5f;

    // The lowest detail's cloud layer. This node's blended, textured band is drawn opaque in the
    // dome's layer instead: its vertices take the colour the vertex-shaded dome has at their
    // elevation (kLayerSubdivisions subdivisions follow the dome's gradient) and the program
    // "Shader/Sky_CloudsOver.vfp" lays the texture over it by the texture's alpha; the dome is cut
    // away between kLayerOverlap above the band's lower edge and as far under its upper one, so
    // those pixels are drawn once instead of twice, and nothing is read back for blending. The
    // band keeps turning: only a dome whose colour along each ring of the band's elevations
    // is one colour (within kLayerColourSpread) allows it. Call it after
    // dome.ShadeCubeMapsAtVertices. False, with nothing changed, for any other sky.
    bool LayOverDome(SkyElem& dome);
    static constexpr int kLayerSubdivisions = 2;
    static constexpr float kLayerOverlap = 0.0175f;  // radians, 1 degree
    static constexpr int kLayerColourSpread = 3;      // of 255, per channel

private:
    std::optional<Color> flatUnderside;
};

class Image;

// The colour a cube map image (six uncompressed faces, level 0) gives in a direction, as GL's
// cube map lookup with bilinear filtering within the face finds it; white for an image that is
// not such a cube map or a zero direction.
Color SampleCubeImage(const Image& image, const Vector3& direction);

class SkyAnim : public Animation {
public:
    SkyAnim() = default;
    ~SkyAnim() override;

    // Holds node; speed in radians per second; the angle starts at 0.
    void Init(Node* target, float radiansPerSecond);
    // Turns by ms x speed and sets the node's local matrix to that rotation about (0, 0, 1).
    int Update(int ms) override;
    bool IsFinished() const override { return false; }

    float GetAngle() const { return angle; }

private:
    RefPtr<Node> node;
    float speed = 0.0f;    // radians per second
    float angle = 0.0f;    // radians, within [-pi, pi]
};
