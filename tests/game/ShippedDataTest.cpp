// The game's own rules data: everything loads and prices without an error line, a new player
// starts with driver1's skills, and the three shipped cars (the sample and its turbo and grip
// variants) have three different grades, so the AI car limits 2 and 3 have something to choose.

#include "game/AiOpponents.h"
#include "game/AiSeating.h"
#include "game/CarStatCache.h"
#include "game/CarStats.h"
#include "game/DataDigests.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "game/ProfileTables.h"
#include "game/RaceRewards.h"
#include "tests/support/TestPaths.h"

#include "RulesTestSupport.h"
#include "core/ConfigValue.h"
#include "game/session/GameSession.h"
#include "platform/Gl.h"
#include "render/MaterialCache.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

class ShippedDataTest : public RulesDataTest {
protected:
    ShippedDataTest() : RulesDataTest(GameSourcePath("/Asset")) { EXPECT_TRUE(LoadStringTable("Data/string/english.g")); }
    ~ShippedDataTest() override
    {
        GetRewardTables() = RewardTables();
        ClearAiPlayers();
        std::filesystem::remove_all("save");
    }
};

TEST_F(ShippedDataTest, TheRulesDataLoadsWithoutAnErrorLine)
{
    EXPECT_TRUE(LoadRewardTables());
    EXPECT_TRUE(LoadTeamPointTable());
    const RewardTables& t = GetRewardTables();
    EXPECT_EQ(t.courseBonus.size(), 4u);   // by course: harbourLoop, pineValley, nightCity, jumpField
    EXPECT_EQ(t.teamPoint.size(), 12u);
    ASSERT_EQ(t.jackpot.size(), 3u);   // money, a part and a car
    EXPECT_EQ(t.jackpot[1].rewards[0].kind, 4);
    EXPECT_EQ(t.jackpot[2].rewards[0].kind, 3);
    EXPECT_EQ(GetRefundRatio("car"), 40.0);
    EXPECT_EQ(GetRefundRatio("part"), 30.0);

    ASSERT_TRUE(LoadAiPlayers());
    EXPECT_EQ(GetAiPlayerCount(), 11);
    EXPECT_EQ(std::u16string(FindAiPlayer(1)->name), u"Kai");

    for (int car : {101, 102, 103, 104, 105}) {
        std::uint8_t digest[kDataDigestSize];
        EXPECT_TRUE(MakeCarDataDigest(car, digest)) << car;
        for (int type = 0; type < kNoPartType; ++type) {
            std::vector<int> parts;
            GetAvailableParts(car, type, parts);
            for (int part : parts) {
                Price price;
                GetPartPrice(car, type, part, price);
                GetPartRefund(car, type, part, 100);
            }
        }
        EXPECT_GT(GetCarRefund(car, 100), 0);
    }
    std::uint8_t digest[kDataDigestSize];
    EXPECT_TRUE(MakeStaffDataDigest(digest));
    Price price;
    GetPartPrice(101, 9, 1, price);   // the muffler at 8% of the car's 20,000
    EXPECT_EQ(price.money, 1600);
    EXPECT_EQ(price.cash, 0);
    GetPartPrice(101, 1, 1, price);   // the default tyre: free
    EXPECT_EQ(price.money, 0);
    // The turbo engine on the plain sample car: priced in money alone.
    EXPECT_TRUE(GetPartPrice(101, 5, 2, price));   // part type 5: engine
    EXPECT_EQ(price.money, 9500);
    EXPECT_EQ(price.cash, 0);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(ShippedDataTest, ANewPlayerStartsWithTheFirstDriversSkills)
{
    OfflineProfile profile;
    std::uint32_t counter = 0;
    ASSERT_TRUE(profile.Create(u"Racer", counter));
    ProfileData data;
    ProfileTables tables;
    ASSERT_TRUE(profile.Load(data, tables));
    EXPECT_EQ(data.info.licenseLevel, 0u);   // "tutorial"
    ASSERT_EQ(data.drivers.size(), 1u);
    EXPECT_EQ(data.drivers[0].concentration, 12);
    EXPECT_EQ(data.stateGroups.size(), 2u);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(ShippedDataTest, ANewPlayersProfileLoadsIntoTheSessionWithoutAnErrorLine)
{
    CreateGameSession(nullptr, 0);
    ASSERT_TRUE(CreateOfflinePlayer(u"Racer"));
    ASSERT_TRUE(LoadOfflinePlayer());
    EXPECT_EQ(std::u16string(GetGameSession()->GetChatMacro(0)), u"Hello!");
    EXPECT_EQ(GetAiPlayerCount(), 11);
    ASSERT_TRUE(SaveOfflinePlayer());
    DestroyGameSession();
    ClearConfigValues();
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// The figures the garage shows for each of the dealer's cars, as the car model measures them
// from the car's data: its parameters and the bounds of its body and tyres.
struct ShownFigures {
    const char* name;
    int powerPs;
    int massKg;
    int torqueNm;
    int lengthMm;
    int widthMm;
    int heightMm;
    int clearanceMm;
    int wheelbaseMm;
    int trackMm;
    int grade;
    int carClass;
};

const ShownFigures kDealerFigures[] = {
    {"car.compact", 111, 975, 130, 3780, 1700, 1450, 180, 2400, 1420, 496, 0},
    {"car.sample", 237, 1300, 280, 4479, 1840, 1500, 200, 2600, 1500, 228, 3},
    {"car.tundra", 328, 2010, 440, 4880, 1980, 1880, 399, 2850, 1620, 259, 2},
};

void ExpectDealerFigures()
{
    for (const ShownFigures& car : kDealerFigures) {
        const int carId = IdCatalog::IdOf("car", car.name);
        ASSERT_GT(carId, 0) << car.name;
        const CarSpec spec(static_cast<std::uint32_t>(carId), false);
        ASSERT_TRUE(spec.Loaded()) << car.name;
        EXPECT_EQ(spec.powerInt, car.powerPs) << car.name;
        EXPECT_EQ(spec.massInt, car.massKg) << car.name;
        EXPECT_EQ(spec.torqueInt, car.torqueNm) << car.name;
        EXPECT_EQ(spec.lengthMm, car.lengthMm) << car.name;
        EXPECT_EQ(spec.widthMm, car.widthMm) << car.name;
        EXPECT_EQ(spec.heightMm, car.heightMm) << car.name;
        EXPECT_EQ(spec.fourthDimMm, car.clearanceMm) << car.name;
        EXPECT_EQ(spec.wheelbaseMm, car.wheelbaseMm) << car.name;
        EXPECT_EQ(spec.trackMm, car.trackMm) << car.name;
        EXPECT_EQ(spec.grade, car.grade) << car.name;
        EXPECT_EQ(spec.carClass, car.carClass) << car.name;
    }
}

// Tools and tests compute the cars' figures with no window: no render device and no GL entry
// point at all (a GL call would fault on a null pointer). Whatever an earlier suite of the
// binary left loaded is put away for the test and given back after it.
class ShippedCarsHeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedGl = gl;
        savedDevice = gRenderDevice;
        gl = GlEntryPoints{};
        gRenderDevice = nullptr;
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
        ClearCarStats();
    }
    void TearDown() override
    {
        ClearCarStats();
        DestroyDataRoot();
        IdCatalog::Clear();
        gl = savedGl;
        gRenderDevice = savedDevice;
        std::filesystem::remove_all("headless");
    }

    GlEntryPoints savedGl{};
    RenderDevice* savedDevice = nullptr;
};

TEST_F(ShippedCarsHeadlessTest, EachCarsFiguresAreTheGaragesWithNoWindow)
{
    LogCapture log;
    ExpectDealerFigures();
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// The car-stat cache is built headless from the cars' data: every dealer's car is in it with
// the figures its CarSpec gives.
TEST_F(ShippedCarsHeadlessTest, TheCarStatCacheIsBuiltWithNoWindow)
{
    LogCapture log;
    std::filesystem::create_directories("headless");
    ASSERT_TRUE(BuildCarStatCache("headless/carStatCache.g"));
    ASSERT_TRUE(LoadCarStatCache("headless/carStatCache.g"));
    for (const ShownFigures& car : kDealerFigures) {
        const int carId = IdCatalog::IdOf("car", car.name);
        const CarStat* stat = FindCarStat(carId);
        ASSERT_NE(stat, nullptr) << car.name;
        EXPECT_EQ(stat->grade, car.grade) << car.name;
        EXPECT_EQ(stat->carClass, car.carClass) << car.name;
        EXPECT_EQ(static_cast<int>(stat->power), car.powerPs) << car.name;
        EXPECT_EQ(static_cast<int>(stat->mass), car.massKg) << car.name;
    }
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

class ShippedCarsGlTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        RegisterStandardMaterialClass();
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
    }
    static void TearDownTestSuite()
    {
        ClearCarStats();
        ClearAiPlayers();
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        GlTest::TearDownTestSuite();
    }
};

TEST_F(ShippedCarsGlTest, TheThreeCarsHaveThreeGradesForTheCarLimits)
{
    CarStat stats[3];
    std::set<int> grades;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetCarStat(101 + i, stats[i])) << 101 + i;
        grades.insert(stats[i].grade);
    }
    EXPECT_EQ(grades.size(), 3u) << stats[0].grade << " " << stats[1].grade << " " << stats[2].grade;

    // Every seat of a limit-2 or limit-3 field drives a car the limit admits.
    ASSERT_TRUE(LoadAiPlayers());
    RoomSlot player;
    player.carId = 101;
    for (int limit : {2, 3}) {
        for (const RoomSlot& seat : ChooseAiCar(player, 5, limit)) {
            CarStat stat;
            ASSERT_TRUE(GetCarStat(static_cast<int>(seat.carId), stat));
            if (limit == 3)
                EXPECT_EQ(stat.carClass, stats[0].carClass);
            else
                EXPECT_LE(stat.grade, static_cast<int>(1.1f * stats[0].grade));
        }
    }
}

