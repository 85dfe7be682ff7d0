// The garage's screens and statistics on Mesa, over the run directory's resources: the statistics
// cache written and read back, the figures of a CarSpec, compatible engines, the garage window's
// rules, the car widget (fade, turn, reflection pass, exclusive drawing) and the preview stage
// (loaded once per kind, the car placed on the lift, the lift's spin after a drag).

#include "car/CarDataNames.h"
#include "car/CarPhysicsData.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/OptionCatalogue.h"
#include "car/CarPhysicsParams.h"
#include "render/Material.h"
#include "render/MeshDrawable.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "tests/support/TestPaths.h"
#include "world/Entity.h"
#include "core/IdCatalog.h"
#include "car/Car.h"
#include "render/Locator.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "game/CarStatCache.h"
#include "game/CarStats.h"
#include "game/PartRules.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "screens/CarWidget.h"
#include "screens/PreviewWidget.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int kSampleCar = 101;

std::unique_ptr<DataNode> Parse(const char* text)
{
    auto root = std::make_unique<DataNode>("__none__");
    EXPECT_TRUE(root->ParseBuffer(text, std::strlen(text)));
    return root;
}

class GarageScreensTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        // The materials take their programs as the game's do: what earlier suites loaded without
        // them is swept first.
        device->SweepCaches();
        device->CreateProgramCache();
        device->LoadEnginePrograms();
        CreateBuiltInTextures(*device);
        // The widgets' worlds need the physics SDK.
        CreatePhysicsSdk();
        RegisterStandardMaterialClass();
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
        ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    }
    static void TearDownTestSuite()
    {
        ClearCarStats();
        ClearStringTable();
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        std::filesystem::remove("garageCache.g");
        ReleasePhysicsSdk();
        ReleaseBuiltInTextures(*device);
        device->SweepCaches();
        device->DestroyProgramCache();
        GlTest::TearDownTestSuite();
    }
    void TearDown() override
    {
        ExclusiveCarWidget::Set(nullptr);
        SetRewardCarShowing(false);
        GlTest::TearDown();
    }
    LogCapture log;
};

// --- Statistics ------------------------------------------------------------------------------------

TEST_F(GarageScreensTest, TheCacheWrittenThenReadGivesEveryCarBackInCatalogueOrder)
{
    ASSERT_TRUE(BuildCarStatCache("garageCache.g"));
    DataNode file("__none__");
    ASSERT_TRUE(file.LoadFile("garageCache.g"));
    std::vector<int> ids;
    IdCatalog::GetIds("car", ids);
    const DataNode* child = file.FirstChild();
    for (int id : ids) {
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->Name(), IdCatalog::NameOf("car", id));
        child = child->Next();
    }
    EXPECT_EQ(child, nullptr);
    ASSERT_TRUE(LoadCarStatCache("garageCache.g"));
    for (int id : ids) {
        SCOPED_TRACE(id);
        const CarSpec spec(static_cast<std::uint32_t>(id), false);
        ASSERT_TRUE(spec.Loaded());
        const CarStat* stat = FindCarStat(id);
        ASSERT_NE(stat, nullptr);
        EXPECT_EQ(stat->carId, id);
        EXPECT_EQ(stat->itemId, 0u);
        EXPECT_EQ(stat->carClass, spec.carClass);
        EXPECT_EQ(stat->grade, spec.grade);
        // "%g" keeps six significant digits.
        EXPECT_NEAR(stat->power, spec.power, std::fabs(spec.power) * 1e-5);
        EXPECT_NEAR(stat->mass, spec.mass, std::fabs(spec.mass) * 1e-5);
        EXPECT_NEAR(stat->rpm, spec.maxRpm, std::fabs(spec.maxRpm) * 1e-5);
        EXPECT_EQ(stat->drivetrain, spec.drivetrain);
        EXPECT_EQ(stat->minGrade, spec.minGrade);
        EXPECT_EQ(stat->maxGrade, spec.maxGrade);
        EXPECT_EQ(stat->engine, spec.engine);
        EXPECT_EQ(stat->baseInch, spec.baseInch);
        EXPECT_EQ(stat->locked, spec.locked);
        EXPECT_EQ(stat->turbo, spec.turbo);
        EXPECT_EQ(stat->manufacturer, spec.manufacturer);
        EXPECT_EQ(stat->displacement, spec.displacement);
        EXPECT_EQ(stat->nation, spec.nation);
    }
}

