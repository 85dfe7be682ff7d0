#pragma once
// Node: the element of the scene graph.
//
// A node is a reference-counted object with a local transform (relative to its parent), the
// world matrix it was last drawn with, the mesh drawables it owns, child nodes (one reference
// each), named attachment points (Locator), lights (shared), an optional collision description
// for the physics world and an optional shadow volume. Nodes are filled from node files
// (render/NodeFile.h for ".nod", render/TextNodeFile.h for the text form) through the device's
// node cache, submitted each frame to the render queue, drawn immediately by 3-D widgets, and
// animated through Animatable. Game objects derive their own node classes and override
// CreateInstance (so that copies keep their class), CopyFrom, AttachFile and Submit.
//
//     Node* car = new Node;
//     car->AttachFile("Car/body.nod");              // through the node cache
//     car->Translate(Vector3(0, 0, 1));
//     car->Submit(queue, camera->GetViewMatrix());  // culls and queues every drawable
//     car->Release();
//
// World matrices are model-view matrices when the chain starts at the camera's view: the queue
// keeps a pointer to each node's world matrix until it is flushed, so a node must not move
// between its submission and the flush. The bounds are cached until the meshes or children
// change. Main thread only.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/Animatable.h"
#include "render/Locator.h"
#include "render/NodePhysicsLink.h"

#include <cstdint>
#include <memory>
#include <vector>

class BoneAnimation;
class Light;
class Material;
class Mesh;
class MeshDrawable;
class NodePhysicsData;
class RenderQueue;
class ShadowVolume;
class Texture;

class Node : public Animatable, public NodePhysicsLink {
public:
    Node();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- Copies and files ----

    // A new empty node of this node's class (one reference for the caller).
    virtual Node* CreateInstance() const;
    // Placeholder flag, tag, visibility, local transform, cached bounds, locators, lights and
    // shadow volume as other's; a copy of each drawable (static meshes shared, dynamic ones
    // copied); a copy of each child made with the child's CreateInstance; physics data sharing
    // other's shapes. The world matrix and the marked flag stay.
    virtual void CopyFrom(const Node& other);
    // Loads the node of that file through the device's node cache and appends it as a child.
    // The placeholder of a missing file is returned without being attached. The returned node
    // is held by this node (and, for a placeholder, by the cache): the caller takes no reference.
    virtual Node* AttachFile(const char* name);
    // Fills this node with the content of the node file through the device's node cache
    // (LoadNodeInto): the course's sky nodes are read into nodes of their own class this way. A
    // file that cannot be opened gives the placeholder cube.
    void LoadFile(const char* name);
    // Queues the drawables of this node and its subtree with world = parentWorld x local,
    // culling each mesh's bounding sphere against the queue's camera frustum. Hidden nodes and
    // their subtrees are skipped.
    virtual void Submit(RenderQueue& queue, const Matrix4& parentWorld);

    // The replacement for a node file that cannot be opened: the cube from -1 to 1 with the
    // default material, scaled by 0.3. The caller sets the placeholder flag.
    void MakePlaceholder();

    // ---- Children (NodePhysicsLink) ----

    const Matrix4& GetLocalTransform() const override { return local; }
    NodePhysicsData* GetPhysicsData() const override { return physics.get(); }
    int GetChildCount() const override { return static_cast<int>(children.size()); }
    Node* GetChild(int index) const override { return children[static_cast<std::size_t>(index)]; }  // index inside the list
    // Appends child with a reference added.
    void AddChild(Node* child);
    // Removes the first entry equal to child and releases it; nothing when it is not a child.
    void RemoveChild(Node* child);

    // ---- Meshes ----

    // A new drawable with mesh and material (references added), appended.
    void AddMesh(Mesh* mesh, Material* material);
    // Appends drawable; the node owns it from now on.
    void AddDrawable(MeshDrawable* drawable);
    // Deletes the first drawable whose mesh is mesh; nothing when none is.
    void RemoveMesh(Mesh* mesh);
    int GetMeshCount() const { return static_cast<int>(meshes.size()); }
    MeshDrawable* GetMesh(int index) const { return meshes[static_cast<std::size_t>(index)]; }  // inside the list
    Mesh* GetDrawableMesh(int index) const;                                                     // inside the list
    // The environment texture of every drawable of this node and its descendants.
    void SetEnvironmentTexture(Texture* texture);
    // hasFactor and factor of every drawable of this node and its descendants.
    void SetMaterialFactorRecursive(bool hasFactor, float factor);
    // Re-skins the meshes of this node's own drawables (not its children's) to the animation's
    // pose, in list order; meshes without skin data are left alone.
    void UpdateSkinning(const BoneAnimation& animation);
    // The fog mode (render/Fog.h) and density of every drawable of this node and its descendants.
    void SetFogRecursive(int mode, float density);

    // ---- Lights ----

    // Appends light with a reference added.
    void AddLight(Light* light);
    int GetLightCount() const { return static_cast<int>(lights.size()); }
    // Null when index lies outside the list.
    Light* GetLight(int index) const;

    // ---- Locators ----

