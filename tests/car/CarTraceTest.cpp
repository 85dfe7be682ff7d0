// The trace tool's run: the "launch" script written as CSV and PNG, its CSV byte for byte the
// committed one (tests/car/fixtures/car_trace_launch.csv.gz). A change of the car's forces that is
// meant to change the trace re-records it, from the build directory's tests/car/work:
//     GAME_WRITE_GOLDEN=1 SDL_VIDEODRIVER=offscreen ../test_car --gtest_filter='CarTraceTest.*'

#include "CarTestSupport.h"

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

    EXPECT_TRUE(CheckGoldenStream(TEST_SOURCE_DIR "/fixtures/car_trace_launch.csv.gz", ReadFile(summary.csvPath)));

    const std::string png = ReadFile(summary.pngPath);
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);

    LogCapture log;
    EXPECT_FALSE(RunCarTrace("donut", ".", &summary));
    EXPECT_TRUE(log.Has("CarTrace: unknown script; script=donut")) << log.All();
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

}  // namespace
