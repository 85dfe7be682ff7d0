// The race room's stage on Mesa: the seated players' cars stand on the stage's grid places, and
// a room refresh loads a car only for a seat whose car setup changed (a ready toggle loads
// none). The stage and cars are the game's own, from the run directory's resources.

#include "car/Car.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/session/GameSession.h"
#include "render/Locator.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "screens/NewChannelWindow.h"
#include "screens/PreviewWidget.h"
#include "screens/RoomStage.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSampleCar = 101;
constexpr int kOtherCar = 102;

class RoomStageTest : public render_test::GlTest {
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
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->Garage().SetPlayerName(u"Ann");
        DataNode definition("__none__");
        ASSERT_TRUE(definition.ParseText("preview\n    id preview\n    bounds ( x 0, y 0, width 256, height 192 )\n"));
        preview = std::make_unique<PreviewWidget>();
        preview->Eval(definition.FirstChild());
    }
    void TearDown() override
    {
        window.reset();
        preview.reset();
        DestroyGameSession();
        GlTest::TearDown();
    }
    // The stage place of a seat.
    Vector3 GridPlace(int seat) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "Grid%02d", seat + 1);
        const Locator* locator = preview->GetStageNode()->FindLocator(name);
        EXPECT_NE(locator, nullptr) << name;
        return locator ? locator->transform.GetTranslation() : Vector3{};
    }
    // The room's stage shown and the player in a room of twelve seats.
    void JoinRoomOfTwelve()
    {
        preview->SetChannelStage("garage.Channel");
        ChannelInfo info;
        info.roomId = 5;
        info.gameMode = 1;
        info.playerLimit = 12;
        Wire().JoinResult(1, info, 0, 0, 0);
    }
    // The room window over the stage, filled from the session's seats.
    void OpenRoomWindow()
    {
        window = std::make_unique<NewChannelWindow>();
        window->SetPreview(preview.get());
        window->Refresh();
    }
    static RoomSlot Player(const char16_t* name, int carId, bool ready)
    {
        RoomSlot slot;
        slot.state = kSlotTaken;
        std::u16string text(name);
        std::copy(text.begin(), text.end(), slot.name);
        slot.carId = static_cast<std::uint32_t>(carId);
        slot.ready = ready ? 1 : 0;
        return slot;
    }

    LogCapture log;
    GameSession* session = nullptr;
    // What the channel server tells the session.
    ChannelFeed Wire() const { return ChannelFeed(*session); }
    std::unique_ptr<PreviewWidget> preview;
    std::unique_ptr<NewChannelWindow> window;
};

TEST_F(RoomStageTest, ASeatsCarStandsOnItsGridPlaceOnlyOnTheRoomsStage)
{
    const std::uint32_t parts[kPartTypeCount] = {};
    const std::uint32_t decals[2 * kDecalSlotCount] = {};
    // Not the room's stage: refused, said once.
    preview->SetGarageStage("garage.Garage01");
    EXPECT_FALSE(ShowSeatCar(*preview, 0, kSampleCar, parts, kPartTypeCount, decals, kDecalSlotCount));
    EXPECT_TRUE(log.Has("There isn't a stage or A type of stage isn't channel")) << log.All();
    EXPECT_EQ(preview->GetSlotCar(0), nullptr);

    preview->SetChannelStage("garage.Channel");
    ASSERT_NE(preview->GetStageNode(), nullptr);
    for (int seat : {0, 11}) {
        SCOPED_TRACE(seat);
        ASSERT_TRUE(ShowSeatCar(*preview, seat, kSampleCar, parts, kPartTypeCount, decals, kDecalSlotCount)) << log.All();
        // On the place, within half a metre (the car's own origin is not its grid point).
        Vector3 at;
        ASSERT_TRUE(preview->GetSlotCarPosition(seat, at));
        const Vector3 place = GridPlace(seat);
        EXPECT_NEAR(at.x, place.x, 0.5f);
        EXPECT_NEAR(at.y, place.y, 0.5f);
    }
    EXPECT_EQ(preview->GetSlotCarLoads(), 2);
    // Another stage takes the room's cars with it.
    preview->SetGarageStage("garage.Garage01");
    EXPECT_EQ(preview->GetSlotCar(0), nullptr);
    EXPECT_EQ(preview->GetSlotCar(11), nullptr);
}

