/*
 * Builds one car wheel out of loaded nodes and poses it from a few numbers each frame. Parts are
 * collected first: the tyre, then the rims and discs, which become the tyre's children and spin
 * with it, while caliper and hub are children of the wheel and only ride, lean and steer.
 * AttachToBody then aligns everything by locators and stores the base matrix and pivots from which
 * Update recomputes the pose, so that no error builds up between frames. Parts are reference
 * counted, and a slot's reference is separate from the one a parent takes for its child. Shared
 * meshes and materials are cloned before they are changed.
 */
#include "car/looks/CarWheel.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include "core/OptionCatalogue.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/VertexFormat.h"
#include "platform/Gl.h"
#include "render/NodeFileLoad.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Indexed by wheel position, as are the arm names below: even entries are left, odd ones right.
constexpr const char* kWheelLocators[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};
constexpr const char* kArmLocators[4] = {"loc_armFL", "loc_armFR", "loc_armBL", "loc_armBR"};
constexpr float kRimRadius = 0.2667f;                    // m: rim speeds are read at this radius
// Entry i separates rim detail i from detail i + 1.
constexpr float kBlurThresholds[4] = {60.0f, 120.0f, 180.0f, 240.0f};  // km/h
constexpr float kBlurHold = 20.0f;                       // km/h either side of a threshold
constexpr int kHighRimDetail = 2;                        // "graphicDetail" from which the high rim shows

// Reads right to left: the pivot is moved to the origin, the turn is made there, and the pivot is
// moved back. The pivot must be given in the space the result is applied in.
Matrix4 AboutPivot(const Vector3& axis, float angle, const Vector3& pivot)
{
    return Matrix4::Translation(pivot) * Matrix4::FromAxisAngle(axis, angle) * Matrix4::Translation(-pivot);
}

// The child of self at the index child has among other's children, or null.
Node* WheelCounterpart(const Node& other, const Node* child, const Node& self)
{
    // A node that is not a direct child of other also ends in null, so callers can tell an
    // attached part from one that is merely held.
    if (!child)
        return nullptr;
    for (int i = 0; i < other.GetChildCount() && i < self.GetChildCount(); ++i) {
        if (other.GetChild(i) == child)
            return self.GetChild(i);
    }
    return nullptr;
}

bool IsWheelChild(const Node& parent, const Node* child)
{
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        if (parent.GetChild(i) == child)
            return true;
    }
    return false;
}

// Replaces a counted reference. The new node is referenced before the old one is released, because
// both may be the same node and releasing first could destroy it. Passing null just drops the
// reference.
void HoldWheelNode(Node*& slot, Node* node)
{
    if (node)
        node->AddRef();
    if (slot)
        slot->Release();
    slot = node;
}

// Gives every drawable of the subtree its own material with texture as diffuse texture.
void SetDiffuseTextureRecursive(Node* node, const char* texture)
{
    // The materials are cloned before the texture changes, otherwise other nodes sharing them
    // would change too.
    CloneNodeMaterials(node);
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        if (Material* material = node->GetMesh(i)->GetMaterial())
            material->SetDiffuseTexture(texture);
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetDiffuseTextureRecursive(node->GetChild(i), texture);
}

void CloneMaterialsRecursive(Node* node)
{
    CloneNodeMaterials(node);
    for (int i = 0; i < node->GetChildCount(); ++i)
        CloneMaterialsRecursive(node->GetChild(i));
}

// The glow of every material of the subtree; the disc shows as much of itself as it glows.
void SetGlowRecursive(Node* node, float glow)
{
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        if (Material* material = node->GetMesh(i)->GetMaterial()) {
            material->SetGlow(glow);
            material->SetAlpha(glow);
        }
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetGlowRecursive(node->GetChild(i), glow);
}


// Gives each of node's own drawables a mesh of its own (the loaded one may be shared through the
// node cache), so that moving its vertices changes this node alone.
void OwnMeshes(Node* node)
{
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        Mesh* shared = node->GetDrawableMesh(i);
        if (!shared)
            continue;
        auto* own = new Mesh;
        own->CopyFrom(*shared);
        node->GetMesh(i)->SetMesh(own);
        // The drawable keeps its own reference, so the one from creation is given up here.
        own->Release();
    }
}

