// Movies made by the tools and played by the movie player: what was encoded is what is shown.

#include "device/QvmPlayer.h"
#include "tools/AviConverter.h"
#include "tools/LogoMovie.h"
#include "tools/PngFile.h"

#include "ToolTestSupport.h"

#include <cmath>

using namespace tool_test;

namespace {

double Psnr(const unsigned char* a, const unsigned char* b, std::size_t bytes)
{
    double squared = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        squared += d * d;
    }
    const double mse = squared / static_cast<double>(bytes);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(MovieRoundTrip, DecodedFramesMatchTheEncodersReconstruction)
{
    TestAviShape shape;
    shape.frames = 10;
    const TestAvi avi = MakeTestAvi(shape);
    WriteFile("psnr.avi", avi.file);
    AviConverter converter;
    ASSERT_TRUE(converter.Convert("psnr.avi", "psnr.qvm", -1, -1));
    const Bytes movie = ReadFile("psnr.qvm");

    MovieSound sound;
    QvmPlayer player;
    ASSERT_TRUE(player.Open(movie.data(), movie.size()));
    player.Rewind();
    for (int f = 0; f < 10; ++f) {
        ASSERT_TRUE(player.DecodeFrame(f)) << f;
        const Bytes& expected = avi.reconstructions[static_cast<std::size_t>(f)];
        ASSERT_EQ(expected.size(), 64u * 64 * 3);
        EXPECT_GT(Psnr(player.Picture(), expected.data(), expected.size()), 35.0) << "frame " << f;
    }
    EXPECT_FALSE(player.DecodeFrame(10));
    EXPECT_TRUE(player.IsFrameCount(10));
}

class LogoMovies : public ::testing::TestWithParam<const char*> {};

TEST_P(LogoMovies, PlayWithPictureAndSound)
{
    LogoKind kind;
    ASSERT_TRUE(ParseLogoKind(GetParam(), kind));
    const std::string avi = std::string(GetParam()) + ".avi";
    const std::string qvm = std::string(GetParam()) + ".qvm";
    ASSERT_TRUE(MakeLogoAvi(kind, avi.c_str()));
    AviConverter converter;
    ASSERT_TRUE(converter.Convert(avi.c_str(), qvm.c_str(), -1, -1));
    const Bytes movie = ReadFile(qvm);
    const MovieHeader h = HeaderOf(movie);
    const LogoShape logo;
    EXPECT_EQ(+h.main.totalFrames, static_cast<std::uint32_t>(logo.frames));
    EXPECT_EQ(+h.videoFormat.width, logo.width);
    EXPECT_EQ(+h.audioFormat.formatTag, kWaveFormatPcm);
    // 16-bit stereo for as long as the picture.
    EXPECT_EQ(+h.audioDataSize, static_cast<std::uint32_t>(logo.sampleRate * logo.frames / logo.framesPerSecond * 4));

    MovieSound sound;
    QvmPlayer player;
    ASSERT_TRUE(player.Open(movie.data(), movie.size()));
    player.Rewind();
    // The logo scene's way: every frame in order, each close to what was drawn.
    std::vector<unsigned char> drawn(static_cast<std::size_t>(logo.width) * logo.height * 3);
    for (int f = 0; f < logo.frames; ++f) {
        ASSERT_TRUE(player.DecodeFrame(f)) << f;
        RenderLogoFrame(kind, logo, f, drawn.data());
        EXPECT_GT(Psnr(player.Picture(), drawn.data(), drawn.size()), 30.0) << "frame " << f;
        if (f == logo.frames * 2 / 3) {
            // A frame to look at: the wordmark complete.
            const std::string png = std::string(GetParam()) + "_frame.png";
            EXPECT_TRUE(WriteBgrPng(png.c_str(), player.Picture(), logo.width, logo.height));
        }
    }
    EXPECT_TRUE(player.IsFrameCount(logo.frames));

    // The sound track has sound in it.
    const std::vector<std::int16_t> track = SynthesizeLogoSound(kind, logo);
    int peak = 0;
    for (std::int16_t s : track)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000);
}

INSTANTIATE_TEST_SUITE_P(Both, LogoMovies, ::testing::Values("qvg", "sor"));

TEST(LogoMovies, UnknownNameIsRefused)
{
    LogoKind kind;
    EXPECT_FALSE(ParseLogoKind("abc", kind));
}

}  // namespace