TEST_F(RoomStageTest, ARefreshLoadsOnlyTheCarsWhoseSetupChanged)
{
    JoinRoomOfTwelve();
    for (int seat = 0; seat < 12; ++seat)
        Wire().UserJoined(seat == 0 ? 1 : 0, seat, Player(u"P", kSampleCar, seat == 0));
    OpenRoomWindow();
    EXPECT_EQ(preview->GetSlotCarLoads(), 12) << "the first fill: one car a seat";
    for (int seat = 0; seat < 12; ++seat)
        EXPECT_NE(preview->GetSlotCar(seat), nullptr) << seat;

    // A ready toggle: no car loads.
    Wire().SeatReady(3, 1);
    window->Refresh();
    EXPECT_EQ(preview->GetSlotCarLoads(), 12);

    // One seat's car changes: that seat alone gets a new car.
    CarSetup setup;
    setup.carId = kOtherCar;
    Wire().SeatCar(5, setup);
    window->Refresh();
    EXPECT_EQ(preview->GetSlotCarLoads(), 13);

    // A player leaves: the car goes from the stage.
    Wire().SeatState(7, static_cast<int>(kSlotOpen));
    window->Refresh();
    EXPECT_EQ(preview->GetSlotCar(7), nullptr);
    EXPECT_EQ(preview->GetSlotCarLoads(), 13);
    // The stage is given once.
    window->SetPreview(preview.get());
    EXPECT_TRUE(log.Has("SetPreview is called twice.")) << log.All();
}

// Pointing at a seat on the room's card: a car whose player is ready (or owns the room) turns to
// the grey highlight and back; a car not ready stays a silhouette either way.
TEST_F(RoomStageTest, PointingAtASeatHighlightsAReadyCarInGrey)
{
    JoinRoomOfTwelve();
    Wire().UserJoined(1, 0, Player(u"Ann", kSampleCar, true));
    Wire().UserJoined(0, 1, Player(u"Bob", kSampleCar, true));
    Wire().UserJoined(0, 2, Player(u"Cid", kSampleCar, false));
    OpenRoomWindow();
    const auto act = [&](const char* name, int seat) {
        DataNode action("__none__");
        ASSERT_TRUE(action.ParseText((std::string(name) + "\n    " + std::to_string(seat) + "\n").c_str()));
        window->HandleAction(nullptr, action.FirstChild());
    };
    const struct {
        const char* action;
        int seat;
        int look;
    } cases[] = {
        {"highlightPlayer", 0, kLookGrey},   {"unHighlightPlayer", 0, kLookNormal},
        {"highlightPlayer", 1, kLookGrey},   {"unHighlightPlayer", 1, kLookNormal},
        {"highlightPlayer", 2, kLookTinted}, {"unHighlightPlayer", 2, kLookTinted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.seat));
        Car* car = preview->GetSlotCar(c.seat);
        ASSERT_NE(car, nullptr);
        act(c.action, c.seat);
        EXPECT_EQ(car->GetLook(), c.look);
        // The grey look is the tinted copy shown in place of the car's own nodes.
        if (c.look == kLookGrey) {
            ASSERT_NE(car->GetTintCopy(), nullptr);
            EXPECT_TRUE(car->GetTintCopy()->IsVisible());
            EXPECT_FALSE(car->GetRootNode()->IsVisible());
        }
    }
}

// The room's stage as its camera shows it, from above the back of the grid and higher than the
// garage's walls: the lamp hanging there shows its housing's top, not a glowing face, which read
// as a bright bar across the stage. Read from the stage's mesh export: every face of the lamp's
// glowing material looks down.
TEST(RoomStageMesh, TheLampGlowsOnlyDownwards)
{
    std::ifstream in(GameSourcePath("/Asset/Stage/Garage/garage.vrt"));
    ASSERT_TRUE(in) << "no garage stage";
    std::vector<std::string> raw;   // as written
    std::vector<std::string> lines; // without their comments
    for (std::string line; std::getline(in, line);) {
        raw.push_back(line);
        lines.push_back(line.substr(0, line.find(';')));
    }
    const auto number = [&](std::size_t at) { return std::stoi(lines.at(at)); };
    // The materials: a count, then per material a count of names (1) and the name.
    std::size_t at = 2;
    const int materialCount = number(at++);
    int lamp = -1;
    for (int m = 0; m < materialCount; ++m, at += 2) {
        if (lines.at(at + 1) == "material.stage.lamp")
            lamp = m;
    }
    ASSERT_GE(lamp, 0) << "no lamp material";
    // The meshes follow the locators, after the line that counts them.
    std::size_t meshes = 0;
    while (meshes < raw.size() && raw[meshes].find("; meshes") == std::string::npos)
        ++meshes;
    ASSERT_LT(meshes, raw.size());
    at = meshes;
    const int meshCount = number(at++);
    int lampFaces = 0;
    for (int mesh = 0; mesh < meshCount; ++mesh) {
        const int material = number(at++);
        const int vertices = number(at++);
        const std::size_t normals = at + std::size_t(vertices);
        at = normals + std::size_t(vertices);
        const int textureSets = number(at++);
        at += std::size_t(textureSets * (vertices + 1));
        const int triangles = number(at++);
        at += std::size_t(triangles);
        if (material != lamp)
            continue;
        for (int v = 0; v < vertices; ++v) {
            std::istringstream normal(lines.at(normals + std::size_t(v)));
            float x = 0.0f, y = 0.0f, z = 0.0f;
            normal >> x >> y >> z;
            EXPECT_LT(z, -0.5f) << "a face of the lamp's glow looks " << x << " " << y << " " << z;
            ++lampFaces;
        }
    }
    EXPECT_GT(lampFaces, 0) << "the lamp does not glow at all";
}

}  // namespace
