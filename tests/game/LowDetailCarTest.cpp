// The cars' low-detail stand-ins on a small car of squares, without a GL device: the meshes merged
// into one per look at the places they stood on the car (a mirrored wheel keeping its faces
// outward), a hidden part left out, the lamp's lit part and the paint the car's own, the merged
// meshes made once for the cars of one model, and the far picture welded on its grid.

#include "game/LowDetailCar.h"

#include "car/looks/CarLights.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "tests/render/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The unit square in the xy plane, facing +z: positions and normals, two triangles.
Mesh* MakeSquare()
{
    const float vertices[24] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    MeshGeometryDesc desc;
    desc.format.stride = 24;
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.format.slots[kSlotNormal] = {kComponentFloat3, 12};
    desc.box = BoundingBox(Vector3(0, 0, 0), Vector3(1, 1, 0));
    desc.vertexCount = 4;
    desc.vertexData = reinterpret_cast<std::uint8_t*>(const_cast<float*>(vertices));
    desc.indexCount = 6;
    desc.indexData = indices;
    auto* mesh = new Mesh;
    mesh->Init(desc);
    return mesh;
}

// A flat plate of side x side squares of step metres each in the xy plane, facing +z: two triangles
// a square.
Mesh* MakePlate(int side, float step)
{
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            vertices.insert(vertices.end(), {step * float(x), step * float(y), 0.0f, 0.0f, 0.0f, 1.0f});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint16_t a = std::uint16_t(y * (side + 1) + x), b = std::uint16_t(a + 1),
                                c = std::uint16_t(a + side + 2), d = std::uint16_t(a + side + 1);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    MeshGeometryDesc desc;
    desc.format.stride = 24;
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.format.slots[kSlotNormal] = {kComponentFloat3, 12};
    desc.box = BoundingBox(Vector3(0, 0, 0), Vector3(step * float(side), step * float(side), 0));
    desc.vertexCount = std::uint32_t(vertices.size() / 6);
    desc.vertexData = reinterpret_cast<std::uint8_t*>(vertices.data());
    desc.indexCount = std::uint32_t(indices.size());
    desc.indexData = indices.data();
    auto* mesh = new Mesh;
    mesh->Init(desc);
    return mesh;
}

Vector3 ReadFloats(const std::uint8_t* at)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    return Vector3(v[0], v[1], v[2]);
}

Matrix4 Place(const Vector3& at, bool mirrored = false)
{
    return Matrix4::MultiplyAffine(Matrix4::Translation(at),
                                   Matrix4::Scaling(Vector3(mirrored ? -1.0f : 1.0f, 1.0f, 1.0f)));
}

// A car of squares: a body and a bonnet painted alike (each with a copy of the paint of its own,
// as a loaded car's parts have), a glass, four wheels (the right ones mirrored), a head lamp with
// its hidden lit part, and a wing the car does not show.
struct SquareCar {
    SquareCar(Mesh* square, Mesh* tyre, const char* paint, float track)
    {
        root = RefPtr<Node>::Adopt(new Node);
        const auto add = [&](Node* parent, const Matrix4& place, Mesh* mesh, const char* text, const char* name) {
            RefPtr<Node> node = RefPtr<Node>::Adopt(new Node);
            node->SetLocalTransform(place);
            RefPtr<Material> material = RefPtr<Material>::Adopt(node_test::MakeMaterial(text, name));
            node->AddMesh(mesh, material.Get());
            parent->AddChild(node.Get());
            return node.Get();
        };
        body = add(root.Get(), Place(Vector3(0.0f, 0.0f, 0.5f)), square, paint, "car.body");
        add(body, Place(Vector3(0.0f, 1.0f, 0.0f)), square, paint, "car.body");   // the bonnet
        add(body, Place(Vector3(0.0f, 0.0f, 0.4f)), square, "diffuse color ( r 0.2, g 0.2, b 0.3, a 0.5 )", "car.glass");
        for (int i = 0; i < 4; ++i)
            add(root.Get(), Place(Vector3(i % 2 ? track : -track, i < 2 ? 1.3f : -1.3f, 0.3f), i % 2 == 1), tyre,
                "diffuse color ( r 0.1, g 0.1, b 0.1, a 1 )", "car.tyre");
        wing = add(root.Get(), Place(Vector3(0.0f, -2.0f, 1.0f)), square, "diffuse color ( r 0, g 1, b 0, a 1 )", "car.wing");
        wing->SetVisible(false);
        lamp = RefPtr<HeadLightNode>::Adopt(new HeadLightNode);
        lamp->SetLocalTransform(Place(Vector3(0.0f, 2.0f, 0.5f)));
        RefPtr<Material> housing =
            RefPtr<Material>::Adopt(node_test::MakeMaterial("diffuse color ( r 0.8, g 0.8, b 0.8, a 1 )", "car.lamp"));
        lamp->AddMesh(square, housing.Get());
        beam = RefPtr<Node>::Adopt(new Node);
        RefPtr<Material> lit = RefPtr<Material>::Adopt(node_test::MakeMaterial("emissive color ( r 1, g 1, b 1, a 1 )", "car.beam"));
        beam->AddMesh(square, lit.Get());
        lamp->SetBeamNode(beam.Get());
        root->AddChild(lamp.Get());
    }

