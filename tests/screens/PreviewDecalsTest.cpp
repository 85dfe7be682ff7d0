// Decal locations on the garage preview, on Mesa over the run directory's resources: which
// location a pointer picks (the nearer of two overlapping, never one facing away, nothing on or
// past a box's edge), the sample car's locations shown on the part shop's stage with their
// decals, a left click on one sending "clickDecal" (a right click never), the highlight under a
// still pointer, and the part shop placing the chosen decal where the player clicks.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/StandardMaterial.h"
#include "render/VertexFormat.h"
#include "screens/DecalPick.h"
#include "screens/GarageHost.h"
#include "screens/PreviewWidget.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/shop/NewPartShopWindow.h"
#include "screens/shop/NumberDecalWidget.h"
#include "screens/shop/ShopPreviews.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;
constexpr int kBodyLeft = 0;
constexpr int kBodyRight = 1;
constexpr int kHeadlightLeft = 15;
constexpr const char* kBlink = "Car/Decal/_Ablink.tex";

// --- Picking alone ---------------------------------------------------------------------------------

// A quad of the given corners (counter-clockwise seen from +z when front is true). Init needs GL
// for its buffers: the picking tests run on the test device too.
RefPtr<Mesh> Quad(float x0, float y0, float x1, float y1, float z, bool front)
{
    float corners[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    static const std::uint16_t ccw[6] = {0, 1, 2, 0, 2, 3};
    static const std::uint16_t cw[6] = {0, 2, 1, 0, 3, 2};
    MeshGeometryDesc desc;
    desc.format.stride = sizeof corners[0];
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.vertexCount = 4;
    desc.indexCount = 6;
    desc.vertexData = reinterpret_cast<std::uint8_t*>(corners);
    desc.indexData = front ? ccw : cw;
    desc.box = BoundingBox{Vector3{x0, y0, z}, Vector3{x1, y1, z}};
    auto mesh = RefPtr<Mesh>::Adopt(new Mesh);
    EXPECT_TRUE(mesh->Init(desc));
    return mesh;
}

class DecalPickTest : public render_test::GlTest {};

TEST_F(DecalPickTest, TheNearestFrontFacingBoxUnderThePointerWins)
{
    // Orthographic: x and y across -1..1 onto a 200 x 100 widget, depth z as it is.
    const Matrix4 identity = Matrix4::Identity();
    RefPtr<Mesh> far = Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.6f, true);      // widget 50..150 x 25..75
    RefPtr<Mesh> near = Quad(0.0f, -0.5f, 0.8f, 0.5f, 0.2f, true);      // widget 100..180 x 25..75
    RefPtr<Mesh> away = Quad(-0.9f, -0.9f, 0.9f, 0.9f, -0.5f, false);   // nearest of all, faces away
    DecalPickTarget targets[kDecalSlotCount];
    targets[7] = {far.Get(), identity};
    targets[40] = {near.Get(), identity};
    targets[143] = {away.Get(), identity};
    const struct {
        float x, y;
        int slot;
    } cases[] = {
        {75.0f, 50.0f, 7},     // the far one alone
        {120.0f, 50.0f, 40},   // both: the nearer
        {170.0f, 60.0f, 40},
        {50.0f, 50.0f, -1},    // on the far one's left edge: not strictly inside; the back face never
        {100.0f, 25.0f, -1},   // on both bottom edges
        {190.0f, 50.0f, -1},   // past both
        {15.0f, 10.0f, -1},    // only the one facing away
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickDecalSlot(targets, identity, 200.0f, 100.0f, c.x, c.y), c.slot) << c.x << "," << c.y;

    // A model matrix moves the box; without a mesh a slot is nobody's.
    targets[7].model = Matrix4::Translation(Vector3{-0.5f, 0.0f, 0.0f});
    EXPECT_EQ(PickDecalSlot(targets, identity, 200.0f, 100.0f, 30.0f, 50.0f), 7);
    DecalPickTarget none[kDecalSlotCount];
    EXPECT_EQ(PickDecalSlot(none, identity, 200.0f, 100.0f, 100.0f, 50.0f), -1);
}

// --- The preview on the part shop's stage ----------------------------------------------------------

// Records the actions its children send.
class ActionRecorder : public WindowWidget {
public:
    bool HandleAction(Widget*, DataNode* action) override
    {
        std::string text = action ? action->Name() : "";
        for (const DataNode* arg = action ? action->FirstChild() : nullptr; arg; arg = arg->Next())
            text += std::string(" ") + arg->Name();
        actions.push_back(text);
        return true;
    }
    std::vector<std::string> actions;
};