// The dealer's three grades as the car model computes them (the garage's and the shop's
// figures): the light front-driven hatchback below the sample coupe below the heavy
// four-wheel-driven estate in power and weight, each with its own drive, in three classes.
TEST_F(ShippedCarsGlTest, TheDealersThreeGradesDifferAsTheCarModelComputesThem)
{
    const struct {
        const char* name;
        int drivetrain;   // 0 FF, 1 FR, 3 4WD
    } cars[] = {{"car.compact", 0}, {"car.sample", 1}, {"car.tundra", 3}};
    CarSpec specs[3];
    for (int i = 0; i < 3; ++i) {
        const int carId = IdCatalog::IdOf("car", cars[i].name);
        ASSERT_GT(carId, 0) << cars[i].name;
        specs[i] = CarSpec(static_cast<std::uint32_t>(carId), false);
        ASSERT_TRUE(specs[i].Loaded()) << cars[i].name;
        const CarSpec& s = specs[i];
        EXPECT_EQ(s.drivetrain, cars[i].drivetrain) << cars[i].name;
        EXPECT_GT(s.topSpeed, 120.0f) << cars[i].name;
        EXPECT_GT(s.accelTime, 3.0f) << cars[i].name;
        EXPECT_LT(s.accelTime, 20.0f) << cars[i].name;
        // The clearance the bounds measure lies between the ground and the roof.
        EXPECT_GT(s.fourthDimMm, 0) << cars[i].name;
        EXPECT_LT(s.fourthDimMm, s.heightMm) << cars[i].name;
        std::printf("%s: %.1f PS, %.0f kg, top speed %.1f km/h, 0-100 km/h %.2f s, rating %d, class %d\n", cars[i].name,
                    s.power, s.mass, s.topSpeed, s.accelTime, s.grade, s.carClass);
    }
    std::set<int> classes;
    for (int i = 0; i < 3; ++i)
        classes.insert(specs[i].carClass);
    EXPECT_EQ(classes.size(), 3u) << "each car in a class of its own";
    for (int i = 0; i + 1 < 3; ++i) {
        EXPECT_LT(specs[i].power + 20.0f, specs[i + 1].power) << cars[i].name << " / " << cars[i + 1].name;
        EXPECT_LT(specs[i].mass + 150.0f, specs[i + 1].mass) << cars[i].name << " / " << cars[i + 1].name;
    }
    // The rating falls as a car gets quicker: the light car's is the highest and its class the
    // lowest; the estate's weight and drag keep its rating above the coupe's, for all its power.
    EXPECT_GT(specs[0].grade, specs[2].grade + 100);
    EXPECT_GT(specs[2].grade, specs[1].grade);
    EXPECT_LT(specs[0].carClass, specs[2].carClass);
    EXPECT_LT(specs[2].carClass, specs[1].carClass);
    // The light car is the slowest to 100 km/h and the slowest flat out.
    EXPECT_GT(specs[0].accelTime, specs[1].accelTime);
    EXPECT_GT(specs[0].accelTime, specs[2].accelTime);
    EXPECT_LT(specs[0].topSpeed, specs[1].topSpeed);
    // The estate is sold only once the beginner's licence with gold unlocks it; the hatchback is
    // the cheapest car of the dealer.
    Price price;
    GetCarPrice(IdCatalog::IdOf("car", "car.tundra"), price);
    EXPECT_TRUE(price.locked);
    Price light;
    GetCarPrice(IdCatalog::IdOf("car", "car.compact"), light);
    EXPECT_FALSE(light.locked);
    Price sample;
    GetCarPrice(IdCatalog::IdOf("car", "car.sample"), sample);
    EXPECT_LT(light.money, sample.money);
    EXPECT_LT(sample.money, price.money);
}

