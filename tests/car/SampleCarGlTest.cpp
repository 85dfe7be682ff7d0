// The sample car as the game ships it: its data, node files, pictures and sounds read from the
// run directory's "Resource/" (drawn and built there by the build's generators), loaded on the
// GL test device with the audio on OpenAL's loopback. Every part is the real one (no placeholder)
// and the load logs nothing; the extra parts the car can take load too. The car is also drawn
// with its lights on and its brakes lit, from behind and from the front, into
// "sample_car_lights.png" in the test's working directory for a person to look at.

#include "CarTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/CarPhysicsParams.h"
#include "car/PartCatalogue.h"
#include "tools/carsupport/SampleCar.h"
#include "car/ToyChain.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "device/Audio.h"
#include "device/Screenshot.h"
#include "platform/AudioDevice.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Light.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "render/NodePhysicsData.h"
#include "render/RenderQueue.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"
#include "CarPictureReadBack.h"
#include "car/looks/CarDecal.h"
#include "car/looks/CarLights.h"
#include "car/looks/CarWheel.h"
#include "render/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include <cstring>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = render_test::GlTest::kSize;

class SampleCarGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        RegisterStandardMaterialClass();  // as the engine does when it starts
        // The run directory's resources, as the game reads them.
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
    }
    static void TearDownTestSuite()
    {
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        GlTest::TearDownTestSuite();  // the test's own "Resource/" again
    }
    void SetUp() override
    {
        GlTest::SetUp();
        // Other suites load files of the same names from their own resources (placeholders for
        // most): this suite's come from the run directory, and are not left behind for them.
        device->ClearCaches();
        ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(22050)));
    }
    void TearDown() override
    {
        StopAudio();
        device->ClearCaches();
        GlTest::TearDown();
    }

    // The sample car with its default parts and, per part type, the part ids given.
    static std::unique_ptr<CarPhysicsData> Data(std::initializer_list<std::pair<int, int>> extra = {})
    {
        std::int32_t parts[kPartTypeCount] = {};
        for (const auto& [type, id] : extra)
            parts[type] = id;
        static const DecalEntry noDecals[kDecalSlotCount] = {};
        auto data = std::make_unique<CarPhysicsData>();
        // Twice, as the game does: the second pass reads the parts over the defaults of the first.
        data->Load(kSampleCarId, parts, noDecals);
        data->Load(kSampleCarId, parts, noDecals);
        return data;
    }
};

using Rgb = std::array<int, 3>;

// The pixel at (x, y) of the layout (rows counted from the top) of the composed car texture.
Rgb TexturePixel(const Image& image, int x, int y)
{
    const int row = image.info.height - 1 - y;
    const std::uint8_t* p = image.GetLevelData(0) + 4 * (row * image.info.width + x);
    return Rgb{p[2], p[1], p[0]};
}

bool Near(const Rgb& a, const Rgb& b, int levels)
{
    for (int c = 0; c < 3; ++c) {
        if (a[c] < b[c] - levels || a[c] > b[c] + levels)
            return false;
    }
    return true;
}

void ExpectReal(const Node* node, const char* what)
{
    ASSERT_NE(node, nullptr) << what;
    EXPECT_FALSE(node->IsPlaceholder()) << what;
    EXPECT_GT(node->GetMeshCount() + node->GetChildCount(), 0) << what;
}

