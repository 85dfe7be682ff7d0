// The game's tables read at start from the data, each with one of its files replaced by the
// input, as a modder or a damaged disk leaves it: the championships, the licence tests' missions
// and rewards, the race rewards, the staff, the shop and part rules, the AI players and the chat
// word filter. The rest of the data is the game's own (the source data folder). Each table is
// read and then asked what the game asks of it; nothing may crash, hang or break a sanitizer rule,
// and what a table hands out stays within its bounds.
//
// Input: the first byte picks the file (modulo the list below), the rest is its text.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/AbuseFilter.h"
#include "game/AiOpponents.h"
#include "game/Championships.h"
#include "game/DataDigests.h"
#include "game/LicenseRewards.h"
#include "game/PartRules.h"
#include "game/RaceAssists.h"
#include "game/RaceRewards.h"
#include "tests/support/TestPaths.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct TableFile {
    const char* path;   // under "Data/"
    void (*use)();      // reads the tables that come from it and asks them
};

const int kCars[] = {101, 102, 103, 104, 105, 0, -1, 9999};

void UseLicences()
{
    LoadLicenseData();
    const LicenseRewardContext context{[](int mission) { return mission % 4; }, [] { return std::uint32_t(7); }};
    for (int mission = -1; mission <= kLicenseMissionCapacity; ++mission) {
        RewardRecord rewards[kMaxLicenseRewards];
        const int count = GetLicenseRewards(mission, 0, 3, rewards, context);
        if (count < 0 || count > kMaxLicenseRewards)
            std::abort();
    }
    IsLicenseCentreOpen();
}

void UseChampionships()
{
    LoadChampionships();
    for (int i = -1; i <= GetChampionshipCount(); ++i) {
        GetChampionship(i);
        for (int car : kCars)
            IsCarAllowedInChampionship(i, car);
    }
    ClearChampionships();
}

void UseRewards()
{
    LoadRewardTables();
    LoadTeamPointTable();
    const Price base{};
    for (int rank = 0; rank < 8; ++rank) {
        RaceReward reward;
        CalcRacePoints(reward, 1, 1, 3, 8, rank, 3, rank % 6, rank & 1, 100 * rank, base, rank & 2);
        RaceRewardTotal(reward);
        TeamPoint(rank + 1, 1000 * rank);
    }
    std::vector<RewardRecord> jackpot;
    DrawJackpot(jackpot, 1.5);
    for (int level = -1; level < 100; level += 7)
        DriverExpForLevel(level);
    GetRewardTables() = RewardTables();
    ResetRefundRatios();
}

void UsePartsAndStaff()
{
    for (int car : kCars) {
        std::uint8_t digest[kDataDigestSize];
        MakeCarDataDigest(car, digest);
        Price price;
        GetCarPrice(car, price);
        GetCarRefund(car, 50);
        GetCarLifespan(car);
        for (int type = -1; type <= kNoPartType; ++type) {
            std::vector<int> parts;
            GetAvailableParts(car, type, parts);
            parts.push_back(-1);
            parts.push_back(1);
            for (int part : parts) {
                GetPartPrice(car, type, part, price);
                GetPartRefund(car, type, part, 100);
                GetPartRepeat(type, part);
                PartExistsForCar(car, type, part);
            }
            GetRandomCarPart(car, type, true);
            GetDefaultGlobalPart(type);
        }
    }
    std::uint8_t digest[kDataDigestSize];
    MakeStaffDataDigest(digest);
    for (int type = -1; type < 5; ++type)
        for (int id = -1; id < 12; ++id) {
            Price price;
            GetStaffPrice(type, id, price);
        }
    for (int n = -1; n < 12; ++n) {
        Price price;
        GetGarageSlotPrice(n, price);
    }
    ResetRefundRatios();
}

void UseAi()
{
    LoadAiPlayers();
    for (int i = -1; i <= GetAiPlayerCount(); ++i) {
        const AiPlayer* player = GetAiPlayer(i);
        if (player)
            ComputeAiCarFactors(*player, 0.5f, 1.0f);
        FindAiPlayer(i);
    }
    for (int difficulty = -1; difficulty < 6; ++difficulty)
        GetQuickRaceDifficultyFactor(difficulty);
    const AssistTables tables = AssistTables::Read(GetDataRoot());
    for (float gap : {-100.0f, 0.0f, 5.0f, 50.0f, 500.0f, 1e9f})
        tables.CatchUp(gap);
    ClearAiPlayers();
}

// The word filter reads its file itself: the input is written where it looks.
std::string gScratch;

void UseAbuseFilter()
{
    AbuseFilter filter;
    filter.Load("Data/abuse.g");
    std::u16string chat = u"hello there, you FOOL and \uD55C\uAE00 words";
    filter.MaskWords(chat);
    filter.IsNameClean(u"Driver\uD55C");
}

const TableFile kFiles[] = {
    {"license.g", &UseLicences},
    {"licenseReward.g", &UseLicences},
    {"championship.g", &UseChampionships},
    {"reward.g", &UseRewards},
    {"staff.g", &UsePartsAndStaff},
    {"shop.g", &UsePartsAndStaff},
    {"globalParts.g", &UsePartsAndStaff},
    {"part/engine.g", &UsePartsAndStaff},
    {"car/sample.g", &UsePartsAndStaff},
    {"ai.g", &UseAi},
    {"carphysics.g", &UseAi},
    {"abuse.g", &UseAbuseFilter},
};

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The node of a file of the data root, by its path under "Data/".
DataNode* FileNode(const char* path)
{
    return GetDataRoot()->FindFileNode((std::string(GetDataRoot()->Name()) + "/" + path).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A copy of the game's source data in a scratch folder, which the resource manager serves.
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    gScratch = std::string(shm) + "/fuzz_game_data_tables." + std::to_string(getpid());
    const std::string copy = "rm -rf '" + gScratch + "' && mkdir -p '" + gScratch + "' && cp -r '" + GameSourcePath("/Asset/Data' '") + gScratch + "/Data'";
    if (std::system(copy.c_str()) != 0)
        std::abort();
    std::atexit([] { std::system(("rm -rf '" + gScratch + "'").c_str()); });
    CreateResourceManager(gScratch.c_str());
    if (!IdCatalog::Load("Data/id.g") || !LoadStringTable("Data/string/english.g"))
        std::abort();
    CreateDataRoot((gScratch + "/Data").c_str());
    for (const TableFile& file : kFiles)
        if (!FileNode(file.path))
            std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const TableFile& file = kFiles[data[0] % (sizeof kFiles / sizeof kFiles[0])];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::string onDisk = gScratch + "/Data/" + file.path;
    const std::string original = ReadWhole(onDisk);

    DataNode* node = FileNode(file.path);
    node->ParseBuffer(text, size - 1);
    std::FILE* out = std::fopen(onDisk.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(text, 1, size - 1, out);
    std::fclose(out);

    file.use();

    // The game's own file back, for the next input.
    node->ParseBuffer(original.data(), original.size());
    out = std::fopen(onDisk.c_str(), "wb");
    std::fwrite(original.data(), 1, original.size(), out);
    std::fclose(out);
    return 0;
}
