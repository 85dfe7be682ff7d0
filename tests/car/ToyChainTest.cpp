// The toy on a chain: its bodies and joints from the toy block, the leash that puts a toy left far
// behind back at the car, and a long run of a toy hung at its centre staying finite. The toy and
// chain nodes are small text exports written by the test into "Resource/Toy".

#include "RaceTestSupport.h"

#include "car/ToyChain.h"
#include "core/ResourceManager.h"
#include "render/Node.h"
#include "tools/coursegen/VrtWriter.h"
#include "world/PhysicsActor.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr const char* kToyFile = "Toy/duck.vrt";
constexpr const char* kCentredToyFile = "Toy/ball.vrt";
constexpr const char* kLinkFile = "Toy/link.vrt";

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class ToyChainTest : public RaceTest {
protected:
    static void SetUpTestSuite()
    {
        RaceTest::SetUpTestSuite();
        CreateResourceManager("Resource");
        std::filesystem::create_directories("Resource/Toy");
        // A toy hanging 5 cm above its centre, one without a hanging point, a chain link. The
        // swinging needs no meshes (and meshes would need a GL device): the exports hold none.
        VrtWriter duck;
        duck.AddLocator("loc_toy", Matrix4::Translation(Vector3{0.0f, 0.0f, 0.05f}));
        ASSERT_TRUE(duck.Save(std::string("Resource/") + kToyFile));
        VrtWriter ball;
        ball.AddLocator("loc_other", Matrix4::Identity());
        ASSERT_TRUE(ball.Save(std::string("Resource/") + kCentredToyFile));
        VrtWriter link;
        ASSERT_TRUE(link.Save(std::string("Resource/") + kLinkFile));
    }

    static void TearDownTestSuite()
    {
        DestroyResourceManager();
        RaceTest::TearDownTestSuite();
    }

    static ToySpec Spec(const char* toyFile, int chainCount, float chainLength)
    {
        ToySpec spec{};
        spec.valid = 1;
        spec.toyMesh.Set(toyFile);
        spec.toyMass = 0.05f;
        spec.toyInertia = Vector3{0.001f, 0.001f, 0.001f};
        spec.chainMesh.Set(kLinkFile);
        spec.chainMass = 0.01f;
        spec.chainLength = chainLength;
        spec.chainCount = chainCount;
        spec.chainSpringK = 50.0f;
        spec.chainSpringD = 1.0f;
        spec.chainDamp = 0.5f;
        spec.toyDamp = 0.5f;
        spec.toyAngDamp = 0.5f;
        spec.chainTwistK = 0.2f;
        return spec;
    }

    LogCapture log;
};

TEST_F(ToyChainTest, TheChainIsMadeFromTheToyBlock)
{
    Car& car = AddCar();
    ToyChain toy;
    ASSERT_TRUE(toy.Create(&car, Spec(kToyFile, 3, 0.01f)));
    // A link node at the anchor and one per link; a joint per link and one to the toy.
    EXPECT_EQ(toy.GetLinkNodeCount(), 4);
    EXPECT_EQ(toy.GetLinkCount(), 3);
    EXPECT_EQ(toy.GetJointCount(), 4);
    ASSERT_NE(toy.GetRope(), nullptr);
    ASSERT_NE(toy.GetRootNode(), nullptr);
    EXPECT_EQ(toy.GetRootNode()->GetChildCount(), 5);  // the toy and the link nodes
    EXPECT_NEAR(toy.GetHangOffset().z, 0.05f, 1e-6f);
    EXPECT_TRUE(log.Errors().empty()) << log.All();

    // Four links of 1 cm: a chain of 0.8 in the toy's scale, in five segments of 0.16.
    ASSERT_TRUE(toy.Create(&car, Spec(kToyFile, 4, 0.01f)));
    EXPECT_NEAR(toy.GetRope()->restLength, 0.8f, 1e-5f);
    EXPECT_NEAR(toy.GetRope()->maxLength, 0.8f, 1e-5f);
    EXPECT_EQ(toy.GetRope()->fixedA, 1);
    ASSERT_EQ(toy.GetJointCount(), 5);
    EXPECT_NEAR(toy.GetJoint(0)->restLength, 0.9f * 0.16f, 1e-5f);  // the first link hangs closer
    for (int j = 1; j < 5; ++j)
        EXPECT_NEAR(toy.GetJoint(j)->maxLength, 0.16f, 1e-5f) << j;
    EXPECT_EQ(toy.GetJoint(4)->bodyB, toy.GetToyBody());
    EXPECT_EQ(toy.GetJoint(4)->fixedB, 1);
}