TEST_F(SampleCarGlTest, TheShippedSampleCarLoadsItsRealPartsWithoutALogLine)
{
    LogCapture log;
    auto data = Data();
    Car car;
    ASSERT_TRUE(car.Load(data->installed, true)) << log.All();
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    const CarPhysicsParams& p = *car.GetParams();
    EXPECT_NEAR(p.wheelbase, 2.6f, 1e-3f);
    EXPECT_NEAR(p.frontTrack, 1.5f, 1e-3f);
    EXPECT_NEAR(p.rearTrack, 1.5f, 1e-3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p.tire[i].radius, 0.3f, 1e-3f) << i;
    EXPECT_NEAR(p.bodySize.x, 4.4f, 0.1f);  // length; the lamps stand a few centimetres proud
    EXPECT_EQ(car.rating, 228);

    ExpectReal(car.GetBodyNode(), "body");
    ASSERT_NE(car.GetBodyNode()->GetPhysicsData(), nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(car.GetWheel(i), nullptr);
        ExpectReal(car.GetWheel(i)->GetNode(), "tyre");
    }
    ExpectReal(car.GetHeadLight(), "headlight");
    ExpectReal(car.GetHeadLight()->GetBeamNode(), "headlight lit");
    ExpectReal(car.GetTailLight(), "taillight");
    ExpectReal(car.GetTailLight()->GetTailNode(), "taillight lit");
    ExpectReal(car.GetTailLight()->GetBrakeNode(), "taillight brake");

    // The car texture: the body's livery band, clear where no decal is painted (no decal kinds
    // are installed here), and the lamps' lenses composed into the layout.
    Image image;
    ReadCarPicture(car, image);
    ASSERT_EQ(image.info.width, 256);
    ASSERT_EQ(image.info.height, 256);
    EXPECT_EQ(TexturePixel(image, 10, 200), (Rgb{255, 255, 255}));
    EXPECT_EQ(TexturePixel(image, 128, 158), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.GetLevelData(0)[4 * ((255 - 158) * 256 + 128) + 3], 0);   // clear
    EXPECT_EQ(TexturePixel(image, 2, 2), (Rgb{30, 30, 34}));         // the headlight's housing
    const Rgb headlightMiddle = TexturePixel(image, 32, 32);
    EXPECT_GT(headlightMiddle[0], 150);
    EXPECT_GT(headlightMiddle[2], 120);  // warm white, not red
    const Rgb taillightMiddle = TexturePixel(image, 96, 32);
    EXPECT_GT(taillightMiddle[0], 130);
    EXPECT_LT(taillightMiddle[2], 30);   // red
    EXPECT_EQ(TexturePixel(image, 160, 32), (Rgb{40, 40, 44}));  // no muffler installed: the panel's dark

    // The sounds: both engine loops, the wind, the gear shift and the three backfires.
    EXPECT_NE(car.GetEngineSound(1), nullptr);
    EXPECT_NE(car.GetEngineSound(2), nullptr);
    EXPECT_EQ(car.GetEngineSound(0), nullptr);  // the engine data names no main loop
    EXPECT_EQ(car.GetHornSound(), nullptr);     // no horn installed
    car.Unload();
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(SampleCarGlTest, ItsMufflerHornAndToyLoadToo)
{
    LogCapture log;
    auto data = Data({{kPartMuffler, 1}, {kPartHorn, 1}, {kPartToy, 1}});
    ASSERT_TRUE(data->installed.muffler.valid);
    ASSERT_TRUE(data->installed.toy.valid);
    ASSERT_TRUE(data->installed.horn.valid);
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false)) << log.All();
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    const Node* muffler = car.FindPartNode("muffler");
    ExpectReal(muffler, "muffler");
    std::vector<Locator*> boost;
    const_cast<Node*>(muffler)->FindLocatorsWithPrefix("loc_boost", 9, boost);
    EXPECT_EQ(boost.size(), 2u);
    // The muffler's texture in its place of the layout.
    Image picture;
    ReadCarPicture(car, picture);
    const Rgb pipe = TexturePixel(picture, 130, 10);
    EXPECT_GE(pipe[0], 150);
    EXPECT_NE(car.GetHornSound(), nullptr);
    ASSERT_NE(car.GetToy(), nullptr);
    car.Unload();
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// What the car model measures from each of the dealer's cars (the body's box, the tyres', the
// wheels' places) is what their physics was tuned with: a new look must not move it. Each car is
// measured as the race builds it with its picture (every part, once more with tail pipes that hang
// below and behind the body) and as the simulation alone builds it (body and tyres): the figures
// and the body's collision shape the car's entity takes are the same, since how a car drives must
// not hang on whether it is drawn.
TEST_F(SampleCarGlTest, TheDealersCarsMeasureAsTheirPhysicsExpects)
{
    struct Measure {
        float length, width, height, clearance, wheelbase, frontTrack, rearTrack;
        float frontX, frontY, rearX, rearY;
        float frontRadius, frontWidth, rearRadius, rearWidth;
    };
    const struct {
        const char* car;
        bool muffler;
        Measure expected;
    } cases[] = {
        // length, width, height, clearance, wheelbase, tracks, left wheels' (x, y), tyres' radius and width
        {"car.sample", false, {4.48f, 1.84f, 1.5f, 0.2f, 2.6f, 1.5f, 1.5f, -0.75f, 1.17f, -0.75f, -1.43f, 0.3f, 0.2f, 0.3f, 0.2f}},
        {"car.sample", true, {4.48f, 1.84f, 1.5f, 0.2f, 2.6f, 1.5f, 1.5f, -0.75f, 1.17f, -0.75f, -1.43f, 0.3f, 0.2f, 0.3f, 0.2f}},
        {"car.compact", false,
         {3.78f, 1.7f, 1.45f, 0.18f, 2.4f, 1.42f, 1.42f, -0.71f, 0.912f, -0.71f, -1.488f, 0.28f, 0.19f, 0.28f, 0.19f}},
        {"car.tundra", false,
         {4.88f, 1.98f, 1.88f, 0.4f, 2.85f, 1.62f, 1.62f, -0.81f, 1.368f, -0.81f, -1.482f, 0.36f, 0.22f, 0.36f, 0.22f}},
    };
    const char* const names[] = {"length", "width", "height", "clearance", "wheelbase", "front track", "rear track",
                                 "front wheel x", "front wheel y", "rear wheel x", "rear wheel y", "front tyre radius",
                                 "front tyre width", "rear tyre radius", "rear tyre width"};
    constexpr int kFigures = sizeof names / sizeof names[0];
    static_assert(sizeof(Measure) == kFigures * sizeof(float));
    LogCapture log;
    for (const auto& c : cases) {
        const int carId = IdCatalog::IdOf("car", c.car);
        ASSERT_GT(carId, 0) << c.car;
        std::int32_t parts[kPartTypeCount] = {};
        if (c.muffler)
            parts[kPartMuffler] = 1;
        static const DecalEntry noDecals[kDecalSlotCount] = {};
        auto data = std::make_unique<CarPhysicsData>();
        data->Load(carId, parts, noDecals);
        BoundingBox shapeBoxes[2];
        std::vector<std::uint32_t> shapeTypes[2];
        for (bool simulation : {false, true}) {
            SCOPED_TRACE(std::string(c.car) + (simulation ? " (simulation)" : " (picture)") + (c.muffler ? " (tail pipes)" : ""));
            Car car;
            ASSERT_TRUE(simulation ? car.CreateForSimulation(data->installed) : car.Load(data->installed, false));
            const CarPhysicsParams& p = *car.GetParams();
            const Measure m{p.bodySize.x, p.bodySize.y, p.bodySize.z, p.clearanceScale, p.wheelbase, p.frontTrack,
                            p.rearTrack, p.frontLeftWheelPos.x, p.frontLeftWheelPos.y, p.rearLeftWheelPos.x,
                            p.rearLeftWheelPos.y, p.tire[0].radius, p.tire[0].width, p.tire[2].radius, p.tire[2].width};
            const float* got = &m.length;
            const float* want = &c.expected.length;
            for (int i = 0; i < kFigures; ++i)
                EXPECT_NEAR(got[i], want[i], 1e-4f) << names[i];
            // The body's collision box is its meshes' box: the body fills the same box as ever.
            const BoundingBox body = car.GetBodyNode()->GetMeshBounds();
            EXPECT_NEAR(body.SizeX(), c.expected.width, 1e-4f);
            EXPECT_NEAR(body.SizeZ(), c.expected.height - c.expected.clearance, 1e-4f);
            // The entity builds its collision shapes from the entity node (Car::PlaceAt).
            ASSERT_NE(car.GetEntityNode(), nullptr);
            const NodePhysicsData* shape = car.GetEntityNode()->GetPhysicsData();
            ASSERT_NE(shape, nullptr);
            EXPECT_FALSE(shape->shapes.empty());
            shapeBoxes[simulation ? 1 : 0] = shape->box;
            for (const MeshShape* one : shape->shapes)
                shapeTypes[simulation ? 1 : 0].push_back(one->type);
            car.Unload();
        }
        EXPECT_EQ(std::memcmp(&shapeBoxes[0], &shapeBoxes[1], sizeof shapeBoxes[0]), 0) << c.car << ": the collision box";
        EXPECT_EQ(shapeTypes[0], shapeTypes[1]) << c.car << ": the collision shapes";
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// Draws the car's root node as seen from eye towards the car's middle; returns the picture.
std::vector<std::uint8_t> DrawCar(RenderDevice& device, Node& root, const Vector3& eye)
{
    const Vector3 target{0.0f, -0.1f, 0.6f};
    Vector3 forward = target - eye;
    forward = forward * (1.0f / forward.Length());
    auto* camera = new Camera(eye, forward, Vector3{0.0f, 0.0f, 1.0f}, Matrix4::Perspective(0.75f, 1.0f, 0.1f, 100.0f));
    gl.Viewport(0, 0, kSize, kSize);
    gl.ClearColor(0.55f, 0.62f, 0.7f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_BLEND);
    gl.Color4f(1, 1, 1, 1);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(camera->GetProjection().m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(camera->GetViewMatrix().m);
    // A low afternoon sun from the front left, with some sky light.
    auto* sun = new Light;
    LightDesc desc;
    desc.direction = Vector3{0.45f, -0.35f, -0.82f};
    sun->SetDesc(desc);
    sun->Enable();
    sun->Apply(*camera);
    device.SetPassMode(RenderDevice::kPassNormal);
    RenderQueue queue;
    queue.SetCamera(camera);
    queue.Reset();
    root.Submit(queue, camera->GetViewMatrix());
    for (int layer = 0; layer < RenderQueue::kLayerCount; ++layer) {
        if (layer == RenderQueue::kDecal) {
            // Decals and what follows blend over the drawn body, as the world pass has them.
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        queue.Flush(layer, RenderQueue::kSortMaterial);
    }
    gl.Disable(GL_BLEND);
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
    sun->Release();
    camera->Release();
    return rgba;
}

int CountNear(const std::vector<std::uint8_t>& rgba, const Rgb& colour, int levels)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (Near(Rgb{rgba[i], rgba[i + 1], rgba[i + 2]}, colour, levels))
            ++count;
    }
    return count;
}

// The rims' pictures go onto the rim meshes as they are (one level, the mip filter the car's
// own picture gets), not through the car's picture: each must be drawn, not left out as GL
// leaves out a texture whose chain is incomplete. A quad over the whole view, textured without
// programs, shows the picture's middle texels.
// The smallest distance of a mesh's vertices from the x axis through its box's centre.
float InnerRadius(Mesh& mesh)
{
    const Vector3 centre = mesh.GetBox().Center();
    float inner = 1e9f;
    for (std::uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
        float p[3];
        std::memcpy(p, mesh.GetVertexData() + mesh.GetFormat().GetAttribOffset(kSlotPosition, v), sizeof p);
        inner = std::min(inner, std::hypot(p[1] - centre.y, p[2] - centre.z));
    }
    return inner;
}

TEST_F(SampleCarGlTest, TheSeventeenInchRimOnTheSeventeenInchWheelRefitsTheTyre)
{
    LogCapture log;
    auto stock = Data();
    Car plain;
    ASSERT_TRUE(plain.Load(stock->installed, false)) << log.All();
    auto data = Data({{kPartRim, 2}, {kPartInchUp, 1}});
    ASSERT_TRUE(data->installed.rim.valid);
    EXPECT_FLOAT_EQ(data->installed.rim.diameter, 17.0f);
    ASSERT_TRUE(data->installed.inchUp.valid);
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false)) << log.All();
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    for (int i = 0; i < 4; ++i) {
        TireNode* tyre = car.GetWheel(i)->GetTyre();
        ASSERT_NE(tyre, nullptr);
        EXPECT_FLOAT_EQ(tyre->GetRimDiameter(), 17.0f) << i;
        // The 17-inch rim hangs in the refitted tyre, shown.
        RimNode* rim = tyre->GetRim(0);
        ASSERT_NE(rim, nullptr) << i;
        EXPECT_FLOAT_EQ(rim->GetFittedDiameter(), 17.0f);
        bool attached = false;
        for (int c = 0; c < tyre->GetChildCount(); ++c)
            attached = attached || tyre->GetChild(c) == rim;
        EXPECT_TRUE(attached) << i;
        EXPECT_TRUE(rim->IsVisible()) << i;
        // The tyre's own mesh, its bead moved out to the larger rim: the stock tyre's inner
        // radius grows by 17/16, the tread stays.
        TireNode* stockTyre = plain.GetWheel(i)->GetTyre();
        ASSERT_GT(tyre->GetMeshCount(), 0);
        EXPECT_NE(tyre->GetDrawableMesh(0), stockTyre->GetDrawableMesh(0)) << i;
        const BoundingBox refitted = tyre->GetDrawableMesh(0)->GetBox();
        const BoundingBox original = stockTyre->GetDrawableMesh(0)->GetBox();
        EXPECT_NEAR(refitted.SizeZ(), original.SizeZ(), 1e-4f) << i;
        EXPECT_NEAR(InnerRadius(*tyre->GetDrawableMesh(0)), InnerRadius(*stockTyre->GetDrawableMesh(0)) * 17.0f / 16.0f,
                    2e-3f) << i;
    }
    car.Unload();
    plain.Unload();
}