TEST_F(GarageScreensTest, ACachesDriveTypesMatchWithoutCaseAndUnknownNamesFallBack)
{
    std::ofstream("garageCache.g") << "car.sample ( edt 4wd, grade 10 )\ncar.sampleGrip ( edt xyz )\n"
                                      "car.sampleTurbo ( edt Mr )\ncar.nothing ( edt FF, grade 3 )\n";
    ASSERT_TRUE(LoadCarStatCache("garageCache.g"));
    EXPECT_EQ(FindCarStat(101)->drivetrain, 3);
    EXPECT_EQ(FindCarStat(103)->drivetrain, 1);
    EXPECT_EQ(FindCarStat(102)->drivetrain, 2);
    // A name the catalogue lacks is kept under -1.
    ASSERT_NE(FindCarStat(-1), nullptr);
    EXPECT_EQ(FindCarStat(-1)->grade, 3);
    // A missing file empties the map and says so.
    EXPECT_FALSE(LoadCarStatCache("noSuchCache.g"));
    EXPECT_EQ(FindCarStat(101), nullptr);
    EXPECT_TRUE(log.Has("Can't find carStatCache.g")) << log.All();
}

TEST_F(GarageScreensTest, TheFiguresRoundAsTheScreensShowThem)
{
    const struct {
        int grade, minGrade, maxGrade;
    } ranges[] = {{1000, 650, 1075}, {999, 649, 1073}, {0, 0, 0}, {40, 26, 43}};
    for (const auto& r : ranges) {
        int low = -1, high = -1;
        ComputeGradeRange(r.grade, low, high);
        EXPECT_EQ(low, r.minGrade) << r.grade;
        EXPECT_EQ(high, r.maxGrade) << r.grade;
    }
    EXPECT_EQ(RoundTorque(199.6f), 200);
    EXPECT_EQ(RoundTorque(199.4f), 199);
    EXPECT_EQ(static_cast<int>(199.6f), 199);   // power is truncated
    const struct {
        float rating, gauge;
    } grips[] = {{0.1f, 0.0f}, {0.05f, 0.0f}, {0.45f, 50.0f}, {0.8f, 100.0f}, {0.95f, 100.0f}};
    for (const auto& g : grips)
        EXPECT_NEAR(GripGauge(g.rating), g.gauge, 1e-3) << g.rating;
}

TEST_F(GarageScreensTest, CompatibleEnginesAreThoseOfTheGradeRangeEachOnce)
{
    ClearCarStats();
    auto stat = [](int carId, int grade, int engine) {
        CarStat s;
        s.carId = carId;
        s.grade = grade;
        s.engine = engine;
        ComputeGradeRange(grade, s.minGrade, s.maxGrade);
        SetCarStat(carId, s);
    };
    stat(1, 100, 7);   // range 65..107
    stat(2, 105, 7);
    stat(3, 70, 7);
    stat(4, 90, 9);
    stat(5, 300, 11);  // outside
    std::vector<int> engines;
    CollectCompatibleEngines(1, engines);
    EXPECT_EQ(engines, (std::vector<int>{7, 9}));
    std::vector<int> none;
    CollectCompatibleEngines(42, none);
    EXPECT_TRUE(none.empty());
    ClearCarStats();
}

// --- The car widget --------------------------------------------------------------------------------

