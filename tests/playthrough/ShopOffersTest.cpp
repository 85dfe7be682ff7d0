// What the shops offer, priced from the game's built data as an offline player meets it: every
// car of the dealer, every part and decal of the tuning shop and every member of the staff agency
// has a price in money (an offline profile holds no cash, so a cash price could never be paid),
// and the race winnings, the licence gifts and the prices stand in a playable proportion. Read
// from the run directory's "Resource/Data", as the game reads it.

#include "core/DataNode.h"
#include "car/PartCounts.h"
#include "car/PartTypes.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/PartRules.h"
#include "game/RaceRewards.h"
#include "net/ProtocolRecords.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The part types on the tuning shop's pages (dress-up, engine, driveline, wheels, decals,
// others); the rest (a car's chassis, its driver figure ...) are never sold.
constexpr int kShopTypes[] = {1,  9,  12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 5,  22, 23, 24, 25, 27, 28, 6,  7,  10, 11,
                              26, 29, 30, 40, 41, 42, 43, 2,  37, 31, 33, 34, 36, 38, 39, 44};

class ShopOffersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateResourceManager(GameRunPath("/Resource"));
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        root = CreateDataRoot(GameRunPath("/Resource/Data"));
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->FindChild("reward"), nullptr) << "no built data in " << GameRunPath("/Resource/Data");
        ResetRefundRatios();
    }
    void TearDown() override
    {
        DestroyDataRoot();
        IdCatalog::Clear();
    }

    static std::vector<std::string> Names(const char* type)
    {
        std::vector<std::string> names;
        IdCatalog::GetNames(type, names);
        return names;
    }
    // The part a car comes with for a part type (0: none).
    int DefaultPart(const std::string& car, const char* type) const
    {
        const DataNode* part = root->Find((car + ".defaultParts." + type).c_str());
        return part ? IdCatalog::IdOf(type, part->Value("")) : 0;
    }
    // A price an offline player can pay: money above zero and no cash.
    static std::string Unpayable(const Price& price)
    {
        if (price.cash != 0)
            return "asks " + std::to_string(price.cash) + " cash";
        if (price.money <= 0)
            return "has no price";
        return "";
    }
    // What every car offers for a part type but its own default part: the tuning shop's list.
    // Engines come from every car; the shop offers those of cars near the car's class.
    std::vector<std::pair<std::string, int>> Offered(int type) const
    {
        std::vector<std::pair<std::string, int>> offered;
        const char* typeName = IdCatalog::NameOf("partType", type);
        for (const std::string& car : Names("car")) {
            const int carId = IdCatalog::IdOf("car", car.c_str());
            std::vector<int> ids;
            if (type == kPartEngine) {
                for (const std::string& engine : Names("engine"))
                    ids.push_back(IdCatalog::IdOf("engine", engine.c_str()));
            } else if (IsGlobalPartType(type)) {
                GetGlobalParts(type, ids);
            } else {
                GetAvailableParts(carId, type, ids);
            }
            for (int id : ids) {
                if (id != DefaultPart(car, typeName))
                    offered.emplace_back(car, id);
            }
        }
        return offered;
    }
    // The money of a race won: the quick race's field of four, the first course, the lowest
    // class, an owned car (no charge).
    static std::int32_t WinPrize(int racers = 4)
    {
        RaceReward reward;
        CalcRacePoints(reward, 1, 0, 1, racers, 0, 1, 0, true, 0, Price(), 0);
        return static_cast<std::int32_t>(reward.TotalPrize());
    }

    // The cars a reward ("car car.x") gives, below node.
    static void CollectGiftCars(const DataNode* node, std::vector<std::string>& cars)
    {
        for (const DataNode* child = node ? node->FirstChild() : nullptr; child; child = child->Next()) {
            if (std::string_view(child->Name()) == "car" && child->FirstChild() && !child->FirstChild()->FirstChild())
                cars.push_back(child->Value(""));
            CollectGiftCars(child, cars);
        }
    }

    DataNode* root = nullptr;
};