TEST_F(SampleCarGlTest, TheRimPicturesAreDrawnAsTheyAre)
{
    for (const char* file : {"Car/Sample/rim_L.tex", "Car/Sample/rim_B0.tex", "Car/Sample/rim_B1.tex",
                             "Car/Sample/rim_B2.tex", "Car/Sample/rim_B3.tex"}) {
        SCOPED_TRACE(file);
        Texture* texture = device->LoadTexture(file, true);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->GetImage(), nullptr);
        const ImageInfo& info = texture->GetImage()->info;
        ASSERT_EQ(info.format, IF_RGBA);
        EXPECT_EQ(info.levels, 1);
        EXPECT_NE(info.mipFilter, IFT_NONE);
        const std::uint8_t* middle = info.data + 4 * (std::size_t(info.height / 2) * info.width + info.width / 2);

        ASSERT_TRUE(SetShaders(false));
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_LIGHTING);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.ActiveTextureARB(GL_TEXTURE0_ARB);
        gl.Enable(GL_TEXTURE_2D);
        gl.BindTexture(GL_TEXTURE_2D, texture->GetGlName());
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0.0f, 0.0f);
        gl.Vertex2f(-1.0f, -1.0f);
        gl.TexCoord2f(1.0f, 0.0f);
        gl.Vertex2f(1.0f, -1.0f);
        gl.TexCoord2f(1.0f, 1.0f);
        gl.Vertex2f(1.0f, 1.0f);
        gl.TexCoord2f(0.0f, 1.0f);
        gl.Vertex2f(-1.0f, 1.0f);
        gl.End();
        std::vector<std::uint8_t> pixel;
        ASSERT_TRUE(ReadFramebufferRgba(kSize / 2, kSize / 2, 1, 1, pixel));
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.Disable(GL_TEXTURE_2D);
        ASSERT_TRUE(SetShaders(true));
        // The picture's texels are blue, green, red, alpha; the pixel red, green, blue.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(pixel[c]), int(middle[2 - c]), 3) << "channel " << c;
        texture->Release();
    }
    device->GetTextureCache().Clear();
}