// Where a mesh's vertices keep their position and normal (null when it has no float xyz there).
float* FloatAttribute(Mesh& mesh, int slot, std::uint32_t vertex)
{
    // The scaling code works on raw floats, so any other attribute type or fewer than three
    // components is refused rather than misread.
    const VertexFormat::Attribute& attribute = mesh.GetFormat().GetAttribute(slot);
    if (!attribute.enabled || attribute.type != GL_FLOAT || attribute.components < 3)
        return nullptr;
    return reinterpret_cast<float*>(mesh.GetVertexData() + mesh.GetFormat().GetAttribOffset(slot, vertex));
}

// Scales the chosen vertices by (1, s, s) about centre (x is the axle), their normals by the
// inverse transpose (1, 1/s, 1/s) and renormalised; then the box and the GPU copy follow.
template <class Choose>
void ScaleAcrossAxle(Mesh& mesh, const Vector3& centre, float s, Choose&& choose)
{
    BoundingBox box = BoundingBox::Empty();
    for (std::uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
        float* p = FloatAttribute(mesh, kSlotPosition, v);
        // The format belongs to the whole mesh, so a missing position shows at the first vertex,
        // before anything has moved.
        if (!p)
            return;
        if (choose(v)) {
            p[1] = centre.y + (p[1] - centre.y) * s;
            p[2] = centre.z + (p[2] - centre.z) * s;
            if (float* n = FloatAttribute(mesh, kSlotNormal, v)) {
                // Example with s = 2: a normal (0.6, 0.8, 0) becomes (0.6, 0.4, 0) and,
                // renormalised, about (0.83, 0.55, 0). Stretching across the axle turns normals
                // towards the axle, which is why they cannot be scaled like the positions.
                Vector3 normal(n[0], n[1] / s, n[2] / s);
                if (normal.IsNonZero())
                    normal = normal.Normalized();
                n[0] = normal.x;
                n[1] = normal.y;
                n[2] = normal.z;
            }
        }
        // Vertices that stay put count as well, since the new box must enclose the whole mesh.
        const Vector3 point(p[0], p[1], p[2]);
        box = v == 0 ? BoundingBox(point, point) : BoundingBox::Extend(box, point);
    }
    mesh.SetBounds(box);
    mesh.UploadVertices();
}

}  // namespace

// current must lie between 0 and 4, because it also indexes the thresholds.
int RimBlurLevel(float angularSpeed, int current)
{
    // For example 62.5 rad/s x 0.2667 m is about 16.7 m/s, or 60 km/h, the first threshold. The
    // sign is dropped so that reversing blurs the rim as well.
    const float speed = std::fabs(angularSpeed) * kRimRadius * kMsToKmh;
    int level = 0;
    while (level < 4 && speed >= kBlurThresholds[level])
        ++level;
    // Slowing down: detail 1 stays at 50 km/h, because 50 is above 60 - 20, and gives way to
    // detail 0 at 40 km/h.
    if (level == current - 1 && speed > kBlurThresholds[level] - kBlurHold)
        return current;
    // Speeding up: detail 0 stays at 70 km/h, because 70 is below 60 + 20, and gives way to detail
    // 1 at 80 km/h. A jump of two levels or more skips both holds and takes effect at once.
    if (level == current + 1 && speed < kBlurThresholds[current] + kBlurHold)
        return current;
    return level;
}

// ---- RimNode ----

Node* RimNode::CreateInstance() const
{
    return new RimNode;
}

// The diameter must travel with the copy, since TireNode::SetRims compares it to decide whether
// the rim is attached.
void RimNode::CopyFrom(const Node& other)
{
    Node::CopyFrom(other);
    if (const auto* rim = dynamic_cast<const RimNode*>(&other))
        fittedDiameter = rim->fittedDiameter;
}