TEST_F(ShopOffersTest, EveryCarTheDealerSellsCostsMoneyOnly)
{
    std::string unpayable;
    for (const std::string& car : Names("car")) {
        Price price;
        GetCarPrice(IdCatalog::IdOf("car", car.c_str()), price);
        if (const std::string why = Unpayable(price); !why.empty())
            unpayable += "  " + car + " " + why + "\n";
    }
    EXPECT_EQ(unpayable, "");
}

TEST_F(ShopOffersTest, EveryPartAndDecalTheTuningShopSellsCostsMoneyOnly)
{
    std::string unpayable;
    int checked = 0;
    for (int type : kShopTypes) {
        for (const auto& [car, id] : Offered(type)) {
            // Hidden parts and parts locked until an item opens them count too: they are sold
            // once opened.
            const int carId = IdCatalog::IdOf("car", car.c_str());
            ++checked;
            Price price;
            GetPartPrice(IsGlobalPartType(type) ? 0 : carId, type, id, price);
            if (const std::string why = Unpayable(price); !why.empty())
                unpayable += "  " + car + " " + IdCatalog::NameOf("partType", type) + " " + IdCatalog::NameOf(IdCatalog::NameOf("partType", type), id) + " " + why + "\n";
        }
    }
    EXPECT_GT(checked, 20) << "too few parts found to be looking at the shop's data";
    EXPECT_EQ(unpayable, "");
}

TEST_F(ShopOffersTest, EveryStaffMemberTheAgencyOffersCostsMoneyOnly)
{
    std::string unpayable;
    int offered = 0;
    for (int type = 0; type < kStaffTypeCount; ++type) {
        for (const std::string& name : Names(StaffTypeName(type))) {
            const DataNode* member = root->Find(("staff." + name).c_str());
            ASSERT_NE(member, nullptr) << name;
            if (member->FindChild("isAI"))
                continue;
            ++offered;
            Price price;
            GetStaffPrice(type, IdCatalog::IdOf(StaffTypeName(type), name.c_str()), price);
            if (const std::string why = Unpayable(price); !why.empty())
                unpayable += "  " + name + " " + why + "\n";
        }
    }
    EXPECT_GE(offered, 5);
    EXPECT_EQ(unpayable, "");
}

TEST_F(ShopOffersTest, RaceWinningsPayForTheShopsWithinAFewRaces)
{
    ASSERT_TRUE(LoadRewardTables());
    const std::int32_t win = WinPrize();
    ASSERT_GT(win, 0);
    // The cheapest member of each staff type and the cheapest paint: a few wins away.
    for (int type = 0; type < kStaffTypeCount; ++type) {
        std::int32_t cheapest = INT_MAX;
        for (const std::string& name : Names(StaffTypeName(type))) {
            if (root->Find(("staff." + name + ".isAI").c_str()))
                continue;
            Price price;
            GetStaffPrice(type, IdCatalog::IdOf(StaffTypeName(type), name.c_str()), price);
            cheapest = std::min(cheapest, price.money);
        }
        EXPECT_LE(cheapest, 4 * win) << StaffTypeName(type) << ": the cheapest costs " << cheapest << ", a win pays " << win;
    }
    std::int32_t cheapestPaint = INT_MAX;
    for (const auto& [car, id] : Offered(kPartPaint)) {
        Price price;
        GetPartPrice(IdCatalog::IdOf("car", car.c_str()), kPartPaint, id, price);
        cheapestPaint = std::min(cheapestPaint, price.money);
    }
    EXPECT_LE(cheapestPaint, win) << "a win pays " << win;
    // A car given away (by a licence test or the jackpot) sells for a handful of wins, not for a
    // season of them.
    std::vector<std::string> gifts;
    for (const DataNode* mission = root->FindChild("license")->FirstChild(); mission; mission = mission->Next())
        CollectGiftCars(mission->FindChild("reward"), gifts);
    CollectGiftCars(root->FindChild("licenseReward"), gifts);
    CollectGiftCars(root->Find("reward.jackpot"), gifts);
    ASSERT_FALSE(gifts.empty());
    for (const std::string& car : gifts) {
        const std::int32_t refund = GetCarRefund(IdCatalog::IdOf("car", car.c_str()), 100);
        EXPECT_LE(refund, 8 * win) << car << " sells for " << refund << ", a win pays " << win;
    }
    // Finishing pays less than winning, and a full field pays more than a small one.
    RaceReward last;
    CalcRacePoints(last, 1, 0, 1, 4, 3, 1, 0, true, 0, Price(), 0);
    EXPECT_LT(last.TotalPrize(), win);
    EXPECT_GT(WinPrize(12), win);
}

