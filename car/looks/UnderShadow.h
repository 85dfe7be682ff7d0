#pragma once
// UnderShadow: the soft blob shadow under a car, a quad laid onto the road every frame.
//
// The quad's corners come from the bottoms of the car's four tyres, widened by the front tyre
// width and lengthened by 28/75 of the wheelbase in front and 25/75 behind, then each dropped
// onto the ground by a ray of at most 2 m from 0.1 m above it. When a corner finds no ground the
// shadow is not drawn that frame. Drawn with "material.fx.underShadow".
//
//     UnderShadow* shadow = new UnderShadow;
//     carRoot->AddChild(shadow);
//     ... each frame: shadow->Update(entity->GetWorldMatrix(), tyreBottoms, frontTyreWidth, env);
//
// The corners are world positions: the shadow queues itself with the camera's view alone.
// Main thread only.

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Node.h"

class ScenePhysics;

class UnderShadow : public Node, public Drawable {
public:
    UnderShadow();
    ~UnderShadow() override;

    // carWorld: the car's world matrix; tyreBottoms: each wheel's tyre bottom in the car's frame
    // (front left, front right, back left, back right). False (and not drawn) when a corner
    // finds no ground.
    bool Update(const Matrix4& carWorld, const Vector3 tyreBottoms[4], float frontTyreWidth, ScenePhysics* physics);

    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override;
    void Draw() override;

    bool IsValid() const { return valid; }
    // A front left, B front right, C back left, D back right (world).
    const Vector3& GetCorner(int i) const { return corners[i]; }

private:
    RefPtr<Material> material;
    MaterialParams params;
    bool valid = false;
    Vector3 corners[4];   // A, B, C, D
};