void RimNode::FitDiameter(float rimDiameter, float wheelDiameter)
{
    // Stored even when nothing is stretched: it names the wheel the rim is meant for, not the size
    // of its mesh.
    fittedDiameter = wheelDiameter;
    // Written as negated comparisons so that a NaN diameter is rejected too. A rim as large as the
    // wheel or larger keeps its shape.
    if (!(rimDiameter < wheelDiameter) || !(rimDiameter > 0.0f))
        return;
    // Stretched across the axle about the rim's connection point.
    const Vector3 centre = GetLocatorCount() > 0 ? GetLocator(0).transform.GetTranslation() : Vector3();
    // A 15 inch rim on a 16 inch wheel gives s = 1.067, so a point 0.190 m from the axle moves out
    // to about 0.203 m.
    const float s = wheelDiameter / rimDiameter;
    // Must come before the scaling, which writes straight into the vertex data and would otherwise
    // reshape every rim sharing the mesh.
    OwnMeshes(this);
    for (int i = 0; i < GetMeshCount(); ++i)
        if (Mesh* mesh = GetDrawableMesh(i))
            ScaleAcrossAxle(*mesh, centre, s, [](std::uint32_t) { return true; });
    MarkBoundsDirty();
}

// ---- TireNode ----

TireNode::~TireNode()
{
    for (RimNode*& rim : rims) {
        if (rim)
            rim->Release();
        rim = nullptr;
    }
    HoldWheelNode(disc, nullptr);
    HoldWheelNode(glowDisc, nullptr);
}

Node* TireNode::CreateInstance() const
{
    return new TireNode;
}

// The base copy has to run first, as it creates the children among which the counterparts are
// looked up.
void TireNode::CopyFrom(const Node& other)
{
    Node::CopyFrom(other);
    const auto* source = dynamic_cast<const TireNode*>(&other);
    if (!source)
        return;
    for (int i = 0; i < kRimDetails; ++i) {
        Node* own = WheelCounterpart(other, source->rims[i], *this);
        // An attached rim maps to its copied child. A rim that is held but not attached, because
        // its diameter does not match, has no counterpart, so both tyres then share the source's
        // node.
        RimNode* rim = own ? dynamic_cast<RimNode*>(own) : source->rims[i];
        if (rim)
            rim->AddRef();
        if (rims[i])
            rims[i]->Release();
        rims[i] = rim;
    }
    HoldWheelNode(disc, WheelCounterpart(other, source->disc, *this));
    HoldWheelNode(glowDisc, WheelCounterpart(other, source->glowDisc, *this));
    detail = source->detail;
    glow = source->glow;
    rimDiameter = source->rimDiameter;
}

// oldDiameter must describe the bead as the mesh has it now: the vertices are changed in place, so
// a second refit has to start from the diameter of the first.
void TireNode::FitRim(float oldDiameter, float newDiameter)
{
    rimDiameter = newDiameter;
    if (oldDiameter == newDiameter || !(oldDiameter > 0.0f) || !(newDiameter > 0.0f))
        return;
    constexpr float kInchToMetre = 0.0254f;
    constexpr float kSameX = 0.001f;        // m: one ring's vertices share x within this
    constexpr float kSameRadius = 0.005f;   // m: and their distance from the axle within this
    // Example: 16 inches gives r0 = 0.2032 m and 18 inches gives r1 = 0.2286 m, so the bead scales
    // by 1.125.
    const float r0 = oldDiameter * 0.5f * kInchToMetre;
    const float r1 = newDiameter * 0.5f * kInchToMetre;
    OwnMeshes(this);
    // The axle runs along x through the centre of the tyre's own meshes.
    const BoundingBox bounds = GetMeshBounds();
    // Taken once before any mesh is scaled, so that all the tyre's meshes share one axle even as
    // their bounds change.
    const Vector3 centre = bounds.Center();
    for (int i = 0; i < GetMeshCount(); ++i) {
        Mesh* mesh = GetDrawableMesh(i);
        // Checking vertex 0 is enough for the loops below, which use the position pointer without
        // testing it again.
        if (!mesh || mesh->GetVertexCount() == 0 || !FloatAttribute(*mesh, kSlotPosition, 0))
            continue;
        // Rings: vertices of the same x and the same distance from the axle.
        struct Ring {
            float x;
            float radius;
            bool bead;
        };
        std::vector<Ring> rings;
        std::vector<int> ringOf(mesh->GetVertexCount(), -1);
        for (std::uint32_t v = 0; v < mesh->GetVertexCount(); ++v) {
            const float* p = FloatAttribute(*mesh, kSlotPosition, v);
            const float radius = std::hypot(p[1] - centre.y, p[2] - centre.z);
            int found = -1;
            for (std::size_t r = 0; r < rings.size() && found < 0; ++r)
                if (std::fabs(rings[r].x - p[0]) <= kSameX && std::fabs(rings[r].radius - radius) <= kSameRadius)
                    found = int(r);
            if (found < 0) {
                found = int(rings.size());
                // The ring's first vertex decides for the whole ring. With r0 = 0.2032 a ring
                // begun at 0.2075 is bead, and a later vertex at 0.2110 joins it and moves along,
                // though on its own it would be too far from r0. This keeps a ring from being torn
                // apart at the tolerance's edge.
                rings.push_back({p[0], radius, std::fabs(radius - r0) <= kSameRadius});
            }
            ringOf[v] = found;
        }
        ScaleAcrossAxle(*mesh, centre, r1 / r0, [&](std::uint32_t v) { return rings[std::size_t(ringOf[v])].bead; });
    }
    MarkBoundsDirty();
}

