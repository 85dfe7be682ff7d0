#include "game/LowDetailCar.h"

#include "car/looks/CarLights.h"
#include "car/looks/CarWheel.h"
#include "core/Log.h"
#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "render/VertexFormat.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace {

// 16-bit indices: a merged mesh holds at most this many vertices; a look with more takes more.
constexpr std::uint32_t kMaxMergedVertices = 65535;

// One mesh of the car with its place in the car's frame (the root's own transform left out).
struct Piece {
    MeshDrawable* drawable = nullptr;
    Matrix4 toCar;
    int look = -1;       // index of its look among the car's
};

// A node of the car shown as it is, its parent's place in the car's frame under it.
struct KeptNode {
    Node* node = nullptr;
    Matrix4 place;
};

// The classes whose own meshes are plain parts of the car's picture; any other class (particles,
// shadows, a toy on a chain) draws in its own way and is shown as it is.
bool IsPlainPart(const Node& node)
{
    const std::type_info& type = typeid(node);
    return type == typeid(Node) || type == typeid(Wheel) || type == typeid(TireNode) || type == typeid(RimNode) ||
           type == typeid(HeadLightNode) || type == typeid(TailLightNode);
}

// The parts a car switches on and off as it races (lit lamps, the glowing brake disc): shown as
// the car's own nodes, so they light when the car's do.
bool IsSwitchedPart(const Node& parent, const Node* child)
{
    if (const auto* head = dynamic_cast<const HeadLightNode*>(&parent))
        return child == head->GetBeamNode();
    if (const auto* tail = dynamic_cast<const TailLightNode*>(&parent))
        return child == tail->GetTailNode() || child == tail->GetBrakeNode();
    if (const auto* tyre = dynamic_cast<const TireNode*>(&parent))
        return child == tyre->GetGlowDisc();
    return false;
}

// A drawable whose mesh can go into a merged one: static triangles with a material and a
// three- or four-float position.
bool IsMergeable(const MeshDrawable& drawable)
{
    const Mesh* mesh = drawable.GetMesh();
    if (!mesh || !drawable.GetMaterial() || mesh->IsDynamic() || mesh->GetVertexCount() == 0 ||
        mesh->GetPrimitiveMode() != MeshGeometryDesc::kTriangles)
        return false;
    const VertexFormat::Attribute& position = mesh->GetFormat().GetAttribute(kSlotPosition);
    return position.enabled && !position.normalized && position.components >= 3;
}

bool NodeIsMergeable(const Node& node)
{
    for (int i = 0; i < node.GetMeshCount(); ++i)
        if (node.GetMesh(i)->GetMesh() && !IsMergeable(*node.GetMesh(i)))
            return false;
    return true;
}

void Collect(Node& node, const Matrix4& toCar, std::vector<Piece>& pieces, std::vector<KeptNode>& kept)
{
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        MeshDrawable* drawable = node.GetMesh(i);
        if (IsMergeable(*drawable))
            pieces.push_back(Piece{drawable, toCar, -1});
    }
    for (int i = 0; i < node.GetChildCount(); ++i) {
        Node* child = node.GetChild(i);
        if (!child)
            continue;
        if (IsSwitchedPart(node, child)) {
            kept.push_back(KeptNode{child, toCar});
            continue;
        }
        if (!child->IsVisible())
            continue;   // another rim detail, a part the car does not show
        if (!IsPlainPart(*child) || !NodeIsMergeable(*child)) {
            kept.push_back(KeptNode{child, toCar});
            continue;
        }
        Collect(*child, Matrix4::MultiplyAffine(toCar, child->GetLocalTransform()), pieces, kept);
    }
}

bool SameFormat(const VertexFormat& a, const VertexFormat& b)
{
    if (a.GetStride() != b.GetStride())
        return false;
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const VertexFormat::Attribute& x = a.GetAttribute(slot);
        const VertexFormat::Attribute& y = b.GetAttribute(slot);
        if (x.enabled != y.enabled)
            return false;
        if (x.enabled && (x.components != y.components || x.type != y.type || x.normalized != y.normalized ||
                          x.offset != y.offset))
            return false;
    }
    return true;
}

bool SameColor(const Color& a, const Color& b)
{
    return std::memcmp(&a, &b, sizeof(Color)) == 0;
}

bool IsAnimatedStage(const TextureStage& stage)
{
    return stage.translateX || stage.translateY || stage.rotate || stage.scaleX || stage.scaleY;
}

