// The staff figures on the preview's stage, from the run directory's resources on the shared GL
// test device: the hired staff at the garage's places of their kind and the agency's one figure.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/Staff.h"
#include "game/session/GameSession.h"
#include "render/AnimationRegistry.h"
#include "render/Locator.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "screens/PreviewWidget.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PreviewStaffTest : public render_test::GlTest {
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
    }
    static void TearDownTestSuite()
    {
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        ReleasePhysicsSdk();
        GlTest::TearDownTestSuite();
    }
    LogCapture log;
};

std::unique_ptr<PreviewWidget> MakePreview()
{
    DataNode definition("definition");
    EXPECT_TRUE(definition.ParseText("preview\n    id preview\n    bounds ( x 0, y 0, width 256, height 192 )\n"));
    auto widget = std::make_unique<PreviewWidget>();
    widget->Eval(definition.FirstChild());
    return widget;
}

// The hired staff stand at the garage stage's places of their kind, each row in the order hired;
// the agency shows the one figure looked at on "Staff01"; a new call replaces the figures.
TEST_F(PreviewStaffTest, TheHiredStaffStandAtTheirPlacesAndTheAgencyShowsOne)
{
    CreateAnimationRegistry();
    CreateGameSession(nullptr, 0);
    StaffItem driver;
    driver.staffType = 1;
    driver.staffId = 1;
    driver.itemId = 7;
    driver.isInstalled = 1;
    StaffItem queen;
    queen.staffType = 0;
    queen.staffId = 1;
    queen.itemId = 8;
    StaffItem secondDriver = driver;
    secondDriver.staffId = 2;
    secondDriver.itemId = 9;
    secondDriver.isInstalled = 0;
    DriverInfo info;
    info.driverId = 7;
    info.level = 1;
    GetGameSession()->SetStaffAndDrivers({driver, queen, secondDriver}, {info});
    {
        auto preview = MakePreview();
        preview->SetGarageStage("garage.Garage01");
        preview->ShowStaff("garage");
        const std::vector<Staff*>& figures = preview->GetStaffFigures();
        ASSERT_EQ(figures.size(), 3u) << log.All();
        const char* const places[3] = {"driver01", "racing_girl01", "driver02"};
        for (std::size_t i = 0; i < figures.size(); ++i) {
            SCOPED_TRACE(places[i]);
            const Locator* place = preview->GetStageNode()->FindLocator(places[i]);
            ASSERT_NE(place, nullptr);
            const Vector3 at = figures[i]->GetLocalTransform().GetTranslation();
            const Vector3 expected = place->transform.GetTranslation();
            EXPECT_NEAR(at.x, expected.x, 1e-4f);
            EXPECT_NEAR(at.y, expected.y, 1e-4f);
            EXPECT_NEAR(at.z, expected.z, 1e-4f);
            EXPECT_NE(figures[i]->GetEntity(), nullptr);
            EXPECT_FALSE(figures[i]->GetCurrentPath().empty());
        }
        preview->ShowStaffMember(1, 2, "shop");
        ASSERT_EQ(preview->GetStaffFigures().size(), 1u) << log.All();
        const Vector3 at = preview->GetStaffFigures()[0]->GetLocalTransform().GetTranslation();
        const Vector3 expected = preview->GetStageNode()->FindLocator("Staff01")->transform.GetTranslation();
        EXPECT_NEAR(at.x, expected.x, 1e-4f);
        EXPECT_NEAR(at.y, expected.y, 1e-4f);
        EXPECT_EQ(preview->GetStaffFigures()[0]->GetCurrentPath(), "Stage/Staff/idle.vra");
    }
    // Nothing of the figures went wrong (other suites' fonts are not this test's).
    EXPECT_FALSE(log.Contains("staff")) << log.All();
    EXPECT_FALSE(log.Contains("animation")) << log.All();
    DestroyGameSession();
    DestroyAnimationRegistry();
}

}  // namespace