TEST_F(GarageScreensTest, TheFadeLengthFollowsGradDuration)
{
    const struct {
        int duration, length;
    } cases[] = {{500, 500}, {501, 1}, {1500, 1000}, {0, 0}, {-1, 0}, {-20, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CarWidget::FadeLength(c.duration), c.length) << c.duration;
    EXPECT_TRUE(CarWidget::DrawsReflection(0.001f));
    EXPECT_FALSE(CarWidget::DrawsReflection(0.0005f));
}

std::unique_ptr<CarWidget> MakeCarWidget(const char* extra)
{
    std::string text = "car\n    id car\n    bounds ( x 0, y 0, width 128, height 96 )\n    bgColor \"#202830FF\"\n"
                       "    camera ( fov 40, pos ( x 0, y -6, z 1.6 ) )\n";
    text += extra;
    auto definition = Parse(text.c_str());
    auto widget = std::make_unique<CarWidget>();
    widget->Eval(definition->FirstChild());
    auto data = std::make_unique<CarPhysicsData>();
    data->LoadDefault(kSampleCar);
    widget->SetCar(*data);
    return widget;
}

TEST_F(GarageScreensTest, ACarFadesInOverItsLengthAndAZeroLengthShowsItAtOnce)
{
    auto fading = MakeCarWidget("    gradDuration 1500\n");
    ASSERT_NE(fading->GetCar(), nullptr) << log.All();
    EXPECT_TRUE(fading->IsFading());
    fading->Update(500);
    EXPECT_NEAR(fading->GetFadeLevel(), 0.5f, 1e-5);
    fading->Update(501);
    EXPECT_FLOAT_EQ(fading->GetFadeLevel(), 1.0f);
    EXPECT_FALSE(fading->IsFading());

    auto instant = MakeCarWidget("    gradDuration 0\n");
    instant->Update(16);
    EXPECT_FLOAT_EQ(instant->GetFadeLevel(), 1.0f);
    EXPECT_TRUE(std::isfinite(instant->GetFadeLevel()));
    EXPECT_FALSE(instant->IsFading());

    auto none = MakeCarWidget("");
    EXPECT_EQ(none->GetGradDuration(), -1);
    none->Update(16);
    EXPECT_FLOAT_EQ(none->GetFadeLevel(), 1.0f);
}

TEST_F(GarageScreensTest, ACarTurnsOnceInAboutSixtyThreeSecondsAtRateOne)
{
    auto widget = MakeCarWidget("    rotationSpeed 1\n");
    widget->Update(62832);
    EXPECT_NEAR(widget->GetAngle(), -6.2832f, 1e-4);
    auto still = MakeCarWidget("    rotationSpeed 0\n");
    still->Update(5000);
    EXPECT_FLOAT_EQ(still->GetAngle(), 0.0f);
    auto back = MakeCarWidget("    rotationSpeed -1\n");
    back->Update(1000);
    EXPECT_NEAR(back->GetAngle(), 0.1f, 1e-5);
}

TEST_F(GarageScreensTest, WhileOneCarWidgetIsExclusiveNoOtherDraws)
{
    auto a = MakeCarWidget("    reflection true\n");
    auto b = MakeCarWidget("    reflection true\n");
    a->SetVisible(true);
    b->SetVisible(true);
    ExclusiveCarWidget::Set(a.get());
    a->Draw();
    b->Draw();
    EXPECT_EQ(a->GetDrawnFrames(), 1);
    EXPECT_EQ(b->GetDrawnFrames(), 0);
    ExclusiveCarWidget::Set(nullptr);
    a->Draw();
    b->Draw();
    EXPECT_EQ(a->GetDrawnFrames(), 2);
    EXPECT_EQ(b->GetDrawnFrames(), 1);
    // Without a car nothing is drawn at all.
    a->RemoveCar();
    a->Draw();
    EXPECT_EQ(a->GetDrawnFrames(), 2);
}

// --- The preview stage -----------------------------------------------------------------------------

std::unique_ptr<PreviewWidget> MakePreview()
{
    auto definition = Parse("preview\n    id preview\n    bounds ( x 0, y 0, width 256, height 192 )\n"
                            "    rotationSpeed 0.01\n");
    auto widget = std::make_unique<PreviewWidget>();
    widget->Eval(definition->FirstChild());
    return widget;
}

TEST_F(GarageScreensTest, AStageChosenTwiceLoadsOnce)
{
    auto preview = MakePreview();
    preview->SetGarageStage("garage.Garage01");
    preview->SetGarageStage("garage.Garage01");
    EXPECT_EQ(preview->GetStageLoads(), 1);
    EXPECT_EQ(preview->GetStageKind(), PreviewWidget::kGarageStage);
    ASSERT_NE(preview->GetStageNode(), nullptr);
    ASSERT_NE(preview->GetLiftNode(), nullptr);
    // The stage carries every place the screens put someone or something.
    for (const char* name : {"driver01", "driver05", "racing_girl04", "engineer05", "Staff01", "Grid01", "Grid12"})
        EXPECT_NE(preview->GetStageNode()->FindLocator(name), nullptr) << name;
    preview->SetCarShopStage();
    EXPECT_EQ(preview->GetStageLoads(), 2);
    // Data that is missing is said once and not retried.
    preview->SetGarageStage("garage.noSuchStage");
    preview->SetGarageStage("garage.noSuchStage");
    EXPECT_EQ(preview->GetStageLoads(), 2);
    EXPECT_TRUE(log.Has("No data for garage.")) << log.All();
}

TEST_F(GarageScreensTest, TheCarStandsOnTheLiftCentredOnItsWheels)
{
    auto preview = MakePreview();
    preview->SetGarageStage("garage.Garage01");
    ASSERT_TRUE(preview->ShowShownCar(0, kSampleCar)) << log.All();
    Car* car = preview->GetCar();
    ASSERT_NE(car, nullptr);
    Node* body = car->FindPartNode("body");
    ASSERT_NE(body, nullptr);
    const Matrix4& placement = preview->GetCarPlacement();
    const Locator* lift = preview->GetLiftNode()->FindLocator("grid01");
    const Locator* grid = body->FindLocator("loc_grid");
    ASSERT_NE(lift, nullptr);
    ASSERT_NE(grid, nullptr);
    const Vector3 origin{0, 0, 0};
    // loc_grid stands at grid01's height; the wheels' middle over the lift's centre (0.1 mm).
    const Vector3 gridAt = placement.TransformPoint(grid->transform.TransformPoint(origin));
    EXPECT_NEAR(gridAt.z, lift->transform.TransformPoint(origin).z, 1e-4);
    Vector3 sum{0, 0, 0};
    for (const char* name : {"loc_fl", "loc_fr", "loc_bl", "loc_br"}) {
        const Locator* wheel = body->FindLocator(name);
        ASSERT_NE(wheel, nullptr) << name;
        sum = sum + placement.TransformPoint(wheel->transform.TransformPoint(origin));
    }
    Vector3 centre;
    ASSERT_TRUE(preview->GetLiftCenter(centre));
    EXPECT_NEAR(sum.x * 0.25f, centre.x, 1e-4);
    EXPECT_NEAR(sum.y * 0.25f, centre.y, 1e-4);
}

TEST_F(GarageScreensTest, TheLiftKeepsTheSpeedOfTheLastThreeDragFrames)
{
    auto preview = MakePreview();
    preview->SetGarageStage("garage.Garage01");
    InputEvent press;
    press.type = InputEvent::kButtonDown;
    press.button = InputEvent::kLeft;
    EXPECT_TRUE(preview->HandleMouse(press));
    for (int frame = 0; frame < 3; ++frame) {
        InputEvent move;
        move.type = InputEvent::kMove;
        move.dx = 10.0f;
        preview->HandleMouse(move);
        preview->Update(16);
    }
    EXPECT_NEAR(preview->GetAngle(), 0.3f, 1e-5);   // 3 x 10 units x 0.01
    InputEvent release;
    release.type = InputEvent::kButtonUp;
    release.button = InputEvent::kLeft;
    preview->HandleMouse(release);
    EXPECT_NEAR(preview->GetAngularVelocity(), 0.3f, 1e-5);
    const float before = preview->GetAngle();
    preview->Update(1000);
    preview->Update(1000);
    EXPECT_NEAR(preview->GetAngularVelocity(), 0.3f, 1e-5);   // no decay
    EXPECT_NEAR(preview->GetAngle() - before, 0.6f, 1e-4);
    // Another button's press leaves the spin alone.
    InputEvent right;
    right.type = InputEvent::kButtonDown;
    right.button = InputEvent::kRight;
    preview->HandleMouse(right);
    EXPECT_NEAR(preview->GetAngularVelocity(), 0.3f, 1e-5);
}

TEST_F(GarageScreensTest, WithoutRenderedReflectionsTheStageLoadsItsStaticCubeMap)
{
    SetOption(kOptionReflectionLevel, 0);
    auto preview = MakePreview();
    preview->SetCarShopStage();
    ASSERT_NE(preview->GetCubeMap(), nullptr) << log.All();
    EXPECT_FALSE(preview->IsCubeMapRendered());
    EXPECT_EQ(gRenderDevice->GetEnvironmentCubeMap(), preview->GetCubeMap());
    // A stage that names no static map says so and sets none.
    DataNode* garage = GetDataRoot()->FindChild("garage");
    ASSERT_NE(garage, nullptr);
    DataNode* bare = garage->FindOrCreateChild("testBareStage", true);
    bare->SetString("folder", "Stage/Garage");
    bare->SetString("bgMesh", "garage.nod");
    preview->SetGarageStage("garage.testBareStage");
    EXPECT_EQ(preview->GetCubeMap(), nullptr);
    EXPECT_TRUE(log.Has("Car shop has no cube map texture.")) << log.All();
    delete garage->RemoveChild(bare);
    SetOption(kOptionReflectionLevel, 1);
}

TEST_F(GarageScreensTest, RenderedReflectionsMakeTheCubeMapFromTheStage)
{
    SetOption(kOptionReflectionLevel, 1);
    auto preview = MakePreview();
    preview->SetGarageStage("garage.Garage01");
    ASSERT_NE(preview->GetCubeMap(), nullptr) << log.All();
    EXPECT_TRUE(preview->IsCubeMapRendered());
    EXPECT_EQ(gRenderDevice->GetEnvironmentCubeMap(), preview->GetCubeMap());
    // Another scene's map in the device is replaced when the preview draws.
    gRenderDevice->SetEnvironmentCubeMap(nullptr);
    preview->SetVisible(true);
    preview->Draw();
    EXPECT_EQ(gRenderDevice->GetEnvironmentCubeMap(), preview->GetCubeMap());
    // Reflections switched off meanwhile: the next car brings the static map back.
    SetOption(kOptionReflectionLevel, 0);
    ASSERT_TRUE(preview->ShowShownCar(0, kSampleCar)) << log.All();
    EXPECT_FALSE(preview->IsCubeMapRendered());
    SetOption(kOptionReflectionLevel, 1);
}

TEST_F(GarageScreensTest, AMirroredLiftDrawsTheStageIntoItsFloorEachFrame)
{
    auto preview = MakePreview();
    preview->SetGarageStage("garage.Garage01");
    Texture* mirror = preview->GetFloorReflection();
    ASSERT_NE(mirror, nullptr) << log.All();
    // The target is the widget's size rounded up to powers of two.
    EXPECT_EQ(mirror->GetWidth(), 256);
    EXPECT_EQ(mirror->GetHeight(), 256);
    ASSERT_TRUE(preview->ShowShownCar(0, kSampleCar)) << log.All();
    preview->SetVisible(true);
    preview->Draw();
    preview->Draw();
    EXPECT_EQ(preview->GetFloorReflectionPasses(), 2);
    // The race room's stage has no lift and so no mirror.
    auto room = MakePreview();
    room->SetChannelStage("garage.Channel");
    EXPECT_EQ(room->GetFloorReflection(), nullptr);
}

// The preview drawn as the window manager draws it (the programs on, no culling, no scene ambient) with
// the lift's mirror on or off; the widget's pixels, rows bottom-up. The picture is kept as
// "<name>.png" for a person to look at.
std::vector<std::uint8_t> DrawnPreview(RenderDevice& device, bool mirror, const char* name, int& width, int& height)
{
    DataNode* stage = GetDataRoot()->FindChild("garage")->FindChild("Garage01");
    const bool before = stage->GetBool("liftMirror", false);
    stage->SetBool("liftMirror", mirror);
    auto definition = Parse("preview\n    id preview\n    bounds ( x 0, y 0, width 320, height 240 )\n");
    auto preview = std::make_unique<PreviewWidget>();
    preview->Eval(definition->FirstChild());
    preview->SetGarageStage("garage.Garage01");
    stage->SetBool("liftMirror", before);
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(preview->ShowShownCar(0, kSampleCar));
    EXPECT_EQ(preview->GetFloorReflection() != nullptr, mirror);
    preview->SetVisible(true);
    preview->Update(16);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_VERTEX_PROGRAM_ARB);
    gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    device.SetPassMode(RenderDevice::kPassNormal);
    preview->Draw();
    std::int32_t rect[4];
    preview->GetScreenRect(rect);
    width = rect[2] - rect[0];
    height = rect[1] - rect[3];
    EXPECT_TRUE(ReadFramebufferRgba(rect[0], rect[3], width, height, rgba));
    WriteRgbaPngFile((std::string(name) + ".png").c_str(), width, height, rgba.data());
    return rgba;
}