// Whether two materials draw alike: the same object, or standard materials with the same content
// (each part of a car has a copy of its own, painted alike).
bool SameMaterial(const Material* a, const Material* b)
{
    if (a == b)
        return true;
    const auto* x = dynamic_cast<const StandardMaterial*>(a);
    const auto* y = dynamic_cast<const StandardMaterial*>(b);
    if (!x || !y)
        return false;
    if (x->GetName() != y->GetName() || x->GetLayer() != y->GetLayer() || x->GetDrawOrder() != y->GetDrawOrder() ||
        x->GetAlpha() != y->GetAlpha() || x->GetGlow() != y->GetGlow() || x->HasColorOverride() ||
        y->HasColorOverride() || x->GetProgramFile() != y->GetProgramFile() ||
        x->GetLightPassFile() != y->GetLightPassFile() || x->GetStageCount() != y->GetStageCount() ||
        x->GetColorCount() != y->GetColorCount() || x->GetDiffuseStage() != y->GetDiffuseStage() ||
        x->GetDiffuseColorIndex() != y->GetDiffuseColorIndex() || x->GetEmissiveStage() != y->GetEmissiveStage() ||
        x->GetShininess() != y->GetShininess() || x->GetReflection() != y->GetReflection() ||
        x->IsPlanarReflection() != y->IsPlanarReflection() || x->IsLit() != y->IsLit() ||
        x->HasVertexColors() != y->HasVertexColors() || x->GetLightmap() != y->GetLightmap() ||
        x->GetSurface() != y->GetSurface() || !SameColor(x->GetDiffuseColor(), y->GetDiffuseColor()) ||
        !SameColor(x->GetEmissiveColor(), y->GetEmissiveColor()))
        return false;
    for (int i = 0; i < x->GetStageCount(); ++i) {
        const TextureStage* s = x->GetStage(i);
        const TextureStage* t = y->GetStage(i);
        if (!s || !t) {
            if (s != t)
                return false;
            continue;
        }
        if (s->texture.Get() != t->texture.Get() || s->type != t->type || s->mapName != t->mapName ||
            IsAnimatedStage(*s) || IsAnimatedStage(*t))
            return false;
    }
    for (int i = 0; i < x->GetColorCount(); ++i)
        if (!SameColor(x->GetColor(i), y->GetColor(i)))
            return false;
    return true;
}

// Whether two drawables draw alike and their meshes can share one vertex layout.
bool SameLook(MeshDrawable& a, MeshDrawable& b)
{
    const MaterialParams& p = a.GetParams();
    const MaterialParams& q = b.GetParams();
    return SameMaterial(a.GetMaterial(), b.GetMaterial()) && p.lightmap.Get() == q.lightmap.Get() &&
           p.environment.Get() == q.environment.Get() && p.hasFactor == q.hasFactor && p.factor == q.factor &&
           a.GetFogMode() == b.GetFogMode() && a.GetFogDensity() == b.GetFogDensity() &&
           SameFormat(a.GetMesh()->GetFormat(), b.GetMesh()->GetFormat());
}

Vector3 ReadVector(const std::uint8_t* at)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    return Vector3(v[0], v[1], v[2]);
}

void WriteVector(std::uint8_t* at, const Vector3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    std::memcpy(at, f, sizeof(f));
}

// A direction slot (normal, tangent, binormal) turned by m and made unit length again.
void TurnDirection(std::uint8_t* vertex, const VertexFormat& format, int slot, const Matrix3& m)
{
    const VertexFormat::Attribute& a = format.GetAttribute(slot);
    if (!a.enabled || a.normalized || a.components < 3)
        return;
    const Vector3 turned = m * ReadVector(vertex + a.offset);
    const float length = turned.Length();
    if (length > 0.0f && std::isfinite(length))
        WriteVector(vertex + a.offset, turned * (1.0f / length));
}

// The pieces of one look merged into meshes of at most kMaxMergedVertices vertices each.
class Merger {
public:
    // cell: 0 keeps every vertex; above 0 the merged meshes are welded on a grid of that size (m).
    Merger(const VertexFormat& layout, float cell) : format(layout), stride(layout.GetStride()), weldCell(cell) {}