class NullHost : public GarageHost {
public:
    void OpenInputWindow(const char16_t*, int, const char*, const char*) override {}
    void StartWhisper(const char16_t*) override {}
    void ShowMessage(const char16_t* text, int) override { messages.push_back(text ? text : u""); }
    void ShowWaitResponse(int) override {}
    void HideWaitResponse() override {}
    void OpenConfirmWindow(const char16_t*, const char*, const char*, const Price*) override {}
    void UpdateMoneyDisplay() override {}
    void UpdateCurrentCarLabel() override {}
    void UnloadGarageCar() override {}
    std::vector<std::u16string> messages;
};

std::unique_ptr<DataNode> Parse(const char* text)
{
    auto root = std::make_unique<DataNode>("__none__");
    EXPECT_TRUE(root->ParseBuffer(text, std::strlen(text)));
    return root;
}

class PreviewDecalsTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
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
        ReleasePhysicsSdk();
        GlTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        GlTest::SetUp();
        device->ClearCaches();
    }
    void TearDown() override
    {
        device->ClearCaches();
        GlTest::TearDown();
    }

    static std::unique_ptr<PreviewWidget> MakePreview()
    {
        auto definition = Parse("preview\n    id preview\n    bounds ( x 0, y 0, width 256, height 192 )\n");
        auto widget = std::make_unique<PreviewWidget>();
        widget->Eval(definition->FirstChild());
        widget->SetPartShopStage();
        return widget;
    }

    // Where the middle of a location's mesh lands on the widget (from its bottom-left corner):
    // the mesh's own box through the car's place on the lift and the preview's camera.
    static Vector2 LocationOnWidget(PreviewWidget& preview, int slot)
    {
        Node* node = preview.GetDecalNode(slot);
        EXPECT_NE(node, nullptr) << slot;
        if (!node)
            return Vector2{-1.0f, -1.0f};
        const Vector3 centre = node->GetDrawableMesh(0)->GetBox().Center();
        Camera* camera = preview.GetCamera();
        Vector3 centreOnStage;
        Matrix4 lift = preview.GetLiftNode() ? preview.GetLiftNode()->GetLocalTransform() : Matrix4::Identity();
        centreOnStage = (lift * preview.GetCarPlacement()).TransformPoint(centre);
        const Vector4 clip = (camera->GetProjection() * camera->GetViewMatrix()) *
                             Vector4{centreOnStage.x, centreOnStage.y, centreOnStage.z, 1.0f};
        return Vector2{preview.GetWidth() * (clip.x / clip.w + 1.0f) * 0.5f,
                       preview.GetHeight() * (clip.y / clip.w + 1.0f) * 0.5f};
    }

    static InputEvent Mouse(int type, int button, const Vector2& at)
    {
        InputEvent event;
        event.type = type;
        event.button = button;
        event.x = at.x;
        event.y = at.y;
        return event;
    }

    static std::string DiffuseOf(Node* node)
    {
        auto* material = node ? dynamic_cast<StandardMaterial*>(node->GetMesh(0)->GetMaterial()) : nullptr;
        if (!material || material->GetDiffuseStage() < 0)
            return "";
        return material->GetStage(material->GetDiffuseStage())->mapName;
    }

    LogCapture log;
};