TEST_F(ShopOffersTest, EveryDecalHasItsPrice)
{
    std::vector<int> decals;
    GetGlobalParts(kPartDecal, decals);
    ASSERT_FALSE(decals.empty());
    for (int id : decals) {
        Price price;
        GetPartPrice(0, kPartDecal, id, price);
        EXPECT_EQ(Unpayable(price), "") << IdCatalog::NameOf("decal", id);
    }
}

}  // namespace

namespace {

// What a picture definition shows: its file, the part of it, its tint.
std::string PictureKey(const DataNode* image)
{
    if (!image)
        return "";
    std::string key = image->GetString("file", "");
    for (const char* field : {"x", "y", "width", "height", "color"})
        key += std::string(" ") + field + "=" + image->GetString(field, "-");
    return key;
}

// The UI data's image definitions by id ("image ( id xPartImg, ... )"), at any depth.
void CollectImages(const DataNode* node, std::map<std::string, const DataNode*>& images)
{
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::string_view(child->Name()) == "image" && child->FindChild("id"))
            images.emplace(child->GetString("id", ""), child);
        CollectImages(child, images);
    }
}

// Every picture stands for one thing only: the same key twice is reported with both owners.
class PictureRegister {
public:
    void Add(const std::string& owner, const std::string& key)
    {
        if (key.empty() || key.rfind("-", 0) == 0) {
            problems += "  " + owner + " has no picture\n";
            return;
        }
        if (key.find("Interface/sample.tex") != std::string::npos)
            problems += "  " + owner + " shows the sample picture\n";
        const std::string file = key.substr(0, key.find(' '));
        if (!std::filesystem::exists(std::filesystem::path(GameRunPath("/Resource")) / file))
            problems += "  " + owner + ": no built " + file + "\n";
        const auto [it, added] = owners.emplace(key, owner);
        if (!added)
            problems += "  " + owner + " looks like " + it->second + "\n";
    }
    std::string problems;

private:
    std::map<std::string, std::string> owners;
};

TEST_F(ShopOffersTest, EveryMakerPartKindAndCardHasAPictureOfItsOwn)
{
    PictureRegister makers;
    for (const std::string& maker : Names("manufacturer"))
        makers.Add("maker " + maker, PictureKey(root->Find(("maker." + maker + ".image").c_str())));
    EXPECT_EQ(makers.problems, "");

    std::map<std::string, const DataNode*> images;
    CollectImages(root->FindChild("ui"), images);
    PictureRegister kinds;
    for (int type = 0; type < kPartTypeCount; ++type) {
        const std::string id = std::string(IdCatalog::NameOf("partType", type)) + "PartImg";
        kinds.Add(id, images.count(id) ? PictureKey(images[id]) : "");
    }
    for (int type = 0; type < kStaffTypeCount; ++type) {
        const std::string id = std::string(StaffTypeName(type)) + "StaffImg";
        kinds.Add(id, images.count(id) ? PictureKey(images[id]) : "");
    }
    EXPECT_EQ(kinds.problems, "");
    // The class and drive cards name what they stand for.
    PictureRegister cards;
    for (const char* card : {"L0", "L1", "L2", "L3", "L4", "L5", "F", "FF", "FR", "MR", "4WD"}) {
        const std::string id = std::string("card") + card;
        cards.Add(id, images.count(id) ? PictureKey(images[id]) : "");
        if (images.count(id) && std::string_view(images[id]->GetString("file", "")) == "Common/white.tex")
            cards.problems += "  " + id + " is a blank plate\n";
    }
    EXPECT_EQ(cards.problems, "");
}