// The old rims are released before the new ones are referenced, so a caller passing rims this tyre
// already holds must own references to them, as SetTyre does. The tyre's rim diameter has to be
// set beforehand, since it decides what is attached.
void TireNode::SetRims(RimNode* const details[kRimDetails], bool front)
{
    for (RimNode*& rim : rims) {
        if (rim && IsWheelChild(*this, rim))
            RemoveChild(rim);
        if (rim)
            rim->Release();
        rim = nullptr;
    }
    const Locator* target = FindLocator(front ? "loc_rimF" : "loc_rimB");
    for (int i = 0; i < kRimDetails; ++i) {
        RimNode* rim = details[i];
        rims[i] = rim;
        if (!rim)
            continue;
        rim->AddRef();
        // An exact comparison: both sides must have been given the same wheel diameter. A rim that
        // differs stays in its slot unattached, and can still be handed on to another tyre by
        // SetTyre.
        if (rim->GetFittedDiameter() != rimDiameter)
            continue;
        if (rim->GetLocatorCount() == 0) {
            LogError("Rim(detail %d) is missing ConnPoint(0)", i);
            rim->AlignToLocator(nullptr, target);
        } else {
            rim->AlignToLocator(&rim->GetLocator(0), target);
        }
        rim->SetVisible(i == 0);
        AddChild(rim);
    }
    detail = 0;
}

void TireNode::ShowDetail(int value)
{
    if (value < 0 || value >= kRimDetails)
        return;
    if (rims[detail])
        rims[detail]->SetVisible(false);
    // Moves on even if the entry is null, so that the next RimBlurLevel call holds against the
    // level last chosen.
    detail = value;
    if (rims[detail])
        rims[detail]->SetVisible(true);
}

void TireNode::ReplaceAttached(Node*& slot, Node* node, bool front)
{
    // The child is removed while the slot still holds its reference, so the node outlives the
    // removal even when the same node is attached again.
    if (slot && IsWheelChild(*this, slot))
        RemoveChild(slot);
    HoldWheelNode(slot, node);
    if (!node)
        return;
    const Locator* target = FindLocator(front ? "loc_fl" : "loc_bl");
    if (node->GetLocatorCount() == 0) {
        LogError("Disc is missing ConnPoint(0)");
        node->AlignToLocator(nullptr, target);
    } else {
        node->AlignToLocator(&node->GetLocator(0), target);
    }
    AddChild(node);
}

void TireNode::SetDisc(Node* node, bool front)
{
    ReplaceAttached(disc, node, front);
}

void TireNode::SetGlowDisc(Node* node, bool front)
{
    ReplaceAttached(glowDisc, node, front);
    if (glowDisc) {
        // The glow is written into the materials every frame, so the disc needs its own before the
        // first SetGlow.
        CloneMaterialsRecursive(glowDisc);
        SetGlow(0.0f);
    }
}