    // The first locator whose name equals name exactly (letter case included), or null.
    Locator* FindLocator(const char* name);
    // Appends every locator whose name begins with the first length characters of prefix.
    void FindLocatorsWithPrefix(const char* prefix, int length, std::vector<Locator*>& out);
    int GetLocatorCount() const { return static_cast<int>(locators.size()); }
    Locator& GetLocator(int index) { return locators[static_cast<std::size_t>(index)]; }  // inside the list
    // Replaces the locators.
    void SetLocators(std::vector<Locator> list) { locators = std::move(list); }

    // ---- Physics ----

    // Takes ownership of data (null removes the node's record).
    void SetPhysicsData(NodePhysicsData* data);
    // The node's record becomes a copy of other sharing other's shapes.
    void ReplacePhysics(const NodePhysicsData& other);
    // Frees the node's record.
    void DeletePhysics() { SetPhysicsData(nullptr); }
    // The car body's record from the node's mesh bounds (MakeBodyPhysicsData).
    void MakeBodyPhysics(std::uint32_t shapeType);

    // ---- Shadow volume ----

    ShadowVolume* GetShadowVolume() const { return shadowVolume.Get(); }
    // Holds volume (null allowed) with a reference of its own and releases the one held before.
    void SetShadowVolume(ShadowVolume* volume);

    // ---- Transforms (each changes the local transform only) ----

    const Matrix4& GetWorldTransform() const { return world; }
    void SetLocalTransform(const Matrix4& m) { local = m; }
    // local = T(v): rotation and scale are dropped.
    void SetPosition(const Vector3& v);
    // local = T(v) x local.
    void Translate(const Vector3& v);
    // local = S(s) x local.
    void Scale(const Vector3& s);
    // local = T(pivot) x R(axis, angle) x T(-pivot); angle in radians.
    void SetRotationAboutPivot(float angle, const Vector3& axis, const Vector3& pivot);
    // local = T(pivot) x R(axis, angle) x T(-pivot) x local.
    void RotateAboutPivot(float angle, const Vector3& axis, const Vector3& pivot);
    void RotateAboutPivot(const Quaternion& rotation, const Vector3& pivot);
    // local = target.transform x own.inverse (each factor only when given): own's locator then
    // coincides with target (a locator of the parent's space).
    void AlignToLocator(const Locator* own, const Locator* target);

    // ---- Bounds ----

    // The union of the own meshes' boxes (no children, no transform); also cached, the dirty
    // flag left as it was.
    BoundingBox GetMeshBounds();
    // With M = m x local: the box of every mesh box's corners under M and of every child's
    // GetWorldBounds (M). Cached: while nothing changed, the first result is returned whatever m is.
    BoundingBox GetWorldBounds(const Matrix4& m);
    bool IsBoundsDirty() const { return boundsDirty; }
    void MarkBoundsDirty() { boundsDirty = true; }

    // ---- Drawing ----

    // world = parentWorld x local, for the whole subtree (no visibility test, no culling).
    void UpdateWorld(const Matrix4& parentWorld);
    // Immediate drawing: pushes the model-view matrix, multiplies it by local, draws the
    // drawables and the children, pops it. Hidden nodes are skipped.
    void Draw();
    // Like Draw, but only the drawables of marked nodes are drawn.
    void DrawMarked();
    void SetMarkedRecursive(bool on);
    // The shadow volumes of the marked nodes of the subtree, each with the light direction
    // turned into its node's space (vertex-program environment parameter 3).
    void DrawShadowVolumes(const Vector3& lightDirection);

    // ---- Flags ----

    int GetTag() const { return tag; }
    void SetTag(int value) { tag = value; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool on) { visible = on; }
    bool IsMarked() const { return marked; }
    void SetMarked(bool on) { marked = on; }
    bool IsPlaceholder() const { return placeholder; }
    void SetPlaceholder(bool on) { placeholder = on; }

private:
    void ClearDrawables();
    void ReleaseChildren();
    void ReleaseLights();
    void DrawDrawables();

    int tag = 0;                                // a text file's second number; above 0: skinned meshes
    std::vector<MeshDrawable*> meshes;          // owned
    RefPtr<ShadowVolume> shadowVolume;
    Matrix4 local;                              // relative to the parent
    Matrix4 world;                              // what the node was last drawn with
    BoundingBox bounds = BoundingBox::Empty();  // cached by GetWorldBounds and GetMeshBounds
    bool boundsDirty = false;
    std::vector<Locator> locators;
    std::vector<Node*> children;                // one reference each
    std::vector<Light*> lights;                 // one reference each
    std::unique_ptr<NodePhysicsData> physics;
    bool visible = true;
    bool marked = false;                        // shadow casters and the marked pass
    bool placeholder = false;                   // made for a node file that could not be opened
};

// A new plain Node with source's content (Node::CopyFrom).
Node* CloneNode(const Node& source);
// Gives every drawable of node (not of its children) a clone of its material of its own, so that
// colours and textures can be changed for this node alone. Drawables without a material keep none.
void CloneNodeMaterials(Node* node);
