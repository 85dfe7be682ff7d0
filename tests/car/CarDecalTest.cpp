// The number and sponsor decals painted into a car's body picture: the number's cell of the 4 x 4
// plate sheet, the sponsor's logo by shape, the layout rectangle from the data, and every refusal
// (a number outside the plate, no picture, a rectangle not inside the body picture, a plate too
// small to cut) with its one log line and the body picture left as it was. The data and pictures
// are the game's own, read from the run directory's "Resource/" as the game reads them.

#include "car/looks/CarDecal.h"
#include "tests/support/TestPaths.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "render/Image.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

// The pixel at (x, y) with y counted from the top, as r, g, b, a.
Rgba PixelAt(const Image& image, int x, int y)
{
    const int row = image.info.height - 1 - y;
    const std::uint8_t* p = image.GetLevelData(0) + 4 * (std::size_t(row) * image.info.width + x);
    return Rgba{p[2], p[1], p[0], p[3]};
}

void SetPixel(Image& image, int x, int y, const Rgba& c)
{
    const int row = image.info.height - 1 - y;
    std::uint8_t* p = image.GetLevelData(0) + 4 * (std::size_t(row) * image.info.width + x);
    p[0] = std::uint8_t(c[2]);
    p[1] = std::uint8_t(c[1]);
    p[2] = std::uint8_t(c[0]);
    p[3] = std::uint8_t(c[3]);
}

// A picture of size filled with one colour.
RefPtr<Image> Plain(int width, int height, const Rgba& c)
{
    auto image = RefPtr<Image>::Adopt(new Image);
    image->Init(width, height, 1, 1, IF_RGBA);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(*image, x, y, c);
    image->name = "test";
    return image;
}

// The colour of the cell whose top-left corner is (x, top), rows from the top: unique per cell.
Rgba CellColour(int x, int top)
{
    return Rgba{40 + x / 2, 40 + top / 2, 200, 255};
}

// A 256 x 256 number plate whose 64 x 64 cells each have their own colour.
RefPtr<Image> ColouredPlate()
{
    RefPtr<Image> plate = Plain(256, 256, Rgba{0, 0, 0, 0});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            SetPixel(*plate, x, y, CellColour(x / 64 * 64, y / 64 * 64));
    return plate;
}

class CarDecalTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
    }
    static void TearDownTestSuite()
    {
        DestroyDataRoot();
        IdCatalog::Clear();
        DestroyResourceManager();
    }

    // The base picture all blends go into: 512 x 512, clear.
    RefPtr<Image> base = Plain(512, 512, Rgba{0, 0, 0, 0});
};

TEST_F(CarDecalTest, TheNumberIsCutFromItsCellCountedFromTheBottomLeft)
{
    const struct {
        int number;
        int cellX;
        int cellTop;
    } cases[] = {{0, 0, 192}, {5, 64, 128}, {15, 192, 0}, {3, 192, 192}, {12, 0, 0}};
    for (const auto& c : cases) {
        RefPtr<Image> body = Plain(512, 512, Rgba{0, 0, 0, 0});
        CarNumberDecal decal;
        decal.SetImage(ColouredPlate().Get());
        decal.SetRect(100, 300, 32, 40);
        decal.SetValue(c.number);
        LogCapture log;
        ASSERT_TRUE(decal.Blend(body.Get(), "sample")) << c.number << log.All();
        EXPECT_TRUE(log.Lines().empty()) << log.All();
        const Rgba expected = CellColour(c.cellX, c.cellTop);
        // Every corner of the rectangle and its middle carry the cell; the texels around it none.
        for (auto [x, y] : {std::pair{100, 300}, {131, 300}, {100, 339}, {131, 339}, {115, 320}})
            EXPECT_EQ(PixelAt(*body, x, y), expected) << "number " << c.number << " at " << x << "," << y;
        for (auto [x, y] : {std::pair{99, 320}, {132, 320}, {115, 299}, {115, 340}})
            EXPECT_EQ(PixelAt(*body, x, y)[3], 0) << "number " << c.number << " outside at " << x << "," << y;
    }
}

TEST_F(CarDecalTest, ASponsorLogoIsResizedIntoItsRectangleAndBlendedByItsAlpha)
{
    // The body picture painted grey; the logo half opaque red.
    RefPtr<Image> body = Plain(512, 512, Rgba{100, 100, 100, 255});
    CarSponsorDecal decal;
    decal.SetImage(Plain(16, 8, Rgba{255, 0, 0, 128}).Get());
    decal.SetRect(10, 20, 64, 32);
    ASSERT_TRUE(decal.Blend(body.Get(), "sample"));
    const Rgba blended = PixelAt(*body, 40, 30);
    EXPECT_NEAR(blended[0], 177, 2);
    EXPECT_NEAR(blended[1], 49, 2);
    EXPECT_EQ(blended[3], 255);
    EXPECT_EQ(PixelAt(*body, 73, 51), blended);                       // the rectangle's last texel
    EXPECT_EQ(PixelAt(*body, 74, 30), (Rgba{100, 100, 100, 255}));     // right of it
    EXPECT_EQ(PixelAt(*body, 40, 52), (Rgba{100, 100, 100, 255}));     // below it
}