void TireNode::SetGlow(float g)
{
    glow = g;
    if (!glowDisc)
        return;
    glowDisc->SetVisible(g > 0.0f);
    // Squaring keeps weak braking faint: strength 0.5 glows at 0.25, while 1 stays 1.
    SetGlowRecursive(glowDisc, g * g);
}

// ---- Wheel ----

Wheel::Wheel(int wheelPosition) : position(std::clamp(wheelPosition, 0, 3)) {}

Wheel::~Wheel()
{
    // HoldWheelNode takes a reference to a Node pointer, to which a TireNode pointer cannot bind,
    // hence the local copy.
    Node* held = tyre;
    HoldWheelNode(held, nullptr);
    tyre = nullptr;
    HoldWheelNode(caliper, nullptr);
    HoldWheelNode(hub, nullptr);
    for (Arm& arm : arms)
        arm.node->Release();
}

Node* Wheel::CreateInstance() const
{
    // The position is passed here because CopyFrom does not copy it.
    return new Wheel(position);
}

void Wheel::CopyFrom(const Node& other)
{
    Node::CopyFrom(other);
    const auto* source = dynamic_cast<const Wheel*>(&other);
    if (!source)
        return;
    // Copying the base matrix and pivots lets the copy be updated without another AttachToBody.
    baseSteer = source->baseSteer;
    baseCamber = source->baseCamber;
    steerAngle = source->steerAngle;
    restCompression = source->restCompression;
    maxTravel = source->maxTravel;
    baseMatrix = source->baseMatrix;
    attachPoint = source->attachPoint;
    pivot = source->pivot;
    hubFound = source->hubFound;
    hubPoint = source->hubPoint;
    hubSteerPivot = source->hubSteerPivot;
    armPoint = source->armPoint;
    Node* ownTyre = tyre;
    HoldWheelNode(ownTyre, dynamic_cast<TireNode*>(WheelCounterpart(other, source->tyre, *this)));
    tyre = static_cast<TireNode*>(ownTyre);
    HoldWheelNode(caliper, WheelCounterpart(other, source->caliper, *this));
    HoldWheelNode(hub, WheelCounterpart(other, source->hub, *this));
    // The arms hang on the body, whose own copy carries copies of them: a copied wheel moves none.
    body = nullptr;
}

// Only attaches the node. Caliper and hub get their place in AttachToBody, so they have to be set
// before it.
void Wheel::SetHeld(Node*& slot, Node* node)
{
    if (slot && IsWheelChild(*this, slot))
        RemoveChild(slot);
    HoldWheelNode(slot, node);
    if (node)
        AddChild(node);
}

void Wheel::SetTyre(TireNode* value)
{
    RimNode* keptRims[TireNode::kRimDetails] = {};
    Node* keptDisc = nullptr;
    Node* keptGlow = nullptr;
    // Own references are taken to the old tyre's parts, because replacing the tyre may destroy it
    // and drop the references it held.
    if (tyre) {
        for (int i = 0; i < TireNode::kRimDetails; ++i) {
            keptRims[i] = tyre->GetRim(i);
            if (keptRims[i])
                keptRims[i]->AddRef();
        }
        HoldWheelNode(keptDisc, tyre->GetDisc());
        HoldWheelNode(keptGlow, tyre->GetGlowDisc());
    }
    Node* held = tyre;
    SetHeld(held, value);
    tyre = value;
    if (tyre) {
        tyre->SetMarked(true);
        pivot = tyre->GetMeshBounds().Center();
        // Skipped when there is nothing to carry over, as SetRims would clear any rims the new
        // tyre brings along.
        if (keptRims[0] || keptRims[1] || keptRims[2] || keptRims[3] || keptRims[4])
            tyre->SetRims(keptRims, IsFront());
        if (keptDisc)
            tyre->SetDisc(keptDisc, IsFront());
        if (keptGlow)
            tyre->SetGlowDisc(keptGlow, IsFront());
    }
    for (RimNode* rim : keptRims) {
        if (rim)
            rim->Release();
    }
    HoldWheelNode(keptDisc, nullptr);
    HoldWheelNode(keptGlow, nullptr);
}

