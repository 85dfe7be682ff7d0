// The trace tool's run: the "launch" script written as CSV and PNG, its CSV byte for byte the
// committed one (tests/car/fixtures/car_trace_launch.csv.gz); the other scripts' CSVs likewise. A change of the car's forces that is
// meant to change the trace re-records it, from the build directory's tests/car/work:
//     GAME_WRITE_GOLDEN=1 SDL_VIDEODRIVER=offscreen ../test_car --gtest_filter='CarTraceTest.*'

#include "CarTestSupport.h"
#include "tests/support/TestPaths.h"

#include "tests/support/GoldenStream.h"
#include "tools/cartrace/CarTrace.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

class CarTraceTest : public CarDataTest {};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST_F(CarTraceTest, LaunchIsWrittenAsCsvAndPlot)
{
    TraceSummary summary;
    ASSERT_TRUE(RunCarTrace("launch", ".", &summary));
    EXPECT_EQ(summary.csvPath, "./launch.csv");
    EXPECT_EQ(summary.samples, 12000);
    EXPECT_GT(summary.time100, 4.7f);
    EXPECT_LT(summary.time100, 7.5f);
    EXPECT_EQ(summary.topGearReached, 5);

    std::istringstream csv(ReadFile(summary.csvPath));
    std::string header, line, last;
    std::getline(csv, header);
    EXPECT_EQ(header.rfind("time,speed,rpm,gear,throttle,brake,steer,slipRatio_fl,", 0), 0u) << header;
    EXPECT_NE(header.find(",load_rr,latG,longG"), std::string::npos) << header;
    int rows = 0;
    while (std::getline(csv, line)) {
        ++rows;
        last = line;
    }
    EXPECT_EQ(rows, 12000);
    // The last row: 60 s; 7 columns, 3 per wheel, then the two accelerations.
    EXPECT_EQ(last.rfind("60.000,", 0), 0u) << last;
    EXPECT_EQ(std::count(last.begin(), last.end(), ','), 20);

    EXPECT_TRUE(CheckGoldenStream(TestSourcePath("/fixtures/car_trace_launch.csv.gz"), ReadFile(summary.csvPath)));

    const std::string png = ReadFile(summary.pngPath);
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);

    LogCapture log;
    EXPECT_FALSE(RunCarTrace("donut", ".", &summary));
    EXPECT_TRUE(log.Has("CarTrace: unknown script; script=donut")) << log.All();
}

// The other three scripts, each CSV byte for byte its committed trace
// (tests/car/fixtures/car_trace_<script>.csv.gz): together with the launch they pin the car's
// forces, gearbox, brakes and steering to the byte.
TEST_F(CarTraceTest, EveryScriptGivesItsRecordedTrace)
{
    for (const char* script : {"brake", "skidpad", "lanechange"}) {
        SCOPED_TRACE(script);
        TraceSummary summary;
        ASSERT_TRUE(RunCarTrace(script, ".", &summary));
        EXPECT_EQ(summary.csvPath, std::string("./") + script + ".csv");
        EXPECT_GT(summary.samples, 0);
        EXPECT_TRUE(CheckGoldenStream(std::string(TestSourcePath("/fixtures/car_trace_")) + script + ".csv.gz",
                                      ReadFile(summary.csvPath)));
    }
}

TEST_F(CarTraceTest, PlotDrawsTheCurvesOnAWhiteGround)
{
    std::vector<TraceSample> trace(100);
    for (int i = 0; i < 100; ++i) {
        trace[i] = TraceSample{};
        trace[i].time = float(i + 1) * 0.1f;
        trace[i].speed = float(i) * 0.3f;
        trace[i].rpm = 3000.0f;
        trace[i].gear = 2;
    }
    const int w = 320, h = 240;
    const std::vector<unsigned char> pixels = PlotTrace(trace, w, h);
    ASSERT_EQ(pixels.size(), std::size_t(w * h * 4));
    int white = 0, blue = 0;
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
        white += pixels[p] == 255 && pixels[p + 1] == 255 && pixels[p + 2] == 255;
        blue += pixels[p] == 20 && pixels[p + 1] == 60 && pixels[p + 2] == 160;
    }
    EXPECT_GT(white, w * h / 2);
    EXPECT_GT(blue, 3 * 200);  // speed, rpm and gear lines across the panels
}

// Each script plots what it tests: a trace whose car only turns (steady speed, steering and side
// g rising, sideways path) leaves the launch's panels flat, but not the skidpad's or the lane
// change's.
TEST_F(CarTraceTest, EachScriptPlotsWhatItTests)
{
    std::vector<TraceSample> trace(200);
    for (int i = 0; i < 200; ++i) {
        TraceSample& s = trace[std::size_t(i)];
        s = TraceSample{};
        s.time = float(i + 1) * 0.05f;
        s.speed = 15.0f;
        s.rpm = 3000.0f;
        s.gear = 3;
        s.steering = 0.002f * float(i);
        s.latG = -0.004f * float(i);
        for (int w = 0; w < kWheelCount; ++w)
            s.slipAngle[w] = -0.0005f * float(i);
        s.x = -0.02f * float(i);
        s.y = 0.75f * float(i);
    }
    const int w = 320, h = 240;
    // The rows that hold a pixel of the single curves' colour: a flat curve holds one.
    const auto curveRows = [&](const std::vector<unsigned char>& pixels) {
        std::set<int> rows;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &pixels[(std::size_t(y) * w + std::size_t(x)) * 4];
                if (p[0] == 20 && p[1] == 60 && p[2] == 160)
                    rows.insert(y);
            }
        }
        return rows.size();
    };
    const std::size_t launch = curveRows(PlotTrace(trace, w, h, "launch"));
    const std::size_t skidpad = curveRows(PlotTrace(trace, w, h, "skidpad"));
    const std::size_t lanechange = curveRows(PlotTrace(trace, w, h, "lanechange"));
    EXPECT_LE(launch, 3u);       // speed, rpm and gear: three flat lines
    EXPECT_GT(skidpad, 40u);     // side g and steering climb across their panels
    EXPECT_GT(lanechange, 40u);  // the path, the heading, the steering and the side g
}

TEST(TraceSummaryTest, ARunThatNeverReachesHundredSaysSo)
{
    TraceSummary summary;
    summary.samples = 9251;
    summary.duration = 46.26f;
    summary.topSpeed = 20.26f;
    summary.topGearReached = 2;
    EXPECT_EQ(FormatTraceSummary("skidpad", summary),
              "skidpad: 9251 steps, 46.26 s; top speed 20.26 m/s in gear 2; never reaches 100 km/h");
    summary.time100 = 9.5f;
    EXPECT_EQ(FormatTraceSummary("launch", summary),
              "launch: 9251 steps, 46.26 s; top speed 20.26 m/s in gear 2; 0-100 km/h 9.50 s");
}

}  // namespace