TEST_F(SampleCarGlTest, DrawnWithItsLightsOnAndBrakesLit)
{
    // Materials made afresh with the shader programs of the normal pass.
    device->GetNodeCache().Clear();
    device->GetMaterialCache().Clear();
    device->CreateProgramCache();
    device->SetPassMode(RenderDevice::kPassNormal);
    LogCapture log;
    auto data = Data({{kPartMuffler, 1}});
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false)) << log.All();
    car.GetHeadLight()->SetOn(true);
    car.GetTailLight()->SetTailLit(true);
    car.GetTailLight()->SetBrakeLit(true);
    Node& root = *car.GetRootNode();

    // From behind on the left, and from the front on the right; side by side in one picture.
    const std::vector<std::uint8_t> rear = DrawCar(*device, root, Vector3{-4.5f, -8.5f, 2.6f});
    const std::vector<std::uint8_t> front = DrawCar(*device, root, Vector3{4.5f, 8.0f, 2.6f});
    std::vector<std::uint8_t> both(std::size_t(2 * kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y) {
        std::copy_n(rear.begin() + 4 * y * kSize, 4 * kSize, both.begin() + 4 * (2 * y * kSize));
        std::copy_n(front.begin() + 4 * y * kSize, 4 * kSize, both.begin() + 4 * (2 * y * kSize + kSize));
    }
    EXPECT_TRUE(WriteRgbaPngFile("sample_car_lights.png", 2 * kSize, kSize, both.data()));

    // The brake lamps glow bright red behind; the head lamps warm white in front; the paint shows
    // from both sides.
    const Rgb brake{255, 31, 20}, beam{255, 247, 204};
    EXPECT_GT(CountNear(rear, brake, 12), 20);
    EXPECT_EQ(CountNear(front, brake, 12), 0);
    EXPECT_GT(CountNear(front, beam, 12), 20);
    int paintRear = 0, paintFront = 0;
    for (const auto& [picture, count] : {std::pair{&rear, &paintRear}, std::pair{&front, &paintFront}}) {
        for (std::size_t i = 0; i + 3 < picture->size(); i += 4) {
            const int r = (*picture)[i], g = (*picture)[i + 1], b = (*picture)[i + 2];
            if (r > 60 && r > 3 * g && r > 3 * b && !Near(Rgb{r, g, b}, brake, 40))
                ++*count;
        }
    }
    EXPECT_GT(paintRear, 500);
    EXPECT_GT(paintFront, 500);

    // The brakes let go: the brake lamps go dark.
    car.GetTailLight()->SetBrakeLit(false);
    const std::vector<std::uint8_t> released = DrawCar(*device, root, Vector3{-4.5f, -8.5f, 2.6f});
    EXPECT_LT(CountNear(released, brake, 12), CountNear(rear, brake, 12));
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    car.Unload();
    device->GetNodeCache().Clear();
    device->ResetTextureUnits();
    device->DestroyProgramCache();
}