TEST_F(PreviewDecalsTest, TheCarsLocationsShowTheirDecalsAndAClickSendsTheNearestFacingOne)
{
    auto preview = MakePreview();
    ActionRecorder recorder;
    preview->SetParent(&recorder);
    const int stripe = IdCatalog::IdOf("decal", "stripe");
    std::int32_t parts[kPartTypeCount] = {};
    std::uint32_t decals[kDecalSlotCount][2] = {};
    decals[kBodyRight][0] = static_cast<std::uint32_t>(stripe);
    preview->ShowCarWithDecalSlots(kSampleCar, parts, decals, kBlink);
    ASSERT_NE(preview->GetCar(), nullptr) << log.All();
    EXPECT_TRUE(preview->IsDecalPicking());
    EXPECT_TRUE(preview->HasDecalNodes());

    // Every location of the sample car (the body's two sides, the default headlight's one), the
    // placed stripe on the right side, the blinking picture on the others.
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        const bool placed = slot == kBodyLeft || slot == kBodyRight || slot == kHeadlightLeft;
        EXPECT_EQ(preview->GetDecalNode(slot) != nullptr, placed) << slot;
    }
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyRight)), "Car/Decal/stripe.tex");
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyLeft)), kBlink);
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kHeadlightLeft)), kBlink);

    // The stage's camera looks at the car's right side: the right location is picked; the left
    // one, whose box the pointer may cover from behind, faces away and never is.
    const Vector2 right = LocationOnWidget(*preview, kBodyRight);
    const Vector2 left = LocationOnWidget(*preview, kBodyLeft);
    EXPECT_EQ(preview->PickDecal(right.x, right.y), kBodyRight);
    EXPECT_NE(preview->PickDecal(left.x, left.y), kBodyLeft);

    preview->HandleMouse(Mouse(InputEvent::kButtonDown, InputEvent::kRight, right));
    preview->HandleMouse(Mouse(InputEvent::kButtonUp, InputEvent::kRight, right));
    preview->HandleMouse(Mouse(InputEvent::kButtonDown, InputEvent::kMiddle, right));
    preview->HandleMouse(Mouse(InputEvent::kButtonUp, InputEvent::kMiddle, right));
    EXPECT_TRUE(recorder.actions.empty()) << "only the left button picks";
    preview->HandleMouse(Mouse(InputEvent::kButtonDown, InputEvent::kLeft, Vector2{2.0f, 2.0f}));
    preview->HandleMouse(Mouse(InputEvent::kButtonUp, InputEvent::kLeft, Vector2{2.0f, 2.0f}));
    EXPECT_TRUE(recorder.actions.empty()) << "no location in the corner";
    preview->HandleMouse(Mouse(InputEvent::kButtonDown, InputEvent::kLeft, right));
    preview->HandleMouse(Mouse(InputEvent::kButtonUp, InputEvent::kLeft, right));
    ASSERT_EQ(recorder.actions.size(), 1u);
    EXPECT_EQ(recorder.actions[0], "clickDecal 1");

    // Without an empty-location picture the car wears its decals and nothing is picked.
    preview->ShowCarWithDecalSlots(kSampleCar, parts, decals, nullptr);
    EXPECT_FALSE(preview->IsDecalPicking());
    EXPECT_FALSE(preview->HasDecalNodes());
    preview->HandleMouse(Mouse(InputEvent::kButtonDown, InputEvent::kLeft, right));
    EXPECT_EQ(recorder.actions.size(), 1u);
    preview->SetParent(nullptr);
}

TEST_F(PreviewDecalsTest, TheLocationUnderAStillPointerShowsTheHighlightAndGetsItsOwnBack)
{
    auto preview = MakePreview();
    const int stripe = IdCatalog::IdOf("decal", "stripe");
    std::int32_t parts[kPartTypeCount] = {};
    std::uint32_t decals[kDecalSlotCount][2] = {};
    decals[kBodyRight][0] = static_cast<std::uint32_t>(stripe);
    preview->ShowCarWithDecalSlots(kSampleCar, parts, decals, kBlink);
    const Vector2 right = LocationOnWidget(*preview, kBodyRight);

    // No highlight picture: hovering changes nothing.
    preview->HandleMouse(Mouse(InputEvent::kMove, InputEvent::kNoButton, right));
    EXPECT_EQ(preview->GetHoveredDecal(), -1);

    preview->SetDecalHighlightTexture("Car/Decal/numberPlate.tex");
    preview->HandleMouse(Mouse(InputEvent::kMove, InputEvent::kNoButton, right));
    EXPECT_EQ(preview->GetHoveredDecal(), kBodyRight);
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyRight)), "Car/Decal/numberPlate.tex");
    // Away again: the stripe is back.
    preview->HandleMouse(Mouse(InputEvent::kMove, InputEvent::kNoButton, Vector2{2.0f, 2.0f}));
    EXPECT_EQ(preview->GetHoveredDecal(), -1);
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyRight)), "Car/Decal/stripe.tex");
    // While a button is held nothing lights up.
    preview->HandleMouse(Mouse(InputEvent::kButtonDown, InputEvent::kRight, Vector2{2.0f, 2.0f}));
    preview->HandleMouse(Mouse(InputEvent::kMove, InputEvent::kNoButton, right));
    EXPECT_EQ(preview->GetHoveredDecal(), -1);

    // Showing the car plainly turns picking off and lets the locations go.
    ASSERT_TRUE(preview->ShowShownCar(0, kSampleCar));
    EXPECT_FALSE(preview->IsDecalPicking());
    EXPECT_FALSE(preview->HasDecalNodes());
}

TEST_F(PreviewDecalsTest, ACarWithoutDataForItsLocationsIsSaidAndShownWithout)
{
    auto preview = MakePreview();
    std::int32_t parts[kPartTypeCount] = {};
    std::uint32_t decals[kDecalSlotCount][2] = {};
    decals[kBodyLeft][0] = 999;   // no such decal
    preview->ShowCarWithDecalSlots(kSampleCar, parts, decals, kBlink);
    EXPECT_TRUE(log.Has("Cannot find decal data[id=999]")) << log.All();
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyLeft)), kBlink);

    // An empty picture name: the car alone, no locations.
    preview->ShowCarWithDecalSlots(kSampleCar, parts, decals, "");
    EXPECT_NE(preview->GetCar(), nullptr);
    EXPECT_FALSE(preview->HasDecalNodes());
}