// The lift mirrors the car standing on it: in front of the car the dark steel takes the paint's red,
// which the lift without its mirror never shows.
TEST_F(GarageScreensTest, TheLiftsMirrorShowsTheCarsPaintUnderIt)
{
    int width = 0, height = 0;
    const std::vector<std::uint8_t> plain = DrawnPreview(*device, false, "lift_plain", width, height);
    const std::vector<std::uint8_t> mirrored = DrawnPreview(*device, true, "lift_mirrored", width, height);
    ASSERT_EQ(plain.size(), mirrored.size());
    ASSERT_EQ(plain.size(), std::size_t(width) * height * 4);
    // Pixels the mirror turned towards the paint's red: red gained on green and blue. The lift
    // without its mirror is its own grey, not white (the mirror's share of the colour is nothing
    // then).
    int reddened = 0, white = 0;
    for (std::size_t i = 0; i < plain.size(); i += 4) {
        const int before = plain[i] - (plain[i + 1] + plain[i + 2]) / 2;
        const int after = mirrored[i] - (mirrored[i + 1] + mirrored[i + 2]) / 2;
        reddened += after > before + 12;
        white += plain[i] > 230 && plain[i + 1] > 230 && plain[i + 2] > 230;
    }
    EXPECT_GT(reddened, width * height / 50) << "the lift shows no reflection of the car";
    EXPECT_LT(white, width * height / 50);
}

TEST_F(GarageScreensTest, TheCarRidesOnTheLiftAtItsTuningsHeight)
{
    auto preview = MakePreview();
    preview->SetGarageStage("garage.Garage01");
    ASSERT_TRUE(preview->ShowShownCar(0, kSampleCar)) << log.All();
    Car* car = preview->GetCar();
    preview->Update(16);
    const float stock = car->GetEntity()->GetPosition().z;
    // Longer springs lift the body by the measured clearance per unit of the factor.
    CarPhysicsParams& params = *car->GetParams();
    ASSERT_GT(params.clearanceScale, 0.0f);
    const float before = params.GetRideHeightOffset();
    params.springLenFactor += 0.5f;
    preview->Update(16);
    EXPECT_NEAR(car->GetEntity()->GetPosition().z - stock, params.GetRideHeightOffset() - before, 1e-4);
    EXPECT_NEAR(params.GetRideHeightOffset() - before, 0.5f * params.clearanceScale, 1e-5);
}

}  // namespace

