// Part descriptions on the sample car and a tuned copy of it: the text chosen by key, the
// placeholders filled from the two cars (built on the shared GL test device from the run
// directory's resources) and the statistics cache, and the texts whose items do not match.

#include "game/PartDescription.h"
#include "tests/support/TestPaths.h"

#include "car/CarPhysicsParams.h"
#include "car/PartCatalogue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/CarStatCache.h"
#include "render/MaterialCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kSampleCar = 101;
constexpr int kSampleEngine = 1;
constexpr int kTurboEngine = 2;

// A car as the descriptions take it: the car id and a part id per part type.
struct PartSetup {
    int carId = 0;
    std::uint32_t parts[kPartTypeCount] = {};
};

class PartDescriptionTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        RegisterStandardMaterialClass();
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
        ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
    }
    void SetUp() override
    {
        GlTest::SetUp();
        // The cars of the cache are built on the device, current from here on.
        static bool cached = false;
        if (!cached) {
            ASSERT_TRUE(BuildCarStatCache("partDescriptionCache.g"));
            ASSERT_TRUE(LoadCarStatCache("partDescriptionCache.g"));
            ASSERT_NE(FindCarStat(kSampleCar), nullptr);
            cached = true;
        }
    }
    static void TearDownTestSuite()
    {
        ClearCarStats();
        ClearStringTable();
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        std::filesystem::remove("partDescriptionCache.g");
        GlTest::TearDownTestSuite();
    }
    // The sample car with its default parts, one part type changed.
    static PartSetup Sample(int partType = -1, int partId = 0)
    {
        PartSetup setup;
        setup.carId = kSampleCar;
        std::int32_t parts[kPartTypeCount];
        GetDefaultParts(kSampleCar, parts);
        for (int i = 0; i < kPartTypeCount; ++i)
            setup.parts[i] = static_cast<std::uint32_t>(parts[i]);
        if (partType >= 0)
            setup.parts[partType] = static_cast<std::uint32_t>(partId);
        return setup;
    }
    std::u16string Describe(const PartSetup& first, const PartSetup& second, int partType, int partId)
    {
        char16_t out[256] = u"untouched";
        ok = MakePartDescriptionFromParts(out, 256, first.carId, first.parts, second.carId, second.parts, partType,
                                          partId);
        return out;
    }
    // A text filled from two cars' parameter blocks.
    std::u16string Format(const char16_t* text, int partType = kPartTransmission, int partId = 1)
    {
        char16_t out[256] = u"untouched";
        const DescriptionCar a{&first, kSampleCar};
        const DescriptionCar b{&second, kSampleCar};
        ok = FormatPartDescription(out, 256, text, a, b, partType, partId);
        return out;
    }

    LogCapture log;
    bool ok = false;
    CarPhysicsParams first;
    CarPhysicsParams second;
};

