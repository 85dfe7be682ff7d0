#pragma once
// A drawn picture against a committed PNG file: at most 1 % of the pixels may differ by more than
// 8 levels in a channel. When they do not match, the drawn picture is written beside the test
// (the "actual" file) for a person to compare.
//
//     EXPECT_TRUE(MatchesGolden(TestSourcePath("/data/sample_window.png"), "sample_window.actual.png",
//                               width, height, rgba));
//
// With the environment variable GAME_WRITE_GOLDEN set, the drawn picture replaces the committed
// file first (written through the safe writer), so that a look that changed on purpose is taken
// over by one run of the test.

#include "core/Error.h"
#include "device/Screenshot.h"
#include "render/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ui_test {

inline ::testing::AssertionResult MatchesGolden(const char* golden, const char* actual, int width, int height,
                                                const std::vector<std::uint8_t>& rgba)
{
    constexpr int kTolerance = 8;            // levels a channel may differ by
    constexpr double kAllowedShare = 0.01;   // of the pixels that may differ by more
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return ::testing::AssertionFailure() << "no picture was drawn";
    if (std::getenv("GAME_WRITE_GOLDEN") && !WriteRgbaPngFile(golden, width, height, rgba.data()))
        return ::testing::AssertionFailure() << "cannot write " << golden;
    Image picture;
    try {
        picture.LoadPng(golden);
    } catch (const Error& error) {
        WriteRgbaPngFile(actual, width, height, rgba.data());
        return ::testing::AssertionFailure() << error.Message() << "; the drawn picture is in " << actual;
    }
    if (picture.info.width != width || picture.info.height != height || picture.info.format != IF_RGB) {
        WriteRgbaPngFile(actual, width, height, rgba.data());
        return ::testing::AssertionFailure() << golden << " is not an RGB picture of " << width << " x " << height
                                             << "; the drawn picture is in " << actual;
    }
    // The picture is stored B, G, R with its bottom row first, as the read pixels come.
    const std::uint8_t* expected = picture.GetLevelData(0);
    int off = 0;
    for (int i = 0; i < width * height; ++i) {
        const std::uint8_t* e = expected + i * 3;
        const std::uint8_t* a = rgba.data() + i * 4;
        off += std::abs(e[2] - a[0]) > kTolerance || std::abs(e[1] - a[1]) > kTolerance ||
               std::abs(e[0] - a[2]) > kTolerance;
    }
    if (off > static_cast<int>(kAllowedShare * width * height)) {
        WriteRgbaPngFile(actual, width, height, rgba.data());
        return ::testing::AssertionFailure() << off << " pixels differ by more than " << kTolerance
                                             << " levels; the drawn picture is in " << actual;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ui_test