void Wheel::LoadRims(const RimFiles& files, float wheelDiameter)
{
    if (!tyre)
        return;
    const bool high = GetOption(kOptionGraphicDetail) >= kHighRimDetail;
    RimNode* details[TireNode::kRimDetails] = {};
    for (int i = 0; i < TireNode::kRimDetails; ++i) {
        const std::string& mesh = i == 0 && high ? files.high : files.low;
        // Detail 0 uses the high mesh with its own textures, or the low mesh with the low texture.
        // Details 1 to 4 use the low mesh with blur textures 0 to 3, so detail 3 takes blur[2].
        const std::string* texture = i == 0 ? (high ? nullptr : &files.lowTexture) : &files.blur[i - 1];
        if (mesh.empty())
            continue;
        auto* rim = new RimNode;
        LoadNodeInto(*rim, mesh.c_str());
        if (rim->IsPlaceholder()) {
            rim->Release();
            continue;
        }
        rim->FitDiameter(files.diameter, wheelDiameter);
        if (texture && !texture->empty())
            SetDiffuseTextureRecursive(rim, texture->c_str());
        details[i] = rim;
    }
    tyre->SetRims(details, IsFront());
    // The tyre has taken its own references by now, so the ones from creation are dropped.
    for (RimNode* rim : details) {
        if (rim)
            rim->Release();
    }
}

void Wheel::SetDisc(Node* node)
{
    if (tyre)
        tyre->SetDisc(node, IsFront());
}

void Wheel::SetGlowDisc(Node* node)
{
    if (tyre)
        tyre->SetGlowDisc(node, IsFront());
}

void Wheel::SetCaliper(Node* node)
{
    SetHeld(caliper, node);
}

void Wheel::SetHub(Node* node)
{
    SetHeld(hub, node);
}

// The arm is held but is no child of the wheel: it hangs on the body, so it does not steer or lean
// with the wheel.
void Wheel::AddArm(Node* node)
{
    if (!node)
        return;
    node->AddRef();
    Arm arm;
    arm.node = node;
    arms.push_back(arm);
}

// travel must not be negative, since Update uses it as the upper bound of a clamp starting at 0.
void Wheel::SetSuspension(float rest, float travel)
{
    restCompression = rest;
    maxTravel = travel;
}

// Needs the tyre, caliper, hub and arms in place, because their locators are read once here. A
// missing locator leaves its point at zero.
void Wheel::AttachToBody(Node* bodyNode)
{
    body = bodyNode;
    const Locator* target = body ? body->FindLocator(kWheelLocators[position]) : nullptr;
    const Locator* connection = tyre ? tyre->FindLocator(ConnectionName()) : nullptr;
    AlignToLocator(connection, target);
    if (caliper) {
        if (caliper->GetLocatorCount() > 0)
            caliper->AlignToLocator(&caliper->GetLocator(0), connection);
        else
            LogError("no locator for caliper at wheel pos %d", position);
    }
    if (hub) {
        if (const Locator* own = hub->FindLocator(ConnectionName())) {
            hub->AlignToLocator(own, connection);
            if (IsRight()) {
                const Vector3 at = connection ? connection->transform.GetTranslation() : Vector3{};
                // Half a turn about x flips the hub's y and z on the right side while its
                // connection point stays where it was aligned.
                hub->RotateAboutPivot(kPi, Vector3{1.0f, 0.0f, 0.0f}, at);
            }
        } else {
            LogError("no locator for hub at wheel pos %d", position);
        }
    }
    attachPoint = target ? target->transform.GetTranslation() : Vector3{};
    // Read after the alignment: this is the rest placement every Update starts from.
    baseMatrix = GetLocalTransform();
    // The points the frame update turns about, found here once.
    const Locator* hubLocator = hub ? hub->FindLocator(IsFront() ? "loc_hubF" : "loc_hubB") : nullptr;
    hubFound = hubLocator != nullptr;
    hubPoint = hubLocator ? hubLocator->transform.GetTranslation() : Vector3{};
    // Computed after the hub has been aligned and turned, which carries the point from the hub's
    // own space into the wheel's, where the steering is applied.
    hubSteerPivot = hubLocator ? hub->GetLocalTransform().TransformPoint(hubPoint) : Vector3{};
    const Locator* armTarget = body ? body->FindLocator(kArmLocators[position]) : nullptr;
    armPoint = armTarget ? armTarget->transform.GetTranslation() : Vector3{};
    for (Arm& arm : arms) {
        // Arms carry the left-hand locator names on both sides; Update mirrors those on the right.
        const Locator* own = arm.node->FindLocator(IsFront() ? "loc_armFL" : "loc_armBL");
        arm.node->AlignToLocator(own, armTarget);
        arm.base = arm.node->GetLocalTransform();
        arm.pivot = own ? own->transform.GetTranslation() : Vector3{};
        if (body)
            body->AddChild(arm.node);
    }
}