TEST_F(CarDecalTest, DecalsThatCannotBePaintedAreRefusedWithOneLineAndTouchNothing)
{
    const struct {
        const char* what;
        int kind;
        int value;
        int left, top, width, height;
        int plateSize;  // 0: no picture
        const char* line;
    } cases[] = {
        {"number 16", 1, 16, 0, 0, 32, 32, 256, "Can't blend car decal because of invalid numberplate"},
        {"number -1", 1, -1, 0, 0, 32, 32, 256, "Can't blend car decal because of invalid numberplate"},
        {"no plate", 1, 3, 0, 0, 32, 32, 0, "Can't blend car decal because of no base texture or decal texture for sample"},
        {"no logo", 2, 1, 0, 0, 32, 32, 0, "Can't blend car decal because of no base texture or decal texture for sample"},
        {"plate 3 x 3", 1, 0, 0, 0, 32, 32, 3, "smaller than 4 x 4"},
        {"past the right edge", 2, 1, 500, 0, 13, 32, 64, "is not inside the body texture"},
        {"past the bottom", 1, 2, 0, 490, 32, 23, 256, "is not inside the body texture"},
        {"left of the picture", 2, 1, -1, 0, 8, 8, 64, "is not inside the body texture"},
        {"above the picture", 2, 1, 0, -4, 8, 8, 64, "is not inside the body texture"},
        {"width 0", 2, 1, 0, 0, 0, 8, 64, "is not inside the body texture"},
        {"height -5", 1, 4, 0, 0, 8, -5, 256, "is not inside the body texture"},
    };
    for (const auto& c : cases) {
        RefPtr<Image> body = Plain(512, 512, Rgba{9, 9, 9, 255});
        const std::vector<std::uint8_t> before(body->GetLevelData(0), body->GetLevelData(0) + 512 * 512 * 4);
        std::unique_ptr<CarDecal> decal(c.kind == 1 ? static_cast<CarDecal*>(new CarNumberDecal)
                                                    : static_cast<CarDecal*>(new CarSponsorDecal));
        if (c.plateSize > 0)
            decal->SetImage(Plain(c.plateSize, c.plateSize, Rgba{255, 255, 255, 255}).Get());
        decal->SetRect(c.left, c.top, c.width, c.height);
        decal->SetValue(c.value);
        LogCapture log;
        EXPECT_FALSE(decal->Blend(body.Get(), "sample")) << c.what;
        ASSERT_EQ(log.Lines().size(), 1u) << c.what << ": " << log.All();
        EXPECT_NE(log.Lines()[0].find(c.line), std::string::npos) << c.what << ": " << log.All();
        EXPECT_EQ(std::memcmp(before.data(), body->GetLevelData(0), before.size()), 0) << c.what;
    }
    // No body picture at all.
    CarSponsorDecal decal;
    decal.SetImage(Plain(8, 8, Rgba{255, 255, 255, 255}).Get());
    decal.SetRect(0, 0, 8, 8);
    LogCapture log;
    EXPECT_FALSE(decal.Blend(nullptr, "sample"));
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
}

TEST_F(CarDecalTest, TheLayoutComesFromTheCarsDecalLayoutEntry)
{
    DataNode car;
    ASSERT_TRUE(car.ParseText("decalLayout sampleLayout\n"));
    DataNode number, unknown;
    ASSERT_TRUE(number.ParseText("number\n"));
    CarNumberDecal decal;
    decal.LoadLayout(&car, number.FirstChild());
    EXPECT_EQ(decal.GetLeft(), 112);
    EXPECT_EQ(decal.GetTop(), 142);
    EXPECT_EQ(decal.GetWidth(), 32);
    EXPECT_EQ(decal.GetHeight(), 32);

    // A decal the layout does not name keeps its rectangle.
    ASSERT_TRUE(unknown.ParseText("nowhere\n"));
    decal.SetRect(1, 2, 3, 4);
    decal.LoadLayout(&car, unknown.FirstChild());
    EXPECT_EQ(decal.GetLeft(), 1);
    EXPECT_EQ(decal.GetWidth(), 3);
    EXPECT_EQ(decal.GetHeight(), 4);

    // An entry without "right" and "bottom": width 1 - left, height 1 - top.
    DataNode* root = GetDataRoot();
    ASSERT_NE(root->FindChild("decalLayout"), nullptr);
    DataNode parsed("__none__");
    const char text[] = "testLayout\n    corner\n        left 5\n        top 7\n";
    ASSERT_TRUE(parsed.ParseBuffer(text, sizeof text - 1));
    root->FindChild("decalLayout")->AppendChild(parsed.RemoveChild(parsed.FirstChild()));
    DataNode other, corner;
    ASSERT_TRUE(other.ParseText("decalLayout testLayout\n"));
    ASSERT_TRUE(corner.ParseText("corner\n"));
    decal.LoadLayout(&other, corner.FirstChild());
    EXPECT_EQ(decal.GetLeft(), 5);
    EXPECT_EQ(decal.GetTop(), 7);
    EXPECT_EQ(decal.GetWidth(), -4);
    EXPECT_EQ(decal.GetHeight(), -6);
    // Which the blend then refuses.
    decal.SetImage(ColouredPlate().Get());
    decal.SetValue(1);
    LogCapture log;
    EXPECT_FALSE(decal.Blend(base.Get(), "sample"));
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
}