    Material* Paint() const { return body->GetMesh(0)->GetMaterial(); }

    RefPtr<Node> root;
    Node* body = nullptr;
    Node* wing = nullptr;
    RefPtr<HeadLightNode> lamp;
    RefPtr<Node> beam;
};

const char* const kWhitePaint = "diffuse color ( r 1, g 1, b 1, a 1 )";
const char* const kRedPaint = "diffuse color ( r 0.8, g 0, b 0, a 1 )";

// The stand-in's drawable drawing with a material of that name; null when none does.
MeshDrawable* DrawableOf(Node& standIn, const char* materialName)
{
    for (int i = 0; i < standIn.GetMeshCount(); ++i)
        if (standIn.GetMesh(i)->GetMaterial()->GetName() == materialName)
            return standIn.GetMesh(i);
    return nullptr;
}

bool HoldsNode(Node& node, const Node* wanted)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(i) == wanted || HoldsNode(*node.GetChild(i), wanted))
            return true;
    return false;
}

TEST(LowDetailCarTest, EachLookIsOneDrawOfItsPiecesWhereTheyStoodOnTheCar)
{
    RefPtr<Mesh> square = RefPtr<Mesh>::Adopt(MakeSquare());
    SquareCar car(square.Get(), square.Get(), kWhitePaint, 0.8f);
    LowDetailCars cars;
    RefPtr<LowDetailCar> made = RefPtr<LowDetailCar>::Adopt(cars.Make(*car.root));
    ASSERT_FALSE(made->IsShowingFar());
    Node* standIn = made->GetPicture(false);

    // Nine visible meshes in four looks: paint (body, bonnet), glass, tyres (four), lamp housing.
    ASSERT_EQ(standIn->GetMeshCount(), 4);
    // Each look of this car of squares welds to fewer triangles than a far look keeps.
    EXPECT_EQ(made->GetPicture(true)->GetMeshCount(), 0);
    MeshDrawable* paint = DrawableOf(*standIn, "car.body");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->GetMesh()->GetVertexCount(), 8u);
    EXPECT_EQ(paint->GetMesh()->GetIndexCount(), 12u);
    const BoundingBox box = paint->GetMesh()->GetBox();
    EXPECT_EQ(box.min, Vector3(0.0f, 0.0f, 0.5f));   // the body 0.5 up, the bonnet 1 ahead of it
    EXPECT_EQ(box.max, Vector3(1.0f, 2.0f, 0.5f));
    MeshDrawable* glass = DrawableOf(*standIn, "car.glass");
    ASSERT_NE(glass, nullptr);
    EXPECT_FLOAT_EQ(glass->GetMesh()->GetBox().min.z, 0.9f);   // on the body: 0.5 + 0.4
    EXPECT_NE(DrawableOf(*standIn, "car.lamp"), nullptr);
    EXPECT_EQ(DrawableOf(*standIn, "car.wing"), nullptr) << "a part the car does not show";
    EXPECT_EQ(DrawableOf(*standIn, "car.beam"), nullptr) << "the lit lamp is the car's own node";
    EXPECT_TRUE(HoldsNode(*made, car.beam.Get()));

    // The four tyres in one mesh, each where its wheel stands, every triangle still facing the way
    // its normal does (the right wheels are mirrored: their winding is turned back).
    MeshDrawable* tyres = DrawableOf(*standIn, "car.tyre");
    ASSERT_NE(tyres, nullptr);
    const Mesh& merged = *tyres->GetMesh();
    ASSERT_EQ(merged.GetVertexCount(), 16u);
    ASSERT_EQ(merged.GetIndexCount(), 24u);
    EXPECT_EQ(merged.GetBox().min, Vector3(-0.8f, -1.3f, 0.3f));   // the right wheels reach in to 0.8 - 1
    EXPECT_EQ(merged.GetBox().max, Vector3(0.8f, 2.3f, 0.3f));
    const std::uint32_t stride = merged.GetFormat().GetStride();
    const auto vertex = [&](std::uint16_t i) { return merged.GetVertexData() + std::size_t(i) * stride; };
    for (std::uint32_t t = 0; t < 24; t += 3) {
        const std::uint16_t* corner = merged.GetIndexData() + t;
        const Vector3 a = ReadFloats(vertex(corner[0])), b = ReadFloats(vertex(corner[1])), c = ReadFloats(vertex(corner[2]));
        const Vector3 normal = ReadFloats(vertex(corner[0]) + 12);
        EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), normal), 0.0f) << "triangle " << t / 3;
        EXPECT_FLOAT_EQ(normal.Length(), 1.0f);
    }

    // The paint is the car's own material: repainting the car repaints its stand-in.
    EXPECT_EQ(paint->GetMaterial(), car.Paint());
    car.Paint()->SetDiffuseColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(paint->GetMaterial()->GetDiffuseColor().b, 1.0f);
    EXPECT_EQ(paint->GetMaterial()->GetDiffuseColor().r, 0.0f);
}