// The number and the sponsors painted into the car's texture, and seen on its sides: a car at
// grid place 5 wears the plate's number 5 on its doors, the same car in the garage (no number)
// only its sponsors; drawn from the right into "sample_car_decals.png" for a person to look at.
TEST_F(SampleCarGlTest, ItsRaceNumberAndSponsorsAreOnItsSides)
{
    device->GetNodeCache().Clear();
    device->GetMaterialCache().Clear();
    device->CreateProgramCache();
    device->SetPassMode(RenderDevice::kPassNormal);
    DecalFactoryMap factory;
    SetDecalFactoryMap(&factory);
    LogCapture log;
    auto data = Data();
    Car racing;
    racing.SetRaceNumber(5);
    ASSERT_TRUE(racing.Load(data->installed, false)) << log.All();
    Car garage;
    ASSERT_TRUE(garage.Load(data->installed, false)) << log.All();
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    // The texture: the plate's number-5 cell (column 1, second row from the bottom) stretched over
    // the doors' rectangle (112, 142)-(144, 174); the garage car's is clear there.
    Image numbered;
    ReadCarPicture(racing, numbered);
    Image plain;
    ReadCarPicture(garage, plain);
    int ink = 0, face = 0;
    for (int y = 146; y < 170; ++y) {
        for (int x = 116; x < 140; ++x) {
            const Rgb c = TexturePixel(numbered, x, y);
            ink += c[0] < 40 && c[1] < 40;
            face += c[0] > 230 && c[1] > 230 && c[2] > 220;
            EXPECT_EQ(plain.GetLevelData(0)[4 * ((255 - y) * 256 + x) + 3], 0) << x << "," << y;
        }
    }
    EXPECT_GT(ink, 60);
    EXPECT_GT(face, 150);
    // Both wear the sponsors: the blue wave ahead of the doors, the red arrow behind them.
    for (const Image* image : {&numbered, &plain}) {
        const Rgb wave = TexturePixel(*image, 196, 160);
        EXPECT_GT(wave[2], 150);
        EXPECT_LT(wave[0], 120);
        const Rgb arrow = TexturePixel(*image, 52, 158);
        EXPECT_GT(arrow[0], 180);
        EXPECT_LT(arrow[1], 80);
    }

    // Seen from the right, the number's white plate and black figure stand out of the red paint:
    // the garage car shows no such white patch.
    const Vector3 right{8.5f, -0.2f, 0.9f};
    const std::vector<std::uint8_t> withNumber = DrawCar(*device, *racing.GetRootNode(), right);
    const std::vector<std::uint8_t> without = DrawCar(*device, *garage.GetRootNode(), right);
    std::vector<std::uint8_t> both(std::size_t(2 * kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y) {
        std::copy_n(withNumber.begin() + 4 * y * kSize, 4 * kSize, both.begin() + 4 * (2 * y * kSize));
        std::copy_n(without.begin() + 4 * y * kSize, 4 * kSize, both.begin() + 4 * (2 * y * kSize + kSize));
    }
    EXPECT_TRUE(WriteRgbaPngFile("sample_car_decals.png", 2 * kSize, kSize, both.data()));
    auto countWhite = [](const std::vector<std::uint8_t>& rgba) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            // Light and grey: the plate's face under the scene's light (the sky is bluer).
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            count += r > 90 && std::max({r, g, b}) - std::min({r, g, b}) < 25;
        }
        return count;
    };
    auto countBlue = [](const std::vector<std::uint8_t>& rgba) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            count += rgba[i + 2] > 110 && rgba[i + 2] > rgba[i] + 50;
        return count;
    };
    EXPECT_GT(countWhite(withNumber), countWhite(without) + 40);
    EXPECT_GT(countBlue(without), 40) << "the sponsor's blue wave on the side";
    SetDecalFactoryMap(nullptr);
    racing.Unload();
    garage.Unload();
    device->GetNodeCache().Clear();
    device->ResetTextureUnits();
    device->DestroyProgramCache();
}