// With the render device the garage measures the same figures as without one.
TEST_F(ShippedCarsGlTest, EachCarsFiguresAreTheSameWithTheRenderDevice)
{
    ExpectDealerFigures();
}

// The sports exhaust: in the tuning shop's stock of each of the dealer's cars, within a new
// driver's first money (1,000), and fitted it raises the power and the top speed the garage
// shows; the engine's other figures stay.
TEST_F(ShippedCarsGlTest, TheSportsExhaustRaisesTheFiguresOfEachCar)
{
    const int exhaustType = IdCatalog::IdOf("partType", "exhaust");
    const int exhaust = IdCatalog::IdOf("exhaust", "sportExhaust");
    ASSERT_GT(exhaustType, 0);
    ASSERT_GT(exhaust, 0);
    for (const char* name : {"car.compact", "car.sample", "car.tundra"}) {
        const int carId = IdCatalog::IdOf("car", name);
        std::vector<int> stock;
        GetAvailableParts(carId, exhaustType, stock);
        EXPECT_NE(std::find(stock.begin(), stock.end(), exhaust), stock.end()) << name;
        Price price;
        GetPartPrice(carId, exhaustType, exhaust, price);
        EXPECT_GT(price.money, 0) << name;
        EXPECT_LE(price.money, 1000) << name;
        EXPECT_EQ(price.cash, 0) << name;
        EXPECT_FALSE(price.locked) << name;

        const CarSpec stock0(static_cast<std::uint32_t>(carId), false);
        const CarSpec fitted(static_cast<std::uint32_t>(carId), false, exhaustType, exhaust);
        ASSERT_TRUE(stock0.Loaded() && fitted.Loaded()) << name;
        EXPECT_GT(fitted.power, stock0.power * 1.03f) << name;
        EXPECT_GT(fitted.powerInt, stock0.powerInt) << name;
        EXPECT_GT(fitted.topSpeed, stock0.topSpeed) << name;
        EXPECT_EQ(fitted.mass, stock0.mass) << name;
        std::printf("%s with the sports exhaust: %.1f PS -> %.1f PS, %.1f km/h -> %.1f km/h, 0-100 %.2f s -> %.2f s\n", name,
                    stock0.power, fitted.power, stock0.topSpeed, fitted.topSpeed, stock0.accelTime, fitted.accelTime);
    }
}

// The turbocharged engine fitted to the sample car makes it a turbocharged car, as the garage's
// title tells ("turbo" against "natural"); the turbo car itself is one from the dealer.
TEST_F(ShippedCarsGlTest, TheTurboEngineMakesACarTurbocharged)
{
    const int engineType = IdCatalog::IdOf("partType", "engine");
    const int turboEngine = IdCatalog::IdOf("engine", "sampleTurbo");
    const int sample = IdCatalog::IdOf("car", "car.sample");
    const int turboCar = IdCatalog::IdOf("car", "car.sampleTurbo");
    ASSERT_GT(engineType, 0);
    ASSERT_GT(turboEngine, 0);
    const CarSpec stock(static_cast<std::uint32_t>(sample), false);
    const CarSpec fitted(static_cast<std::uint32_t>(sample), false, engineType, turboEngine);
    const CarSpec dealers(static_cast<std::uint32_t>(turboCar), false);
    ASSERT_TRUE(stock.Loaded() && fitted.Loaded() && dealers.Loaded());
    EXPECT_FALSE(stock.turbo);
    EXPECT_TRUE(fitted.turbo);
    EXPECT_TRUE(dealers.turbo);
    EXPECT_GT(fitted.power, stock.power);
}

}  // namespace
