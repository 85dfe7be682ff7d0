// Loading the car's picture on the GL test device: the sample car's data with a body and a tyre
// written by the test (a 4.4 x 1.8 x 1.3 m body with its wheel locators at wheelbase 2.6 m and
// tracks 1.5 m, a tyre of radius 0.3 m) and a 256 x 256 car texture; the parts the test does not
// write stand in as placeholders. The geometry measured, a missing clutch refused, the look
// copies, and giving everything back.

#include "CarTestSupport.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/SampleCar.h"
#include "core/DataRoot.h"
#include "render/Image.h"
#include "render/Node.h"
#include "tests/render/RenderTestSupport.h"
#include "tools/coursegen/VrtWriter.h"
#include "world/CarWheel.h"

#include <filesystem>
#include <memory>

namespace {

class CarLoadGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        CreateDataRoot(GAME_SOURCE_DIR "/Asset/Data");
        if (!GetPhysicsSdk()) {
            ASSERT_TRUE(CreatePhysicsSdk());
        }
        namespace fs = std::filesystem;
        fs::create_directories("Resource/LoadTest");
        VrtWriter body;
        body.AddBox(body.Material("material.car.body"), Matrix4::Translation(Vector3{0.0f, 0.0f, 0.95f}),
                    Vector3{0.9f, 2.2f, 0.65f});
        const float front = 0.45f * 2.6f;
        const Vector3 wheels[4] = {{-0.75f, front, 0.3f}, {0.75f, front, 0.3f}, {-0.75f, front - 2.6f, 0.3f},
                                   {0.75f, front - 2.6f, 0.3f}};
        const char* names[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};
        for (int i = 0; i < 4; ++i)
            body.AddLocator(names[i], Matrix4::Translation(wheels[i]));
        ASSERT_TRUE(body.Save("Resource/LoadTest/body.vrt"));
        VrtWriter tyre;
        tyre.AddBox(tyre.Material("material.car.tyre"), Matrix4::Identity(), Vector3{0.1f, 0.3f, 0.3f});
        tyre.AddLocator("loc_fl", Matrix4::Identity());
        tyre.AddLocator("loc_bl", Matrix4::Identity());
        ASSERT_TRUE(tyre.Save("Resource/LoadTest/tyre.vrt"));

        Image picture;
        picture.Init(256, 256, 1, 1, IF_RGBA);
        std::fill(picture.GetLevelData(0), picture.GetLevelData(0) + 256 * 256 * 4, std::uint8_t(0x80));
        ASSERT_TRUE(picture.info.SaveTex("Resource/LoadTest/car.tex"));
    }
    static void TearDownTestSuite()
    {
        DestroyDataRoot();
        GlTest::TearDownTestSuite();
    }

    static std::unique_ptr<CarPhysicsData> Data()
    {
        auto data = std::make_unique<CarPhysicsData>();
        FillSampleCarPhysicsData(*data);
        CarDataSet& d = data->installed;
        d.bodyMesh.Set("LoadTest/body.vrt");
        d.tireFront.mesh.Set("LoadTest/tyre.vrt");
        d.tireBack.mesh.Set("LoadTest/tyre.vrt");
        d.dynamicTexture.Set("LoadTest/car.tex");
        return data;
    }
};

TEST_F(CarLoadGlTest, TheSampleCarLoadsAndIsMeasured)
{
    auto data = Data();
    LogCapture log;
    Car car;
    ASSERT_TRUE(car.Load(data->installed, false)) << log.All();
    const CarPhysicsParams& p = *car.GetParams();
    EXPECT_NEAR(p.wheelbase, 2.6f, 1e-3f);
    EXPECT_NEAR(p.frontTrack, 1.5f, 1e-3f);
    EXPECT_NEAR(p.rearTrack, 1.5f, 1e-3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p.tire[i].radius, 0.3f, 1e-3f) << i;
    EXPECT_EQ(car.rating, 228);
    ASSERT_NE(car.GetImage(), nullptr);
    EXPECT_EQ(car.GetImage()->info.width, 256);
    EXPECT_NE(car.GetBodyNode(), nullptr);
    EXPECT_EQ(car.FindPartNode("body"), car.GetBodyNode());
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(car.GetWheel(i), nullptr) << i;
    EXPECT_NE(car.GetDriftCounter(), nullptr);
    // The look copies exist and only the car itself shows.
    ASSERT_NE(car.GetGhostCopy(), nullptr);
    ASSERT_NE(car.GetTintCopy(), nullptr);

    // Loaded twice and given back: nothing is left.
    ASSERT_TRUE(car.Load(data->installed, true));
    car.Unload();
    EXPECT_EQ(car.GetParams(), nullptr);
    EXPECT_EQ(car.GetBodyNode(), nullptr);
    EXPECT_EQ(car.GetGhostCopy(), nullptr);
    EXPECT_EQ(car.GetEngineSound(0), nullptr);
}

TEST_F(CarLoadGlTest, WithoutAClutchTheLoadIsRefusedAndTheRatingKept)
{
    auto data = Data();
    Car car;
    car.rating = 777;
    data->installed.clutch.valid = 0;
    LogCapture log;
    EXPECT_FALSE(car.Load(data->installed, false));
    EXPECT_TRUE(log.Has("no valid clutch for sample")) << log.All();
    EXPECT_EQ(car.rating, 777);
    car.Unload();
}

}  // namespace