// A grid of one model: each car's picture is the model's, parts and sponsors, with its own race
// number over the doors' rectangle (112, 142)-(144, 174) and nothing else apart, and a car with the
// number of an earlier one has its picture byte for byte, however many cars were loaded between.
TEST_F(SampleCarGlTest, CarsOfOneModelDifferOnlyByTheirRaceNumbers)
{
    DecalFactoryMap factory;
    SetDecalFactoryMap(&factory);
    LogCapture log;
    auto data = Data();
    Car cars[4];
    const int numbers[4] = {5, 7, -1, 5};
    for (int i = 0; i < 4; ++i) {
        cars[i].SetRaceNumber(numbers[i]);
        ASSERT_TRUE(cars[i].Load(data->installed, false)) << log.All();
    }
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    Image first;
    ReadCarPicture(cars[0], first);
    const std::size_t size = first.info.GetDataSize();
    ASSERT_EQ(first.info.width, 256);
    Image last;
    ReadCarPicture(cars[3], last);
    ASSERT_EQ(last.info.GetDataSize(), size);
    EXPECT_EQ(std::memcmp(last.info.data, first.info.data, size), 0);
    for (int i : {1, 2}) {
        SCOPED_TRACE(numbers[i]);
        Image other;
        ReadCarPicture(cars[i], other);
        ASSERT_EQ(other.info.GetDataSize(), size);
        int inside = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const std::uint8_t* a = first.GetLevelData(0) + 4 * ((255 - y) * 256 + x);
                const std::uint8_t* b = other.GetLevelData(0) + 4 * ((255 - y) * 256 + x);
                const bool same = std::memcmp(a, b, 4) == 0;
                const bool doors = x >= 112 && x < 144 && y >= 142 && y < 174;
                if (!doors) {
                    ASSERT_TRUE(same) << x << "," << y;
                }
                inside += same ? 0 : 1;
            }
        }
        EXPECT_GT(inside, 20);
    }
    for (Car& car : cars)
        car.Unload();
    SetDecalFactoryMap(nullptr);
}

}  // namespace