TEST(LowDetailCarTest, TheCarsOfOneModelShareTheMergedMeshesAndKeepTheirOwnPaint)
{
    RefPtr<Mesh> square = RefPtr<Mesh>::Adopt(MakeSquare());
    RefPtr<Mesh> tyre = RefPtr<Mesh>::Adopt(MakeSquare());
    SquareCar white(square.Get(), tyre.Get(), kWhitePaint, 0.8f);
    SquareCar red(square.Get(), tyre.Get(), kRedPaint, 0.8f);
    SquareCar wide(square.Get(), tyre.Get(), kWhitePaint, 0.9f);   // the same model on wider wheels
    LowDetailCars cars;
    RefPtr<LowDetailCar> whiteCar = RefPtr<LowDetailCar>::Adopt(cars.Make(*white.root));
    RefPtr<LowDetailCar> redCar = RefPtr<LowDetailCar>::Adopt(cars.Make(*red.root));
    Node* whiteStandIn = whiteCar->GetPicture(false);
    Node* redStandIn = redCar->GetPicture(false);
    EXPECT_EQ(cars.GetModelCount(), 1);
    ASSERT_EQ(redStandIn->GetMeshCount(), whiteStandIn->GetMeshCount());
    for (int i = 0; i < whiteStandIn->GetMeshCount(); ++i)
        EXPECT_EQ(redStandIn->GetMesh(i)->GetMesh(), whiteStandIn->GetMesh(i)->GetMesh()) << i;
    EXPECT_EQ(DrawableOf(*whiteStandIn, "car.body")->GetMaterial(), white.Paint());
    EXPECT_EQ(DrawableOf(*redStandIn, "car.body")->GetMaterial(), red.Paint());
    EXPECT_FLOAT_EQ(DrawableOf(*redStandIn, "car.body")->GetMaterial()->GetDiffuseColor().g, 0.0f);

    RefPtr<LowDetailCar> wideCar = RefPtr<LowDetailCar>::Adopt(cars.Make(*wide.root));
    Node* wideStandIn = wideCar->GetPicture(false);
    EXPECT_EQ(cars.GetModelCount(), 2);
    EXPECT_EQ(DrawableOf(*wideStandIn, "car.tyre")->GetMesh()->GetBox().max.x, 0.9f);
    // The body's meshes stood where the first car's did, but a model is shared whole or not at all.
    EXPECT_NE(DrawableOf(*wideStandIn, "car.body")->GetMesh(), DrawableOf(*whiteStandIn, "car.body")->GetMesh());
}