TEST_F(CarDecalTest, TheSampleCarsDecalsLoadTheirPicturesFromTheData)
{
    DataNode* root = GetDataRoot();
    const DataNode* car = root->Find("car.sample");
    ASSERT_NE(car, nullptr);
    const DataNode* decals = car->FindChild("carDecal");
    ASSERT_NE(decals, nullptr);
    DecalFactoryMap factory;

    // The number: the plate sheet from the car's folder.
    std::unique_ptr<CarDecal> number(factory.Create(decals->FindChild("number")->GetInt("type", 0)));
    ASSERT_NE(dynamic_cast<CarNumberDecal*>(number.get()), nullptr);
    number->Load(car, decals->FindChild("number"));
    ASSERT_NE(number->GetImage(), nullptr);
    EXPECT_EQ(number->GetImage()->name, "Car/Sample/numberPlate.tex");
    EXPECT_EQ(number->GetImage()->info.width, 256);

    // Sponsors: the shape the entry names, "square" when it names none.
    const struct {
        const char* entry;
        const char* picture;
    } sponsors[] = {{"sponsorFront", "Car/Decal/blueWaveStrip.tex"}, {"sponsorRear", "Car/Decal/redArrowSquare.tex"}};
    for (const auto& s : sponsors) {
        const DataNode* node = decals->FindChild(s.entry);
        ASSERT_NE(node, nullptr) << s.entry;
        std::unique_ptr<CarDecal> sponsor(factory.Create(node->GetInt("type", 0)));
        ASSERT_NE(dynamic_cast<CarSponsorDecal*>(sponsor.get()), nullptr) << s.entry;
        sponsor->SetValue(IdCatalog::IdOf("sponsor", node->GetString("sponsor", "")));
        sponsor->Load(car, node);
        ASSERT_NE(sponsor->GetImage(), nullptr) << s.entry;
        EXPECT_EQ(sponsor->GetImage()->name, s.picture);
        EXPECT_GT(sponsor->GetWidth(), 0) << s.entry;
    }

    // A sponsor the catalog does not know has no picture; its blend says so.
    CarSponsorDecal stranger;
    stranger.SetValue(999);
    stranger.Load(car, decals->FindChild("sponsorRear"));
    EXPECT_EQ(stranger.GetImage(), nullptr);
    LogCapture log;
    EXPECT_FALSE(stranger.Blend(base.Get(), "sample"));
    EXPECT_EQ(log.Lines().size(), 1u);

    EXPECT_EQ(factory.Create(3), nullptr);
    EXPECT_EQ(factory.Create(0), nullptr);
}

TEST_F(CarDecalTest, TheShippedPlateHasEveryNumbersPlateInItsCell)
{
    RefPtr<Image> plate = RefPtr<Image>::Adopt(LoadDecalImage("Car/Sample/numberPlate.tex"));
    ASSERT_NE(plate.Get(), nullptr);
    // Every cell: clear at its corner, a white face with black ink inside.
    for (int number = 0; number < 16; ++number) {
        const int x = (number % 4) * 64, top = (3 - number / 4) * 64;
        EXPECT_EQ(PixelAt(*plate, x, top)[3], 0) << number;
        int ink = 0, face = 0;
        for (int y = top + 8; y < top + 56; ++y) {
            for (int px = x + 8; px < x + 56; ++px) {
                const Rgba c = PixelAt(*plate, px, y);
                ink += c[0] < 40 && c[3] == 255;
                face += c[0] > 230 && c[1] > 230 && c[3] == 255;
            }
        }
        EXPECT_GT(ink, 100) << number;
        EXPECT_GT(face, 400) << number;
    }
    LogCapture log;
    EXPECT_EQ(RefPtr<Image>::Adopt(LoadDecalImage("Car/Decal/noSuchDecal.tex")).Get(), nullptr);
}

}  // namespace