    void Add(const Piece& piece)
    {
        const Mesh& mesh = *piece.drawable->GetMesh();
        const std::uint32_t count = mesh.GetVertexCount();
        if (count > kMaxMergedVertices) {
            LogWarning("LowDetailCars: a mesh of more vertices than 16-bit indices reach is left out; vertices=%u", count);
            return;
        }
        if (vertexCount + count > kMaxMergedVertices)
            Flush();
        const std::uint32_t base = vertexCount;
        const std::size_t at = vertices.size();
        vertices.insert(vertices.end(), mesh.GetVertexData(), mesh.GetVertexData() + std::size_t(count) * stride);
        const Matrix3 rotation = piece.toCar.GetRotation();
        const Matrix3 normals = rotation.Inverse().Transposed();
        const std::uint32_t positionOffset = format.GetAttribute(kSlotPosition).offset;
        for (std::uint32_t v = 0; v < count; ++v) {
            std::uint8_t* vertex = vertices.data() + at + std::size_t(v) * stride;
            const Vector3 p = piece.toCar.TransformPoint(ReadVector(vertex + positionOffset));
            WriteVector(vertex + positionOffset, p);
            box = BoundingBox::Extend(box, p);
            TurnDirection(vertex, format, kSlotNormal, normals);
            TurnDirection(vertex, format, kSlotTangent, rotation);
            TurnDirection(vertex, format, kSlotBinormal, rotation);
        }
        // A mirroring place turns the triangles' winding round: turned back here.
        const bool mirrored = rotation.Determinant() < 0.0f;
        const std::uint32_t indexCount = mesh.GetIndexCount() > 0 ? mesh.GetIndexCount() : count;
        for (std::uint32_t i = 0; i + 2 < indexCount; i += 3) {
            std::uint32_t corner[3];
            for (int k = 0; k < 3; ++k)
                corner[k] = mesh.GetIndexCount() > 0 ? mesh.GetIndexData()[i + std::uint32_t(k)] : i + std::uint32_t(k);
            if (mirrored)
                std::swap(corner[1], corner[2]);
            for (std::uint32_t c : corner)
                indices.push_back(std::uint16_t(base + c));
        }
        vertexCount += count;
    }

    // The meshes made so far and the one being filled.
    std::vector<RefPtr<Mesh>> Finish()
    {
        Flush();
        return std::move(meshes);
    }

private:
    void Flush()
    {
        if (vertexCount == 0)
            return;
        if (weldCell > 0.0f)
            Weld(weldCell);
        // A part smaller than a cell (a badge, a number plate) welds down to no triangle at all:
        // it has nothing to draw. Left as a mesh of vertices without indices it would draw them
        // as a list of triangles of its own.
        if (indices.empty()) {
            vertices.clear();
            vertexCount = 0;
            box = BoundingBox::Empty();
            return;
        }
        MeshGeometryDesc desc;
        desc.format = format.Describe();
        desc.box = box;
        desc.vertexCount = vertexCount;
        desc.vertexData = vertices.data();
        desc.indexCount = std::uint32_t(indices.size());
        desc.indexData = indices.data();
        RefPtr<Mesh> mesh = RefPtr<Mesh>::Adopt(new Mesh);
        if (mesh->Init(desc))
            meshes.push_back(mesh);
        vertices.clear();
        indices.clear();
        vertexCount = 0;
        box = BoundingBox::Empty();
    }

    // Every vertex in one cube of the grid of cell (m) becomes the first of them; the triangles
    // that shrink to a line or a point go. A mesh of any detail keeps about two triangles per
    // cell of its surface.
    void Weld(float cell)
    {
        const std::uint32_t positionOffset = format.GetAttribute(kSlotPosition).offset;
        std::unordered_map<std::uint64_t, std::uint16_t> cells;
        std::vector<std::uint8_t> kept;
        std::vector<std::uint16_t> remap(vertexCount);
        std::uint16_t next = 0;
        for (std::uint32_t v = 0; v < vertexCount; ++v) {
            const std::uint8_t* vertex = vertices.data() + std::size_t(v) * stride;
            const Vector3 p = ReadVector(vertex + positionOffset);
            std::uint64_t key = 0;
            for (float x : {p.x, p.y, p.z})
                key = (key << 21) | (std::uint64_t(std::int64_t(std::floor(x / cell))) & 0x1FFFFFu);
            const auto [at, added] = cells.emplace(key, next);
            if (added) {
                kept.insert(kept.end(), vertex, vertex + stride);
                ++next;
            }
            remap[v] = at->second;
        }
        std::vector<std::uint16_t> triangles;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const std::uint16_t a = remap[indices[i]], b = remap[indices[i + 1]], c = remap[indices[i + 2]];
            if (a != b && b != c && a != c)
                triangles.insert(triangles.end(), {a, b, c});
        }
        vertices = std::move(kept);
        indices = std::move(triangles);
        vertexCount = next;
    }

    const VertexFormat& format;
    std::uint32_t stride;
    float weldCell;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint16_t> indices;
    std::uint32_t vertexCount = 0;
    BoundingBox box = BoundingBox::Empty();
    std::vector<RefPtr<Mesh>> meshes;
};

std::size_t TriangleCount(const std::vector<RefPtr<Mesh>>& meshes)
{
    std::size_t triangles = 0;
    for (const RefPtr<Mesh>& mesh : meshes)
        triangles += mesh->GetIndexCount() / 3;
    return triangles;
}

}  // namespace