void Wheel::SetBaseAngles(float steer, float camber)
{
    baseSteer = steer;
    baseCamber = camber;
}

void Wheel::Update(const WheelPose& pose)
{
    steerAngle = baseSteer + (IsFront() ? pose.steering : 0.0f);

    const float travel = std::clamp(pose.compression, 0.0f, maxTravel);
    // Offset from the rest position: positive when the suspension is pressed in further, which
    // lifts the wheel along z.
    const float d = travel - restCompression;
    float lean = std::atan(2.0f * d);
    // Sideways shift. Example with d = 0.05: lean is 0.0997, this term is 0.0025, lean shrinks to
    // 0.0299 and the next term adds 0.0030, together about 5.5 mm. The cosine term is the same for
    // either sign of d, the sine term follows the sign.
    float shift = 0.5f - 0.5f * std::cos(lean);
    lean *= 0.3f;
    shift += 0.1f * std::sin(lean);
    if (IsRight())
        shift = -shift;

    const Vector3 steerPivot = hubFound ? hubSteerPivot : pivot;
    Matrix4 m = Matrix4::MultiplyAffine(baseMatrix, AboutPivot(Vector3{0.0f, 0.0f, 1.0f}, steerAngle, steerPivot));
    // Multiplied on the right, so the tilt acts before the steering and the camber turns with the
    // steered wheel.
    m = Matrix4::MultiplyAffine(m, AboutPivot(Vector3{0.0f, -1.0f, 0.0f}, baseCamber - lean, pivot));
    // Multiplied on the left, so the ride height and shift follow the parent's axes however the
    // wheel is steered or tilted.
    SetLocalTransform(Matrix4::MultiplyAffine(Matrix4::Translation(Vector3{shift, 0.0f, d}), m));

    if (tyre) {
        tyre->SetRotationAboutPivot(pose.spinAngle, Vector3{IsRight() ? 1.0f : -1.0f, 0.0f, 0.0f}, pivot);
        // The shown detail is passed in as the state for the hold, so a speed hovering near a
        // threshold does not make the rim flicker.
        const int level = RimBlurLevel(pose.angularSpeed, tyre->GetDetail());
        if (level != tyre->GetDetail())
            tyre->ShowDetail(level);
        tyre->SetGlow(pose.brakeGlow);
    }

    // Copied wheels stop here, as CopyFrom leaves them without a body.
    if (arms.empty() || !body)
        return;
    const float reach = (armPoint - hubPoint).Length();
    // Example: d = 0.05 over a reach of 0.4 swings the arm by about 0.124 rad. A zero reach gives
    // no swing instead of a division by zero.
    float swing = reach > 0.0f ? std::atan(d / reach) : 0.0f;
    for (Arm& arm : arms) {
        arm.node->SetLocalTransform(arm.base);
        if (IsRight()) {
            // Mirroring x reverses the sense of a turn about y, so the angle is negated to keep
            // the arm swinging the same way in the space of its base.
            swing = -swing;
            arm.node->SetLocalTransform(Matrix4::MultiplyAffine(arm.base, Matrix4::Scaling(Vector3{-1.0f, 1.0f, 1.0f})));
        }
        arm.node->SetLocalTransform(Matrix4::MultiplyAffine(arm.node->GetLocalTransform(),
                                                            AboutPivot(Vector3{0.0f, 1.0f, 0.0f}, swing, arm.pivot)));
        // Restored so that the next arm starts from the same sign.
        if (IsRight())
            swing = -swing;
    }
}