TEST_F(PartDescriptionTest, TheSampleEnginesFiguresFillTheirPlaceholders)
{
    const PartSetup sample = Sample();
    EXPECT_EQ(Describe(sample, sample, kPartEngine, kSampleEngine), u"The sample engine: 237 hp -> 237 hp, 1300 kg -> 1300 kg.");
    EXPECT_TRUE(ok);
    // The turbo engine on a tuned copy: its car's name and cached figures, and more power.
    const std::u16string turbo = Describe(sample, Sample(kPartEngine, kTurboEngine), kPartEngine, kTurboEngine);
    EXPECT_TRUE(ok);
    const CarStat* turboCar = FindCarStat(IdCatalog::IdOf("car", "car.sampleTurbo"));
    ASSERT_NE(turboCar, nullptr);
    const std::u16string expectedP = u"(" + [&] {
        std::u16string s;
        for (char c : std::to_string(static_cast<int>(turboCar->power)) + "HP/" + std::to_string(static_cast<int>(turboCar->rpm)) + "RPM")
            s += static_cast<char16_t>(c);
        return s;
    }() + u").";
    EXPECT_EQ(turbo.rfind(u"A turbocharged engine from the Sample Turbo: 237 hp -> ", 0), 0u) << std::string(turbo.begin(), turbo.end());
    EXPECT_EQ(turbo.substr(turbo.size() - expectedP.size()), expectedP);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(PartDescriptionTest, TheTextIsChosenByPartThenByTypeThenPlain)
{
    const PartSetup sample = Sample();
    // Part id 0: the plain text, whatever the part's own texts.
    EXPECT_EQ(Describe(sample, sample, kPartEngine, 0), u"The engine gives the car its power.");
    EXPECT_TRUE(ok);
    // No text of the part: the part type's common text (the gear change, 0.2 s).
    EXPECT_EQ(Describe(sample, sample, kPartTransmission, 1), u"Gear change 0.200 s -> 0.200 s.");
    // Neither: the plain text.
    EXPECT_EQ(Describe(sample, sample, kPartTire, 1), u"Tyres decide the grip.");
}

TEST_F(PartDescriptionTest, RefusedRequestsWriteNothing)
{
    const PartSetup sample = Sample();
    PartSetup unknown = sample;
    unknown.carId = 999;
    const struct {
        const char* why;
        const PartSetup* first;
        int partType;
        int partId;
    } cases[] = {
        {"no part type", &sample, kNoPartType, 1},
        {"type beyond 44", &sample, 60, 1},
        {"negative type", &sample, -1, 1},
        {"unnamed part", &sample, kPartEngine, 99},
        {"car that cannot be built", &unknown, kPartEngine, kSampleEngine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Describe(*c.first, sample, c.partType, c.partId), u"untouched");
        EXPECT_FALSE(ok);
    }
    char16_t out[4] = u"abc";
    EXPECT_FALSE(MakePartDescriptionFromParts(out, 4, kSampleCar, nullptr, kSampleCar, sample.parts, kPartEngine, 1));
    EXPECT_FALSE(MakePartDescriptionFromParts(nullptr, 4, kSampleCar, sample.parts, kSampleCar, sample.parts, kPartEngine, 1));
    EXPECT_FALSE(MakePartDescriptionFromParts(out, 0, kSampleCar, sample.parts, kSampleCar, sample.parts, kPartEngine, 1));
    EXPECT_EQ(std::u16string(out), u"abc");
}

TEST_F(PartDescriptionTest, PlaceholdersThatTakeNoValueOrDoNotMatch)
{
    first.torquePointCount = 2;
    first.torqueCurve[1] = {6000.0f, 200.0f};
    second.torquePointCount = 2;
    second.torqueCurve[1] = {7500.0f, 200.0f};
    // %c off an engine makes no value: its slot takes the next one.
    EXPECT_EQ(Format(u"[%c][%r][%R]"), u"[6000][7500][]");
    EXPECT_TRUE(ok);
    // "%%" is a percent sign, never a placeholder.
    EXPECT_EQ(Format(u"%r %%R %%"), u"6000 %R %");
    // Differences are second minus first.
    second.aeroCd = first.aeroCd + 0.25f;
    second.compoundFactor[kCompoundLatFriction] = first.compoundFactor[kCompoundLatFriction] + 0.05f;
    EXPECT_EQ(Format(u"%a %s %w"), u"0.25 5.0 0.00");
    // Items that do not take a text: logged, and nothing but an empty text.
    const char16_t* bad[] = {u"%S", u"%5d", u"%n", u"%r %r %r %r %r %r %r"};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
        log.Clear();
        EXPECT_EQ(Format(text), u"");
        EXPECT_FALSE(ok);
        EXPECT_GE(log.Count("Invalid description string format"), 1) << log.All();
    }
    // A wheel size needs the car's cached statistics: the car's own 16 inches, one up with the
    // 17-inch wheel (part 1), none up without a wheel part.
    EXPECT_EQ(Format(u"%i", kPartInchUp), u"17");
    EXPECT_EQ(Format(u"%i", kPartInchUp, 0), u"16");
    log.Clear();
    EXPECT_EQ(Format(u"%i", kPartEngine), u"Invalid data");
    EXPECT_TRUE(log.Has("Failed to get part[PART_INCHUP] data"));
    EXPECT_EQ(Format(u"%p", kPartTransmission), u"Invalid data");
    EXPECT_TRUE(log.Has("Failed to get part[PART_BREAK] data"));
}

TEST_F(PartDescriptionTest, TheOutputIsCutAndTerminatedWithinItsCount)
{
    const DescriptionCar a{&first, kSampleCar};
    char16_t out[8];
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_TRUE(FormatPartDescription(out, 8, u"A long description text", a, a, kPartTire, 1));
    EXPECT_EQ(std::u16string(out), u"A long ");
    const PartSetup sample = Sample();
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_TRUE(MakePartDescriptionFromParts(out, 8, kSampleCar, sample.parts, kSampleCar, sample.parts, kPartEngine, 0));
    EXPECT_EQ(std::u16string(out), u"The eng");
}

}  // namespace