LowDetailCar::LowDetailCar()
{
    for (RefPtr<Node>& picture : pictures) {
        picture = RefPtr<Node>::Adopt(new Node);
        AddChild(picture.Get());
    }
    pictures[1]->SetVisible(false);
}

LowDetailCar::~LowDetailCar() = default;

void LowDetailCar::ShowFar(bool far)
{
    pictures[0]->SetVisible(!far);
    pictures[1]->SetVisible(far);
}

// The merged meshes of one model: what they were made from (each piece's mesh, place and look),
// so that a car with the same picture takes them as they are.
struct LowDetailCars::Model {
    struct Source {
        RefPtr<Mesh> mesh;   // held, so that no later mesh at its address passes for it
        Matrix4 toCar;
        int look;
    };
    std::vector<Source> sources;
    std::vector<std::vector<RefPtr<Mesh>>> looks;      // per look, its merged meshes
    std::vector<std::vector<RefPtr<Mesh>>> farLooks;   // the same welded for the far picture

    bool Matches(const std::vector<Piece>& pieces) const
    {
        if (pieces.size() != sources.size())
            return false;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].drawable->GetMesh() != sources[i].mesh.Get() || pieces[i].look != sources[i].look ||
                !pieces[i].toCar.EqualsAffine(sources[i].toCar))
                return false;
        return true;
    }
};

LowDetailCars::LowDetailCars() = default;

LowDetailCars::~LowDetailCars() = default;

LowDetailCar* LowDetailCars::Make(Node& root)
{
    std::vector<Piece> pieces;
    std::vector<KeptNode> kept;
    Collect(root, Matrix4::Identity(), pieces, kept);

    // The car's looks, in the order their first mesh comes: the representative is that mesh's
    // drawable, whose material and textures the merged draw takes.
    std::vector<MeshDrawable*> looks;
    for (Piece& piece : pieces) {
        for (std::size_t k = 0; k < looks.size() && piece.look < 0; ++k)
            if (SameLook(*looks[k], *piece.drawable))
                piece.look = int(k);
        if (piece.look < 0) {
            piece.look = int(looks.size());
            looks.push_back(piece.drawable);
        }
    }

    const Model* model = nullptr;
    for (const std::unique_ptr<Model>& known : models)
        if (known->Matches(pieces))
            model = known.get();
    if (!model) {
        auto made = std::make_unique<Model>();
        for (const Piece& piece : pieces)
            made->sources.push_back(Model::Source{RefPtr<Mesh>(piece.drawable->GetMesh()), piece.toCar, piece.look});
        for (std::size_t k = 0; k < looks.size(); ++k) {
            Merger near(looks[k]->GetMesh()->GetFormat(), 0.0f);
            Merger far(looks[k]->GetMesh()->GetFormat(), LowDetailCar::kFarCell);
            for (const Piece& piece : pieces)
                if (piece.look == int(k)) {
                    near.Add(piece);
                    far.Add(piece);
                }
            made->looks.push_back(near.Finish());
            std::vector<RefPtr<Mesh>> welded = far.Finish();
            if (TriangleCount(welded) < std::size_t(LowDetailCar::kFarMinTriangles))
                welded.clear();
            made->farLooks.push_back(std::move(welded));
        }
        model = made.get();
        models.push_back(std::move(made));
    }

    auto* standIn = new LowDetailCar;
    standIn->SetLocalTransform(root.GetLocalTransform());
    for (std::size_t k = 0; k < looks.size(); ++k) {
        MeshDrawable& source = *looks[k];
        for (int level = 0; level < 2; ++level) {
            for (const RefPtr<Mesh>& mesh : (level == 0 ? model->looks : model->farLooks)[k]) {
                auto* drawable = new MeshDrawable;
                drawable->SetMesh(mesh.Get());
                drawable->SetMaterial(source.GetMaterial());
                drawable->GetParams().CopyFrom(source.GetParams());
                drawable->GetParams().factor = source.GetParams().factor;
                drawable->SetFog(source.GetFogMode(), source.GetFogDensity());
                standIn->GetPicture(level == 1)->AddDrawable(drawable);
            }
        }
    }
    for (const KeptNode& part : kept) {
        if (part.place.EqualsAffine(Matrix4::Identity())) {
            standIn->AddChild(part.node);
            continue;
        }
        RefPtr<Node> holder = RefPtr<Node>::Adopt(new Node);
        holder->SetLocalTransform(part.place);
        holder->AddChild(part.node);
        standIn->AddChild(holder.Get());
    }
    return standIn;
}