TEST_F(ToyChainTest, BlocksWithoutLinksOrMassesAreRefused)
{
    Car& car = AddCar();
    struct Case {
        const char* what;
        ToySpec spec;
        bool logged;
    };
    ToySpec noLinks = Spec(kToyFile, 0, 0.01f);
    ToySpec noToyMass = Spec(kToyFile, 3, 0.01f);
    noToyMass.toyMass = 0.0f;
    ToySpec nanChainMass = Spec(kToyFile, 3, 0.01f);
    nanChainMass.chainMass = std::nanf("");
    const Case cases[] = {
        {"no links", noLinks, false},
        {"a toy of no mass", noToyMass, true},
        {"a chain of no number for its mass", nanChainMass, true},
    };
    for (const Case& c : cases) {
        LogCapture caseLog;
        ToyChain toy;
        EXPECT_FALSE(toy.Create(&car, c.spec)) << c.what;
        EXPECT_EQ(!caseLog.Errors().empty(), c.logged) << c.what << ": " << caseLog.All();
    }
}

TEST_F(ToyChainTest, AToyLeftFarBehindIsPutBackAtTheCar)
{
    Car& car = AddCar();
    ToyChain toy;
    ASSERT_TRUE(toy.Create(&car, Spec(kToyFile, 4, 0.01f)));
    for (int i = 0; i < 30; ++i)
        toy.Step(0.016f);
    const float chain = toy.GetRope()->restLength;
    EXPECT_LT((toy.GetToyPosition() - Vector3{}).Length(), 2.0f * chain);

    // The car jumps 10 m (a reset): the next step brings the toy back to it.
    const Vector3 jumped{0.0f, 10.0f, 0.0f};
    car.GetEntity()->GetActor()->SetPosition(jumped);
    toy.Step(0.016f);
    EXPECT_LT((toy.GetToyPosition() - jumped).Length(), 2.0f * chain);
}

TEST_F(ToyChainTest, AToyHungAtItsCentreStaysFiniteOverALongRun)
{
    Car& car = AddCar();
    ToyChain toy;
    ASSERT_TRUE(toy.Create(&car, Spec(kCentredToyFile, 3, 0.01f)));
    EXPECT_TRUE(log.Has("can't find loc_toy from Toy/ball.vrt")) << log.All();
    EXPECT_EQ(toy.GetHangOffset().Length(), 0.0f);
    const Vector3& inertia = toy.GetToyBody()->inertia;
    EXPECT_EQ(inertia.x, 1.0f);
    EXPECT_EQ(inertia.y, 1.0f);
    EXPECT_EQ(inertia.z, 1.0f);

    // The car swerves about while the toy swings: 10,000 frames.
    PhysicsActor* actor = car.GetEntity()->GetActor();
    for (int i = 0; i < 10000; ++i) {
        const float t = float(i) * 0.016f;
        actor->SetPosition(Vector3{3.0f * std::sin(t * 2.0f), 20.0f * t, 0.0f});
        actor->SetOrientation(Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, 0.5f * std::sin(t)));
        actor->SetLinearVelocity(Vector3{6.0f * std::cos(t * 2.0f), 20.0f, 0.0f});
        toy.Step(0.016f);
        ASSERT_TRUE(IsFinite(toy.GetToyPosition())) << i;
    }
    const Quaternion& q = toy.GetToyOrientation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    EXPECT_TRUE(std::isfinite(toy.GetTwistAngle()));
    for (int i = 0; i < toy.GetLinkCount(); ++i)
        EXPECT_TRUE(IsFinite(toy.GetLink(i)->position)) << i;
}

// A body turning at 0.5 rad/s turns half a radian in a second of 5 ms steps (the turn of a step
// is the angular velocity times dt), and a constant torque's turn follows alpha t^2 / 2.
TEST(ToyBodyTest, ItTurnsAsFastAsItsAngularVelocitySays)
{
    const struct {
        Vector3 spin;
        Vector3 torque;
        float angle;  // about z after 1 s
    } cases[] = {{Vector3{0.0f, 0.0f, 0.5f}, Vector3{}, 0.5f}, {Vector3{}, Vector3{0.0f, 0.0f, 0.8f}, 0.4f}};
    for (const auto& c : cases) {
        Body body;
        ASSERT_TRUE(body.SetMass(1.0f, Vector3{1.0f, 1.0f, 1.0f}));
        body.angularVelocity = c.spin;
        for (int step = 0; step < 200; ++step) {
            body.force = Vector3{};
            body.torque = c.torque;
            body.Integrate(0.005f);
        }
        const Vector3 x = body.orientation.RotateVector(Vector3{1.0f, 0.0f, 0.0f});
        EXPECT_NEAR(std::atan2(x.y, x.x), c.angle, 0.01f);
    }
}

}  // namespace