// --- The part shop places decals where the player clicks -------------------------------------------

class PartShopDecalsTest : public PreviewDecalsTest {
protected:
    void SetUp() override
    {
        PreviewDecalsTest::SetUp();
        InitFonts();
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "newPartShopWindow", &CreateInstance<Widget, NewPartShopWindow>);
        ClassFactory::Register(map, "newPartListWindow", &CreateInstance<Widget, NewPartListWindow>);
        ClassFactory::Register(map, "newPaintListWindow", &CreateInstance<Widget, NewPaintListWindow>);
        ClassFactory::Register(map, "newWheelListWindow", &CreateInstance<Widget, NewWheelListWindow>);
        ClassFactory::Register(map, "newDecalListWindow", &CreateInstance<Widget, NewDecalListWindow>);
        ClassFactory::Register(map, "makerList", &CreateInstance<Widget, MakerListWidget>);
        ClassFactory::Register(map, "numberDecal", &CreateInstance<Widget, NumberDecalWidget>);
        ClassFactory::Register(map, "roomMirrorPreview", &CreateInstance<Widget, RoomMirrorWidget>);
        ClassFactory::Register(map, "dashboardPreview", &CreateInstance<Widget, DashboardWidget>);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = screens_test::ReadText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        GameSession* session = GetGameSession();
        session->Offline().Start();
        PlayerInfo info;
        info.money = 100000;
        session->Garage().SetPlayerInfo(info);
        session->AddOwnedCar(OwnedCar{kSampleCar, 50, 0, 0}, true);
        session->SelectCar(50, 0);
        session->Garage().SetItemList({});
        DataNode* definition = hooks.GetById("newPartShopWindow", "newPartShopWin");
        ASSERT_NE(definition, nullptr);
        shop = new NewPartShopWindow();
        ASSERT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(definition, shop)) << log.All();
        shop->SetHost(&host);
        auto definitionOfPreview = Parse("preview\n    id preview\n    bounds ( x 0, y 0, width 256, height 192 )\n");
        preview = new PreviewWidget();
        preview->Eval(definitionOfPreview->FirstChild());
        shop->SetPreview(preview);
        shop->Show();
    }
    void TearDown() override
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
        ShutdownFonts();
        PreviewDecalsTest::TearDown();
    }
    void Act(const char* text)
    {
        auto root = Parse(text);
        shop->HandleAction(shop, root->FirstChild());
    }
    // A left click on the preview at a point of the widget.
    void Click(const Vector2& at)
    {
        const Rect& bounds = preview->GetBounds();
        const Vector2 inParent{at.x + bounds.min.x, at.y + bounds.min.y};
        preview->HandleMouse(Mouse(InputEvent::kButtonDown, InputEvent::kLeft, inParent));
        preview->HandleMouse(Mouse(InputEvent::kButtonUp, InputEvent::kLeft, inParent));
    }

    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
    NewPartShopWindow* shop = nullptr;
    PreviewWidget* preview = nullptr;   // the shop's child
    NullHost host;
};

TEST_F(PartShopDecalsTest, AClickOnTheCarPlacesTheChosenDecalThereAndAgainTakesItOff)
{
    shop->ShowCategory(4);
    ASSERT_EQ(shop->GetPartType(), 37);
    ASSERT_TRUE(preview->IsDecalPicking()) << log.All();
    ASSERT_TRUE(preview->HasDecalNodes());
    const Vector2 right = LocationOnWidget(*preview, kBodyRight);

    // Nothing chosen yet: the click places nothing.
    Click(right);
    EXPECT_EQ(shop->GetDecalAt(kBodyRight), 0);
    EXPECT_TRUE(log.Has("First, select decal!"));

    const int stripe = IdCatalog::IdOf("decal", "stripe");
    Act(("selectDecal " + std::to_string(stripe)).c_str());
    Click(right);
    EXPECT_EQ(shop->GetDecalAt(kBodyRight), stripe);
    // The car on the preview wears it there, the other locations still blink.
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyRight)), "Car/Decal/stripe.tex");
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyLeft)), kBlink);
    EXPECT_TRUE(preview->IsDecalPicking());

    // The same decal clicked again there comes off.
    Click(LocationOnWidget(*preview, kBodyRight));
    EXPECT_EQ(shop->GetDecalAt(kBodyRight), 0);
    EXPECT_EQ(DiffuseOf(preview->GetDecalNode(kBodyRight)), kBlink);
}

}  // namespace
