// The interface pictures drawn at build time: the frame stretches without seams, the sample's
// orientation marks sit where the UI data expects them, the shops' pictures tell their things
// apart, and the files read back as textures.
#include "render/Image.h"
#include "tools/ui_textures/ShopIcons.h"
#include "tools/ui_textures/UiTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// B, G, R, A of the texel at (x, y), y counted down from the picture's top.
std::vector<int> Texel(Image& image, int x, int y)
{
    const int width = image.info.width;
    const std::uint8_t* p = image.GetLevelData(0) + (static_cast<std::size_t>(image.info.height - 1 - y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(UiTexturesTest, TheFrameIsTheSameAlongEachEdgeTileAndOverTheCentre)
{
    Image frame;
    DrawFrameImage(frame);
    ASSERT_EQ(frame.info.width, 32);
    ASSERT_EQ(frame.info.height, 32);
    ASSERT_EQ(frame.info.format, IF_RGBA);
    // The middle texels 12..19 of each side repeat along that side; the centre is one colour.
    for (int along = 12; along < 20; ++along) {
        for (int across = 0; across < 12; ++across) {
            EXPECT_EQ(Texel(frame, along, across), Texel(frame, 12, across)) << "top " << along << "," << across;
            EXPECT_EQ(Texel(frame, along, 31 - across), Texel(frame, 12, 31 - across)) << "bottom";
            EXPECT_EQ(Texel(frame, across, along), Texel(frame, across, 12)) << "left";
            EXPECT_EQ(Texel(frame, 31 - across, along), Texel(frame, 31 - across, 12)) << "right";
        }
        for (int y = 12; y < 20; ++y)
            EXPECT_EQ(Texel(frame, along, y), Texel(frame, 16, 16));
    }
    // Rounded corners: the outermost corner texel is clear, an edge's outer texel is not.
    EXPECT_EQ(Texel(frame, 0, 0)[3], 0);
    EXPECT_EQ(Texel(frame, 16, 0)[3], 255);
    EXPECT_LT(Texel(frame, 16, 16)[3], 255);  // the inside is translucent
}

TEST(UiTexturesTest, TheSampleShowsItsTopLeftAndItsBottom)
{
    Image sample;
    DrawSampleImage(sample);
    ASSERT_EQ(sample.info.width, 64);
    ASSERT_EQ(sample.info.height, 32);
    const std::vector<int> dot = Texel(sample, 6, 6);  // red, near the top-left corner
    EXPECT_GT(dot[2], 200);
    EXPECT_LT(dot[1], 60);
    const std::vector<int> bar = Texel(sample, 32, 30);  // yellow along the bottom
    EXPECT_GT(bar[2], 200);
    EXPECT_GT(bar[1], 180);
    EXPECT_LT(bar[0], 80);
    EXPECT_EQ(Texel(sample, 50, 16), (std::vector<int>{255, 255, 255, 255}));  // the arrow's head
    EXPECT_NE(Texel(sample, 50, 6), (std::vector<int>{255, 255, 255, 255}));
}

TEST(UiTexturesTest, TheThreeButtonPlatesDifferAndLeaveTheirGapsClear)
{
    Image button;
    DrawButtonImage(button);
    ASSERT_EQ(button.info.width, 128);
    ASSERT_EQ(button.info.height, 32);
    // The middle of each plate is opaque; the normal plate is lit from above, the pushed one
    // from below; the over plate is the brightest.
    const int plates[3] = {2, 44, 86};
    int brightness[3];
    for (int i = 0; i < 3; ++i) {
        const std::vector<int> middle = Texel(button, plates[i] + 20, 16);
        EXPECT_EQ(middle[3], 255) << i;
        brightness[i] = middle[0] + middle[1] + middle[2];
    }
    EXPECT_GT(brightness[1], brightness[0]);
    EXPECT_GT(brightness[0], brightness[2]);
    EXPECT_GT(Texel(button, 2 + 20, 8)[2], Texel(button, 2 + 20, 24)[2]);    // normal: lighter on top
    EXPECT_LT(Texel(button, 86 + 20, 8)[2], Texel(button, 86 + 20, 24)[2]);  // pushed: darker on top
    // The over plate's gold rim just inside its outline.
    const std::vector<int> rim = Texel(button, 44 + 20, 4 + 2);
    EXPECT_GT(rim[2], 200);
    EXPECT_LT(rim[0], 120);
    // Between the plates, above and below them, and at the rounded corners: clear.
    for (const auto& clear : std::vector<std::pair<int, int>>{{43, 16}, {85, 16}, {0, 16}, {127, 16}, {22, 1}, {22, 30}, {2, 4}})
        EXPECT_EQ(Texel(button, clear.first, clear.second)[3], 0) << clear.first << "," << clear.second;
}

TEST(UiTexturesTest, TheToggleLooksPutTheKnobLeftWhenOffAndRightWhenOn)
{
    Image toggle;
    DrawToggleImage(toggle);
    ASSERT_EQ(toggle.info.width, 128);
    ASSERT_EQ(toggle.info.height, 64);
    const int cells[3] = {2, 44, 86};
    int trackBrightness[2][3];
    for (int on = 0; on < 2; ++on) {
        const int top = 4 + 32 * on;
        for (int look = 0; look < 3; ++look) {
            SCOPED_TRACE(std::to_string(on) + "/" + std::to_string(look));
            const int knobX = cells[look] + (on ? 30 : 10);
            const int trackX = cells[look] + (on ? 8 : 32);
            const std::vector<int> knob = Texel(toggle, knobX, top + 10);
            const std::vector<int> track = Texel(toggle, trackX, top + 12);
            EXPECT_EQ(knob[3], 255);
            EXPECT_EQ(track[3], 255);
            // The knob is a light grey; the track green when on, grey when off.
            EXPECT_GT(knob[0] + knob[1] + knob[2], 3 * 180);
            if (on)
                EXPECT_GT(track[1], track[2] + 60);
            else
                EXPECT_LT(std::abs(track[1] - track[2]), 30);
            trackBrightness[on][look] = track[0] + track[1] + track[2];
            // The cell's corners and the rows between the cells stay clear.
            EXPECT_EQ(Texel(toggle, cells[look], top)[3], 0);
            EXPECT_EQ(Texel(toggle, cells[look] + 20, top - 3)[3], 0);
        }
        // Over is the brightest look, pushed the darkest.
        EXPECT_GT(trackBrightness[on][1], trackBrightness[on][0]);
        EXPECT_GT(trackBrightness[on][0], trackBrightness[on][2]);
    }
}

TEST(UiTexturesTest, EachArrowPointsItsOwnWay)
{
    // Near the tip the dark triangle is narrow (the texel three to the side is the grey face);
    // near the base it is wide. A picture turned the wrong way has its base where the tip should be.
    const struct {
        int direction;
        int tipX, tipY;    // just inside the tip
        int sideX, sideY;  // three texels beside it
        int baseX, baseY;  // just inside the base
    } arrows[] = {{0, 8, 5, 11, 5, 3, 10},
                  {1, 8, 10, 11, 10, 3, 5},
                  {2, 5, 8, 5, 11, 10, 3},
                  {3, 10, 8, 10, 11, 5, 3}};
    for (const auto& a : arrows) {
        Image arrow;
        DrawArrowImage(arrow, a.direction);
        ASSERT_EQ(arrow.info.width, 16);
        ASSERT_EQ(arrow.info.height, 16);
        EXPECT_LT(Texel(arrow, a.tipX, a.tipY)[2], 80) << "direction " << a.direction;
        EXPECT_GT(Texel(arrow, a.sideX, a.sideY)[2], 150) << "direction " << a.direction;
        EXPECT_LT(Texel(arrow, a.baseX + (a.direction < 2 ? 1 : 0), a.baseY + (a.direction < 2 ? 0 : 1))[2], 120)
            << "direction " << a.direction;
        // Opaque everywhere: the button shows the whole square.
        EXPECT_EQ(Texel(arrow, 0, 0)[3], 255);
    }
}

TEST(UiTexturesTest, TheSmileAndTheFrownBendTheirMouthsApart)
{
    Image smile;
    DrawEmotionImage(smile, true);
    Image frown;
    DrawEmotionImage(frown, false);
    // Dark texels between x 5 and 11 in the given rows.
    auto dark = [](Image& face, int top, int bottom) {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = 5; x <= 11; ++x)
                count += Texel(face, x, y)[2] < 100;
        return count;
    };
    for (Image* face : {&smile, &frown}) {
        EXPECT_EQ(Texel(*face, 0, 0)[3], 0);     // a round face: the corners are clear
        EXPECT_LT(Texel(*face, 5, 6)[2], 100);   // an eye
        EXPECT_GT(Texel(*face, 8, 3)[2], 200);   // the yellow forehead
    }
    // The smile's corners rise (rows 8..9), the frown's fall (rows 11..12).
    EXPECT_GT(dark(smile, 8, 9), 0);
    EXPECT_EQ(dark(frown, 8, 9), 0);
    EXPECT_GT(dark(frown, 11, 12), 0);
    EXPECT_EQ(dark(smile, 11, 12), 0);
}

TEST(UiTexturesTest, TheDefaultCarIconIsACarOnAClearGround)
{
    Image icon;
    DrawDefaultCarIconImage(icon);
    ASSERT_EQ(icon.info.width, 256);
    ASSERT_EQ(icon.info.height, 64);
    // The seat's card shows through around the car.
    for (const auto& corner : {std::pair{0, 0}, std::pair{255, 0}, std::pair{0, 63}, std::pair{255, 63}})
        EXPECT_EQ(Texel(icon, corner.first, corner.second)[3], 0) << corner.first << "," << corner.second;
    EXPECT_EQ(Texel(icon, 128, 40)[3], 255);   // the body
    EXPECT_EQ(Texel(icon, 130, 20)[3], 255);   // the cabin's window band
    EXPECT_LT(Texel(icon, 62, 56)[2], 60);     // a dark tyre below the body
    EXPECT_EQ(Texel(icon, 128, 4)[3], 0);      // nothing above the roof
}

TEST(UiTexturesTest, EachGlyphLightsItsOwnStrokesInsideItsCell)
{
    Image digits;
    DrawDigitsImage(digits);
    ASSERT_EQ(digits.info.width, 256);
    ASSERT_EQ(digits.info.height, 32);
    // The middles of the seven strokes of a figure cell (x from the cell's left, y from the
    // picture's top): top, upper right, lower right, bottom, lower left, upper left, middle.
    const int strokes[7][2] = {{8, 7}, {12, 12}, {12, 20}, {8, 24}, {4, 20}, {4, 12}, {8, 16}};
    const struct {
        char glyph;
        int left, width;
        const char* lit;  // per stroke; for ':' '.' '-' the texels probed below
    } glyphs[] = {{'0', 0, 16, "1111110"},   {'1', 16, 16, "0110000"},  {'2', 32, 16, "1101101"},
                  {'3', 48, 16, "1111001"},  {'4', 64, 16, "0110011"},  {'5', 80, 16, "1011011"},
                  {'6', 96, 16, "1011111"},  {'7', 112, 16, "1110000"}, {'8', 128, 16, "1111111"},
                  {'9', 144, 16, "1111011"}, {':', 160, 8, nullptr},    {'.', 168, 8, nullptr},
                  {'-', 176, 16, nullptr}};
    for (const auto& g : glyphs) {
        SCOPED_TRACE(std::string(1, g.glyph));
        // The cell's outer columns are clear: a glyph cut from the picture takes nothing of its
        // neighbours.
        for (int y = 0; y < 32; ++y) {
            EXPECT_EQ(Texel(digits, g.left, y)[3], 0) << y;
            EXPECT_EQ(Texel(digits, g.left + g.width - 1, y)[3], 0) << y;
        }
        if (g.lit) {
            for (int i = 0; i < 7; ++i) {
                const std::vector<int> texel = Texel(digits, g.left + strokes[i][0], strokes[i][1]);
                const bool white = texel[3] == 255 && texel[2] > 200;
                EXPECT_EQ(white, g.lit[i] == '1') << "stroke " << i;
            }
        }
    }
    // ':' two dots, '.' one at the bottom, '-' a bar across the middle only.
    EXPECT_GT(Texel(digits, 164, 12)[2], 200);
    EXPECT_GT(Texel(digits, 164, 20)[2], 200);
    EXPECT_EQ(Texel(digits, 164, 16)[3], 0);
    EXPECT_GT(Texel(digits, 172, 24)[2], 200);
    EXPECT_EQ(Texel(digits, 172, 12)[3], 0);
    EXPECT_GT(Texel(digits, 184, 16)[2], 200);
    EXPECT_EQ(Texel(digits, 184, 7)[3], 0);
    EXPECT_EQ(Texel(digits, 184, 24)[3], 0);
}

TEST(UiTexturesTest, TheCheckBoxIsOpaqueAndItsTickAloneOnAClearGround)
{
    Image check;
    DrawCheckImage(check);
    ASSERT_EQ(check.info.width, 32);
    ASSERT_EQ(check.info.height, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(Texel(check, x, y)[3], 255) << x << "," << y;
    EXPECT_GT(Texel(check, 8, 8)[2], 180);    // a light face
    EXPECT_EQ(Texel(check, 16 + 1, 1)[3], 0);  // the tick's corners are clear
    EXPECT_EQ(Texel(check, 31, 15)[3], 0);
    const std::vector<int> hook = Texel(check, 16 + 6, 11);  // the bend of the hook, dark green
    EXPECT_EQ(hook[3], 255);
    EXPECT_GT(hook[1], hook[2]);
    EXPECT_GT(hook[1], hook[0]);
}

TEST(UiTexturesTest, TheColourImageRunsThroughTheHuesAcrossAndFromLightToDarkUpwards)
{
    Image image;
    DrawColorPickerImage(image);
    ASSERT_EQ(image.info.width, 256);
    ASSERT_EQ(image.info.height, 128);
    // Halfway up, the pure hues in order (B, G, R, A).
    const struct {
        int x;
        std::vector<int> bgra;
    } hues[] = {{0, {0, 0, 255, 255}},       {43, {0, 255, 255, 255}}, {85, {0, 255, 0, 255}},
                {128, {255, 255, 0, 255}},   {171, {255, 0, 0, 255}},  {213, {255, 0, 255, 255}}};
    for (const auto& hue : hues) {
        const std::vector<int> texel = Texel(image, hue.x, 64);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(texel[static_cast<std::size_t>(c)], hue.bgra[static_cast<std::size_t>(c)], 12) << hue.x << " " << c;
    }
    // Every column: near white at the bottom, near black at the top, darker all the way up.
    for (int x = 0; x < 256; x += 17) {
        const auto sum = [&](int y) {
            const std::vector<int> t = Texel(image, x, y);
            return t[0] + t[1] + t[2];
        };
        EXPECT_GT(sum(127), 3 * 245) << x;
        EXPECT_LT(sum(0), 3 * 10) << x;
        for (int y = 0; y < 127; ++y)
            EXPECT_LE(sum(y), sum(y + 1)) << x << "," << y;
    }
}

TEST(UiTexturesTest, TheSliderArrowPointsUpOverTheMiddle)
{
    Image arrow;
    DrawSliderArrowImage(arrow);
    ASSERT_EQ(arrow.info.width, 16);
    ASSERT_EQ(arrow.info.height, 16);
    EXPECT_EQ(Texel(arrow, 0, 0)[3], 0);    // the upper corners are clear
    EXPECT_EQ(Texel(arrow, 15, 0)[3], 0);
    EXPECT_GT(Texel(arrow, 8, 3)[3], 128);  // the tip stands over the middle
    EXPECT_EQ(Texel(arrow, 2, 4)[3], 0);
    EXPECT_EQ(Texel(arrow, 8, 10), (std::vector<int>{255, 255, 255, 255}));  // white inside
    EXPECT_EQ(Texel(arrow, 1, 15)[3], 255);  // the base along the bottom edge
    EXPECT_EQ(Texel(arrow, 14, 15)[3], 255);
}

// The corner signs: a plate with a dark rim on a clear ground, blue for the straight road and
// yellow for the rest; each right-hand sign is its left one mirrored, its arrow's dark texels
// on the right of the plate where the left one's are on the left.
TEST(UiTexturesTest, EachCornerSignTurnsItsOwnWay)
{
    EXPECT_EQ(GetSignPictureNames(),
              (std::vector<std::string>{"straight", "leftEasy", "rightEasy", "leftHairpin", "rightHairpin", "leftS",
                                        "rightS", "leftHard", "rightHard", "caution", "tunnel", "water", "rough"}));
    for (const std::string& name : GetSignPictureNames()) {
        Image sign;
        ASSERT_TRUE(DrawSignImage(sign, name.c_str())) << name;
        ASSERT_EQ(sign.info.width, 64);
        ASSERT_EQ(sign.info.height, 64);
        EXPECT_EQ(Texel(sign, 0, 0)[3], 0) << name;     // the clear ground outside the rounded corner
        EXPECT_EQ(Texel(sign, 63, 63)[3], 0) << name;
        const std::vector<int> rim = Texel(sign, 32, 3);  // B, G, R, A
        EXPECT_EQ(rim[3], 255) << name;
        EXPECT_LT(rim[2], 40) << name;
        // The plate beside the symbols, low on the left.
        const std::vector<int> plate = Texel(sign, 10, 54);
        if (name == "straight")
            EXPECT_GT(plate[0], 150) << name;             // blue
        else
            EXPECT_TRUE(plate[2] > 230 && plate[1] > 170 && plate[0] < 60) << name;  // yellow
    }
    // The arrow of "leftHard" ends in a head pointing left at mid height; "rightHard" there is
    // plate, its head on the right.
    Image leftHard, rightHard;
    DrawSignImage(leftHard, "leftHard");
    DrawSignImage(rightHard, "rightHard");
    EXPECT_LT(Texel(leftHard, 16, 30)[2], 40);
    EXPECT_GT(Texel(rightHard, 16, 30)[2], 230);
    EXPECT_LT(Texel(rightHard, 47, 30)[2], 40);
    EXPECT_GT(Texel(leftHard, 47, 30)[2], 230);
    for (const char* side : {"Easy", "Hairpin", "S", "Hard"}) {
        Image left, right;
        DrawSignImage(left, (std::string("left") + side).c_str());
        DrawSignImage(right, (std::string("right") + side).c_str());
        // The arrow's head reaches further out on the side of the turn than its shaft does on
        // the other (dark texels inside the rim, columns counted from the middle).
        int leftMost = 64, rightMost = -1;
        for (int y = 8; y < 56; ++y) {
            for (int x = 8; x < 56; ++x) {
                if (Texel(left, x, y)[2] < 60) {
                    leftMost = std::min(leftMost, x);
                    rightMost = std::max(rightMost, x);
                }
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(Texel(right, x, y)[k], Texel(left, 63 - x, y)[k], 1) << side << " at " << x << "," << y;
            }
        }
        ASSERT_GE(rightMost, 0) << side;
        EXPECT_GT(31.5 - leftMost, rightMost - 31.5 + 3.0) << side << " reaches " << leftMost << " to " << rightMost;
    }
    Image none;
    EXPECT_FALSE(DrawSignImage(none, "none"));
}

// How many texels of two same-sized parts of pictures differ clearly.
int DifferingTexels(Image& a, int ax, int ay, Image& b, int bx, int by, int width, int height)
{
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<int> p = Texel(a, ax + x, ay + y), q = Texel(b, bx + x, by + y);
            int change = 0;
            for (int c = 0; c < 4; ++c)
                change += std::abs(p[c] - q[c]);
            differing += change > 60;
        }
    }
    return differing;
}

TEST(UiTexturesTest, EveryPartKindMakerEngineAndCardHasAPictureOfItsOwn)
{
    // The part and staff kinds: each cell a symbol of its own, not another's in another tint.
    Image kinds;
    DrawPartTypeIcons(kinds);
    ASSERT_EQ(kinds.info.width, kPartIconCell * kPartIconColumns);
    std::string alike;
    for (int a = 0; a < kPartIconCells; ++a) {
        for (int b = a + 1; b < kPartIconCells; ++b) {
            const int differing = DifferingTexels(kinds, (a % kPartIconColumns) * kPartIconCell, (a / kPartIconColumns) * kPartIconCell, kinds,
                                                  (b % kPartIconColumns) * kPartIconCell, (b / kPartIconColumns) * kPartIconCell, kPartIconCell, kPartIconCell);
            if (differing < kPartIconCell * kPartIconCell / 20)
                alike += " " + std::to_string(a) + "~" + std::to_string(b);
        }
    }
    EXPECT_EQ(alike, "");
    // The makers' badges, the cards and the engines likewise.
    Image badges;
    DrawMakerBadges(badges);
    const int makers = int(GetMakerBadgeNames().size());
    ASSERT_EQ(makers, 4);
    for (int a = 0; a < makers; ++a)
        for (int b = a + 1; b < makers; ++b)
            EXPECT_GT(DifferingTexels(badges, 0, a * kMakerBadgeHeight, badges, 0, b * kMakerBadgeHeight, kMakerBadgeWidth,
                                      kMakerBadgeHeight),
                      200)
                << a << "~" << b;
    Image cards;
    DrawCards(cards);
    const int cardCount = int(GetCardNames().size());
    for (int a = 0; a < cardCount; ++a)
        for (int b = a + 1; b < cardCount; ++b)
            EXPECT_GT(DifferingTexels(cards, (a % kCardColumns) * kCardWidth, (a / kCardColumns) * kCardHeight, cards,
                                      (b % kCardColumns) * kCardWidth, (b / kCardColumns) * kCardHeight, kCardWidth, kCardHeight),
                      20)
                << GetCardNames()[a] << "~" << GetCardNames()[b];
    const std::vector<std::string> engineNames = GetEnginePictureNames();
    std::vector<Image> engines(engineNames.size());
    for (std::size_t i = 0; i < engineNames.size(); ++i)
        ASSERT_TRUE(DrawEnginePicture(engines[i], engineNames[i].c_str())) << engineNames[i];
    for (std::size_t a = 0; a < engines.size(); ++a)
        for (std::size_t b = a + 1; b < engines.size(); ++b)
            EXPECT_GT(DifferingTexels(engines[a], 0, 0, engines[b], 0, 0, kPartIconCell, kPartIconCell), 100)
                << engineNames[a] << "~" << engineNames[b];
    Image none;
    EXPECT_FALSE(DrawEnginePicture(none, "engineTwelve"));
}

TEST(UiTexturesTest, EveryFileIsWrittenAsATexture)
{
    ASSERT_TRUE(MakeUiTextures("ui_textures/Resource"));
    const struct {
        const char* path;
        int width, height;
    } files[] = {{"ui_textures/Resource/Interface/frame.tex", 32, 32},
                 {"ui_textures/Resource/Interface/sample.tex", 64, 32},
                 {"ui_textures/Resource/Interface/button.tex", 128, 32},
                 {"ui_textures/Resource/Interface/toggle.tex", 128, 64},
                 {"ui_textures/Resource/Interface/uparrow.tex", 16, 16},
                 {"ui_textures/Resource/Interface/downarrow.tex", 16, 16},
                 {"ui_textures/Resource/Interface/leftarrow.tex", 16, 16},
                 {"ui_textures/Resource/Interface/rightarrow.tex", 16, 16},
                 {"ui_textures/Resource/Interface/Emotion/smile.tex", 16, 16},
                 {"ui_textures/Resource/Interface/Emotion/frown.tex", 16, 16},
                 {"ui_textures/Resource/Interface/digits.tex", 256, 32},
                 {"ui_textures/Resource/Interface/check.tex", 32, 16},
                 {"ui_textures/Resource/Interface/money.tex", 16, 16},
                 {"ui_textures/Resource/Interface/cash.tex", 16, 16},
                 {"ui_textures/Resource/Interface/ui_colorpicker.tex", 256, 128},
                 {"ui_textures/Resource/Interface/SliderArrow.tex", 16, 16},
                 {"ui_textures/Resource/Interface/marker.tex", 32, 32},
                 {"ui_textures/Resource/Interface/Sign/straight.tex", 64, 64},
                 {"ui_textures/Resource/Interface/Sign/rightHairpin.tex", 64, 64},
                 {"ui_textures/Resource/Interface/Sign/rough.tex", 64, 64},
                 {"ui_textures/Resource/Interface/Icon/makers.tex", 128, 128},
                 {"ui_textures/Resource/Interface/Icon/cards.tex", 128, 64},
                 {"ui_textures/Resource/Interface/Icon/engineTurbo.tex", 64, 64}};
    for (const auto& file : files) {
        std::FILE* f = std::fopen(file.path, "rb");
        ASSERT_NE(f, nullptr) << file.path;
        std::vector<std::uint8_t> bytes(1 << 18);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        ImageInfo info;
        info.SetDefaults();
        ASSERT_TRUE(info.ParseTex(bytes.data(), bytes.size())) << file.path;
        EXPECT_EQ(info.width, file.width);
        EXPECT_EQ(info.height, file.height);
        EXPECT_EQ(info.format, IF_RGBA);
        EXPECT_EQ(info.levels, 1);
        EXPECT_EQ(info.clamp, IC_EDGE);
    }
    // No temporary is left behind.
    EXPECT_EQ(std::fopen("ui_textures/Resource/Interface/frame.tex.tmp", "rb"), nullptr);
}

}  // namespace