TEST(LowDetailCarTest, TheFarPictureWeldsAFineMeshOnItsGrid)
{
    // A plate of 20 x 20 squares, 5 cm each: 441 vertices, 800 triangles, facing +z.
    RefPtr<Mesh> plate = RefPtr<Mesh>::Adopt(MakePlate(20, 0.05f));
    ASSERT_EQ(plate->GetIndexCount(), 2400u);
    RefPtr<Node> root = RefPtr<Node>::Adopt(new Node);
    RefPtr<Material> paint = RefPtr<Material>::Adopt(node_test::MakeMaterial(kWhitePaint, "car.body"));
    root->AddMesh(plate.Get(), paint.Get());
    // A badge of 5 cm on it, inside one cell of the grid: welded, no triangle of it is left.
    RefPtr<Mesh> square = RefPtr<Mesh>::Adopt(MakeSquare());
    RefPtr<Node> badge = RefPtr<Node>::Adopt(new Node);
    badge->SetLocalTransform(Matrix4::MultiplyAffine(Matrix4::Translation(Vector3(0.42f, 0.42f, 0.01f)),
                                                     Matrix4::Scaling(Vector3(0.05f, 0.05f, 1.0f))));
    RefPtr<Material> enamel = RefPtr<Material>::Adopt(node_test::MakeMaterial(kRedPaint, "car.badge"));
    badge->AddMesh(square.Get(), enamel.Get());
    root->AddChild(badge.Get());

    LowDetailCars cars;
    RefPtr<LowDetailCar> car = RefPtr<LowDetailCar>::Adopt(cars.Make(*root));
    ASSERT_EQ(car->GetPicture(false)->GetMeshCount(), 2);
    EXPECT_EQ(DrawableOf(*car->GetPicture(false), "car.badge")->GetMesh()->GetIndexCount(), 6u);
    // The far picture draws the plate alone: the badge has nothing left to draw (a mesh of its
    // welded corners without triangles would draw them as a triangle of their own).
    ASSERT_EQ(car->GetPicture(true)->GetMeshCount(), 1);
    EXPECT_EQ(DrawableOf(*car->GetPicture(true), "car.badge"), nullptr);
    ASSERT_EQ(car->GetPicture(false)->GetMesh(0)->GetMaterial()->GetName(), "car.body");
    EXPECT_EQ(car->GetPicture(false)->GetMesh(0)->GetMesh()->GetIndexCount(), 2400u);
    // Cells of 20 cm: six rows of six vertices at most, two triangles a cell, none of them flat.
    const Mesh& far = *car->GetPicture(true)->GetMesh(0)->GetMesh();
    EXPECT_LE(far.GetVertexCount(), 36u);
    EXPECT_GT(far.GetIndexCount(), 0u);
    EXPECT_LE(far.GetIndexCount(), 3u * 2u * 25u);
    for (std::uint32_t t = 0; t + 2 < far.GetIndexCount(); t += 3) {
        const std::uint16_t* corner = far.GetIndexData() + t;
        const auto at = [&](int k) { return ReadFloats(far.GetVertexData() + std::size_t(corner[k]) * 24); };
        EXPECT_GT(Vector3::Cross(at(1) - at(0), at(2) - at(0)).z, 0.0f) << "triangle " << t / 3;
    }
    // Its corners stay within a cell of the plate's.
    EXPECT_EQ(far.GetBox().min, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_GE(far.GetBox().max.x, 0.8f);
    EXPECT_GE(far.GetBox().max.y, 0.8f);
    // One picture shows at a time.
    car->ShowFar(true);
    EXPECT_TRUE(car->IsShowingFar());
    EXPECT_FALSE(car->GetPicture(false)->IsVisible());
    car->ShowFar(false);
    EXPECT_TRUE(car->GetPicture(false)->IsVisible());
    EXPECT_FALSE(car->GetPicture(true)->IsVisible());
}

}  // namespace