TEST_F(ShopOffersTest, EveryPartPictureOfTheShopListsIsItsOwn)
{
    PictureRegister parts;
    const DataNode* pictures = root->FindChild("partImages");
    ASSERT_NE(pictures, nullptr);
    for (const DataNode* entry = pictures->FirstChild(); entry; entry = entry->Next())
        parts.Add(std::string("partImages.") + entry->Name(), PictureKey(entry->FindChild("image")));
    // The engines show pictures of their own.
    for (const std::string& engine : Names("engine")) {
        const char* icon = root->Find(("part.engine." + engine).c_str()) ? root->Find(("part.engine." + engine).c_str())->GetString("icon", "") : "";
        parts.Add("engine " + engine, std::string(icon) + " x=- y=- width=- height=- color=-");
    }
    EXPECT_EQ(parts.problems, "");
    // A part a list shows by its text has its picture.
    std::string unpictured;
    for (int type : kShopTypes) {
        if (type == kPartEngine || type == kPartPaint || type == kPartDecal || type == kPartRim || type == kPartInchUp ||
            type == kPartToy)
            continue;   // engines, paints, decals, rims, wheel sizes and toys are pictured otherwise
        for (const auto& [car, id] : Offered(type)) {
            const char* typeName = IdCatalog::NameOf("partType", type);
            const std::string part = IdCatalog::NameOf(typeName, id);
            const DataNode* data = root->Find((car + "." + typeName + "." + part).c_str());
            if (!data)
                data = root->Find((std::string("part.") + typeName + "." + part).c_str());
            const char* text = data ? data->GetString("text", "") : "";
            if (text[0] != '$' || !pictures->FindChild(text + 1))
                unpictured += "  " + car + " " + typeName + " " + part + " (text \"" + text + "\")\n";
        }
    }
    EXPECT_EQ(unpictured, "");
}

TEST_F(ShopOffersTest, EveryStaffMemberTheAgencyShowsHasAFigureAndItsMotions)
{
    namespace fs = std::filesystem;
    const fs::path resource = GameRunPath("/Resource");
    std::string missing;
    for (int type = 0; type < kStaffTypeCount; ++type) {
        for (const std::string& name : Names(StaffTypeName(type))) {
            const DataNode* member = root->Find(("staff." + name).c_str());
            ASSERT_NE(member, nullptr) << name;
            const std::string folder = member->GetString("folder", "");
            const std::string mesh = member->GetString("mesh", "");
            if (folder.empty() || mesh.empty() || !fs::exists(resource / folder / mesh))
                missing += "  " + name + ": no figure (" + folder + "/" + mesh + ")\n";
            // The agency shows a member with the "shop" motions, the garage with "garage".
            for (const char* set : {"shop", "garage"}) {
                const DataNode* motions = member->Find((std::string("animation.") + set).c_str());
                if (!motions || !motions->FirstChild())
                    missing += "  " + name + ": no " + set + " motions\n";
                for (const DataNode* motion = motions ? motions->FirstChild() : nullptr; motion; motion = motion->Next()) {
                    if (!fs::exists(resource / folder / motion->Name()))
                        missing += "  " + name + ": no built " + folder + "/" + motion->Name() + "\n";
                }
            }
        }
    }
    EXPECT_EQ(missing, "");
}

}  // namespace