TEST(LowDetailCarTest, TheFarPictureLeavesOutALookOfAFewTriangles)
{
    // A plate of 1 m (welded, a few dozen triangles) with parts of 30 cm squares about it: a look
    // of four of them (8 triangles, as the four brake callipers) and one of eight (16).
    RefPtr<Mesh> plate = RefPtr<Mesh>::Adopt(MakePlate(10, 0.1f));
    ASSERT_EQ(plate->GetIndexCount(), 600u);
    RefPtr<Node> root = RefPtr<Node>::Adopt(new Node);
    RefPtr<Material> paint = RefPtr<Material>::Adopt(node_test::MakeMaterial(kWhitePaint, "car.body"));
    root->AddMesh(plate.Get(), paint.Get());
    RefPtr<Mesh> square = RefPtr<Mesh>::Adopt(MakeSquare());
    RefPtr<Material> calliper = RefPtr<Material>::Adopt(node_test::MakeMaterial(kRedPaint, "car.calliper"));
    RefPtr<Material> trim = RefPtr<Material>::Adopt(node_test::MakeMaterial(kRedPaint, "car.trim"));
    const auto addParts = [&](Material* look, int count, float y) {
        for (int i = 0; i < count; ++i) {
            RefPtr<Node> part = RefPtr<Node>::Adopt(new Node);
            // Corners off the grid's lines: each square keeps its two triangles when welded.
            part->SetLocalTransform(Matrix4::MultiplyAffine(Matrix4::Translation(Vector3(2.05f + float(i), y, 0.0f)),
                                                            Matrix4::Scaling(Vector3(0.3f, 0.3f, 1.0f))));
            part->AddMesh(square.Get(), look);
            root->AddChild(part.Get());
        }
    };
    addParts(calliper.Get(), 4, 0.05f);
    addParts(trim.Get(), 8, 1.05f);

    LowDetailCars cars;
    RefPtr<LowDetailCar> car = RefPtr<LowDetailCar>::Adopt(cars.Make(*root));
    // Near, every look as modelled.
    ASSERT_EQ(car->GetPicture(false)->GetMeshCount(), 3);
    EXPECT_EQ(DrawableOf(*car->GetPicture(false), "car.calliper")->GetMesh()->GetIndexCount(), 3u * 8u);
    EXPECT_EQ(DrawableOf(*car->GetPicture(false), "car.trim")->GetMesh()->GetIndexCount(), 3u * 16u);
    // Far, the look of 8 triangles has no draw; the one of 16 (the least that stays) and the
    // plate have theirs.
    EXPECT_EQ(car->GetPicture(true)->GetMeshCount(), 2);
    EXPECT_EQ(DrawableOf(*car->GetPicture(true), "car.calliper"), nullptr);
    ASSERT_NE(DrawableOf(*car->GetPicture(true), "car.trim"), nullptr);
    EXPECT_EQ(DrawableOf(*car->GetPicture(true), "car.trim")->GetMesh()->GetIndexCount(),
              3u * std::uint32_t(LowDetailCar::kFarMinTriangles));
    EXPECT_NE(DrawableOf(*car->GetPicture(true), "car.body"), nullptr);
}
