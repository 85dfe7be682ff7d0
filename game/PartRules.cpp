/*
 * Answers from the loaded data tree whether a part exists or is locked, what a car, part, staff
 * member or garage slot costs, and what a sale pays back. Ids are turned into names through the id
 * catalogue, and the names form the paths looked up in the tree. A car's own entry for a part goes
 * before the shared tables, and a part's amounts may be percentages of a car's price. The two
 * refund ratios and the set of price faults already logged live between calls until
 * ResetRefundRatios clears them.
 */
#include "game/PartRules.h"

#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/StringTable.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The refund ratios, read on the first refund of their kind.
struct RefundRatio {
    // Stays false until CachedRatio has filled value, so the table is looked up once per kind and
    // not at each refund.
    bool read = false;
    double value = 0.0;
};
RefundRatio gCarRefundRatio;
RefundRatio gPartRefundRatio;

const DataNode* Root()
{
    return GetDataRoot();
}

const char* CarName(int carId)
{
    return IdCatalog::NameOf("car", carId);
}

const DataNode* CarNode(int carId)
{
    const char* name = CarName(carId);
    // The catalogue name of a car already carries the "car." prefix, so it serves directly as the
    // path in the tree.
    return name && Root() ? Root()->Find(name) : nullptr;
}

const char* PartName(int partType, int partId)
{
    const char* type = PartTypeName(partType);
    return type ? IdCatalog::NameOf(type, partId) : nullptr;
}

std::int32_t Saturate(long long value)
{
    // 3000000000 becomes 2147483647 instead of wrapping to a negative number.
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max()));
}

std::int32_t TruncatePartValue(double value)
{
    // Infinity and NaN have no whole number to cut to, so they give 0.
    if (!std::isfinite(value))
        return 0;
    // The clamp keeps the double inside the range of long long, since a cast from outside it is
    // undefined; Saturate then narrows the result to 32 bits.
    return Saturate(static_cast<long long>(std::clamp(value, -9.0e18, 9.0e18)));
}

// A money or cash text: a share of amount when it ends in "%", else its value; empty gives 0.
std::int32_t ReadPartAmount(const char* text, std::int32_t amount)
{
    if (!text || !text[0])
        return 0;
    const std::size_t length = std::strlen(text);
    // With amount 5000, "20%" gives 1000 and "800" gives 800.
    if (text[length - 1] == '%')
        return PercentOf(text, amount);
    return Saturate(std::atoll(text));
}

bool ReadRefund(const DataNode* node, double ratio, std::int32_t& refund)
{
    if (!node)
        return false;
    // -1 marks a missing entry, so a fixed refund of 0 is a real answer. A fixed refund goes
    // before the ratio.
    const int fixed = node->GetInt("refund", -1);
    if (fixed >= 0) {
        refund = fixed;
        return true;
    }
    // Without a money entry no refund can be worked out; the false result makes the caller log it.
    const double money = node->GetFloat("money", -1.0f);
    if (money == -1.0)
        return false;
    // The ratio is in percent: money 10000 at a ratio of 40 gives 4000.
    refund = TruncatePartValue(money * ratio * 0.01);
    return true;
}

bool ReadRefundRelative(const DataNode* node, const Price& base, double ratio, std::int32_t& refund)
{
    if (!node)
        return false;
    const int fixed = node->GetInt("refund", -1);
    if (fixed >= 0) {
        refund = fixed;
        return true;
    }
    // A missing money text reads as 0 here, so unlike in ReadRefund a node without money succeeds
    // with a refund of 0.
    const std::int32_t value = ReadPartAmount(node->GetString("money", ""), base.money);
    refund = TruncatePartValue(static_cast<double>(value) * ratio * 0.01);
    return true;
}

double CachedRatio(RefundRatio& ratio, const char* kind)
{
    if (!ratio.read) {
        ratio.value = GetRefundRatio(kind);
        ratio.read = true;
    }
    return ratio.value;
}

// The price a part's relative price is read against: its car's, or for an engine the price of
// the car it comes from ("car.<engine name>"). False when an engine has no data.
bool BasePrice(int carId, int partType, int partId, Price& base)
{
    base = Price();
    if (partType != kPartEngine) {
        GetCarPrice(carId, base);
        return true;
    }
    const DataNode* engine = FindPartData(carId, partType, partId);
    if (!engine)
        return false;
    // The engine's data node bears the name of its car without the prefix, so adding "car." gives
    // the key in the car catalogue.
    const std::string car = std::string("car.") + engine->Name();
    GetCarPrice(IdCatalog::IdOf("car", car.c_str()), base);
    return true;
}

bool IsDefaultPart(const char* car, const char* type, const char* part)
{
    return Root() && Root()->FindPathf("%s.defaultParts.%s.%s", car, type, part);
}

}  // namespace

const char* StaffTypeName(int staffType)
{
    static const char* const kNames[] = {"raceQueen", "driver", "engineer"};
    // The position in kNames is the staff type number: 0 gives raceQueen, 2 gives engineer, and a
    // number outside the list gives null.
    return staffType >= 0 && staffType < kStaffTypeCount ? kNames[staffType] : nullptr;
}

int PartTypeIdFromName(const char* name)
{
    const int id = name ? IdCatalog::IdOf("partType", name) : -1;
    // A null name, an unknown name and an id past the last part type all come back as kNoPartType,
    // so callers have one value to test.
    return id < 0 || id >= kPartTypeCount ? kNoPartType : id;
}

int DecalLocationId(const char* name)
{
    const int id = name ? IdCatalog::IdOf("decalLoc", name) : -1;
    return id < 0 || id >= kNoDecalLocation ? kNoDecalLocation : id;
}

namespace {

// Whether any car or part data is loaded. Without it (tools and tests that load no game data)
// there is nothing to check a part against: the checks below answer neutrally, as if every part
// existed and was free.
bool PartTablesLoaded()
{
    const DataNode* root = Root();
    // One of the three tables is enough to count as loaded.
    return root && (root->Find("car") || root->Find("part") || root->Find("globalParts"));
}

}  // namespace

bool PartExistsForCar(int carId, int partType, int partId)
{
    if (!PartTablesLoaded())
        return true;
    const char* car = CarName(carId);
    const char* type = PartTypeName(partType);
    const char* part = PartName(partType, partId);
    const DataNode* root = Root();
    if (!root || !type || !part)
        return false;
    // An unknown car is no failure by itself: car is null, its own tables are skipped and the
    // shared ones decide.
    if (car && (root->FindPathf("%s.%s.%s", car, type, part) || root->FindPathf("%s.globalParts.%s.%s", car, type, part)))
        return true;
    // Data in the part table is enough here, even when globalParts does not list the part.
    return root->FindPathf("globalParts.%s.%s", type, part) || root->FindPathf("part.%s.%s", type, part);
}

const DataNode* FindGlobalPartData(int partType, int partId)
{
    const char* type = PartTypeName(partType);
    const char* part = PartName(partType, partId);
    const DataNode* root = Root();
    // The globalParts entry only tells that the part is offered; the data comes from the part
    // table, and the result is null when either is missing.
    if (!root || !type || !part || !root->FindPathf("globalParts.%s.%s", type, part))
        return nullptr;
    return root->FindPathf("part.%s.%s", type, part);
}

int GetPartLockState(int carId, int partType, int partId)
{
    if (!PartTablesLoaded())
        return 0;
    const DataNode* part = FindPartData(carId, partType, partId);
    // Data found for the car goes first, so its locked flag decides and the global part is not
    // asked.
    if (!part)
        part = FindGlobalPartData(partType, partId);
    // -1 tells a part without data from an unlocked one (0) and a locked one (1).
    if (!part)
        return -1;
    return part->GetBool("locked", false) ? 1 : 0;
}

int GetDefaultGlobalPart(int partType)
{
    if (!IsGlobalPartType(partType) || !PartTablesLoaded())
        return 0;
    const char* type = PartTypeName(partType);
    const DataNode* node = type && Root() ? Root()->FindPathf("part.%s", type) : nullptr;
    if (!node) {
        LogError("Cannot find item data(part.%s)", type ? type : "?");
        return 0;
    }
    // The default is stored as a part name under "default_" plus the type name. A missing or
    // unknown name gives 0, the same as a failed lookup.
    const std::string key = std::string("default_") + type;
    const int id = IdCatalog::IdOf(type, node->GetString(key.c_str(), ""));
    return id < 0 ? 0 : id;
}

int GetPartRepeat(int partType, int partId)
{
    const char* type = PartTypeName(partType);
    const char* part = PartName(partType, partId);
    const DataNode* node = type && part && Root() ? Root()->FindPathf("part.%s.%s", type, part) : nullptr;
    // Data missing from the part table is logged and gives 0, as does an entry without "repeat",
    // which is not logged.
    if (!node) {
        LogError("Cannot find item data(part.%s.%s)", type ? type : "?", part ? part : "?");
        return 0;
    }
    return node->GetInt("repeat", 0);
}

namespace {

// The catalogued ids of a part type, in order, whose part name keep accepts.
template <typename Keep>
void CollectPartIds(const char* type, std::vector<int>& ids, Keep keep)
{
    std::vector<int> all;
    IdCatalog::GetIds(type, all);
    // Sorting makes the list come out in id order, whatever order the catalogue gives.
    std::sort(all.begin(), all.end());
    for (int id : all) {
        const char* part = IdCatalog::NameOf(type, id);
        // Ids are added to what the list already holds, so a caller that wants only these must
        // pass an empty one.
        if (part && keep(part))
            ids.push_back(id);
    }
}

}  // namespace

void GetAvailableParts(int carId, int partType, std::vector<int>& ids)
{
    const char* car = CarName(carId);
    if (!car) {
        LogError("Invalid car id[%d]", carId);
        return;
    }
    const char* type = PartTypeName(partType);
    const DataNode* root = Root();
    if (!type || !root)
        return;
    CollectPartIds(type, ids, [&](const char* part) {
        // Accepts a part listed for the car, one in the car's own globalParts or one in the shared
        // globalParts. A part that has nothing but data in the part table is left out, although
        // PartExistsForCar accepts it.
        return root->FindPathf("%s.%s.%s", car, type, part) || root->FindPathf("%s.globalParts.%s.%s", car, type, part) ||
               root->FindPathf("globalParts.%s.%s", type, part);
    });
}

void GetGlobalParts(int partType, std::vector<int>& ids)
{
    const char* type = PartTypeName(partType);
    const DataNode* root = Root();
    if (!type || !root)
        return;
    CollectPartIds(type, ids, [&](const char* part) { return root->FindPathf("globalParts.%s.%s", type, part) != nullptr; });
}

void CollectIds(const DataNode* node, const char* catalogType, std::vector<int>& ids, bool includeLocked,
                bool includeInvisible)
{
    // A missing table adds nothing; GetRandomCarPart relies on this for a car without paints.
    if (!node || !catalogType)
        return;
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        // An entry without these flags counts as unlocked and visible.
        if (!includeLocked && child->GetBool("locked", false))
            continue;
        if (!includeInvisible && !child->GetBool("visible", true))
            continue;
        // Ids follow the order of the data and are not sorted; a name the catalogue does not know
        // is dropped.
        const int id = IdCatalog::IdOf(catalogType, child->Name());
        if (id >= 0)
            ids.push_back(id);
    }
}

int GetRandomCarPart(int carId, int partType, bool includeLocked)
{
    if (partType != kPartPaint) {
        LogError("Unsupported part type[%d] in GetRandomCarPart()", partType);
        return 0;
    }
    const char* car = CarName(carId);
    const char* type = PartTypeName(partType);
    const DataNode* node = car && type && Root() ? Root()->FindPathf("%s.%s", car, type) : nullptr;
    std::vector<int> ids;
    // Invisible paints take part in the draw, locked ones only when includeLocked asks for them.
    CollectIds(node, type, ids, includeLocked, true);
    if (ids.empty())
        return 0;
    // The draw may give the count itself (a float draw of 1.0): it stays inside the list.
    return ids[static_cast<std::size_t>(GlobalRandom().RandomIntBelow(0, static_cast<int>(ids.size())))];
}

void GetPartDisplayText(int carId, const char* partTypeName, int partId, std::u16string& text)
{
    text.clear();
    // A name that is no part type still gets its text: type is then kNoPartType, the data lookup
    // is skipped and the string table is asked for the part's name.
    const int type = PartTypeIdFromName(partTypeName);
    const char* part = partTypeName ? IdCatalog::NameOf(partTypeName, partId) : nullptr;
    if (!part)
        return;
    const DataNode* node = type < kNoPartType ? FindPartData(carId, type, partId) : nullptr;
    // A text in the part's data goes before the string table, and its variables are expanded.
    const char* own = node ? node->GetString("text", nullptr) : nullptr;
    if (own) {
        ExpandStringVariables(&text, own);
        return;
    }
    const char16_t* display = LookupString(part);
    if (display)
        text = display;
}

void GetCarPrice(int carId, Price& price)
{
    // Reset first, so that a car without data leaves a default price and not the caller's old
    // values.
    price = Price();
    if (!ReadPrice(CarNode(carId), price))
        LogError("invalid car for GetCarPrice; carId=%d", carId);
}

namespace {

std::set<std::tuple<int, int, int>> gPriceFaultsSaid;   // car, part type, part: logged already

}  // namespace

bool GetPartPrice(int carId, int partType, int partId, Price& price)
{
    price = Price();
    const char* type = PartTypeName(partType);
    const char* part = PartName(partType, partId);
    const DataNode* root = Root();
    // A part without a price is a fault of the data; said once per part, not every frame the shop
    // shows it.
    auto fail = [&]() {
        price = Price();
        // insert reports true only for a new entry, so a repeated failure of the same part stays
        // silent.
        if (gPriceFaultsSaid.insert({carId, partType, partId}).second)
            LogError("failed to get part price; carId=%d partType=%d partId=%d", carId, partType, partId);
        return false;
    };
    if (!type || !part || !root)
        return fail();
    // Car 0 stands for no car: there is no base price, and the figures of the part table are read
    // as plain amounts.
    if (carId == 0) {
        if (!ReadPrice(root->FindPathf("part.%s.%s", type, part), price))
            return fail();
        return true;
    }
    Price base;
    // Only an engine without data fails here; for another part, a car without data leaves a
    // default base price.
    if (!BasePrice(carId, partType, partId, base))
        return fail();
    const char* car = CarName(carId);
    // An engine's data is its whole description; without "money" or "cash" it names no price.
    const auto priced = [partType](const DataNode* node) {
        // A part that is no engine counts as priced by its entry alone, and an amount missing from
        // it reads as 0.
        return node && (partType != kPartEngine || node->FindChild("money") || node->FindChild("cash"));
    };
    const DataNode* own = car ? root->FindPathf("%s.%s.%s", car, type, part) : nullptr;
    // The car's own entry wins; the shared one is read only when the car has none or its engine
    // entry names no price.
    if (priced(own) && ReadPriceRelative(own, base, price))
        return true;
    const DataNode* shared = root->FindPathf("part.%s.%s", type, part);
    if (priced(shared) && ReadPriceRelative(shared, base, price))
        return true;
    // A part under the car's defaultParts may lack a price: it is then free and not a fault of the
    // data.
    if (car && IsDefaultPart(car, type, part)) {
        price = Price();
        return true;
    }
    return fail();
}

void GetStaffPrice(int staffType, int staffId, Price& price)
{
    price = Price();
    const char* typeName = StaffTypeName(staffType);
    const char* name = typeName ? IdCatalog::NameOf(typeName, staffId) : nullptr;
    if (!name) {
        LogError("Cannot find staff string; staffType=%d staffId=%d", staffType, staffId);
        return;
    }
    const DataNode* node = Root() ? Root()->FindPathf("staff.%s", name) : nullptr;
    if (!node) {
        LogError("Cannot find staff data; staff.%s", name);
        return;
    }
    // Staff amounts are read as whole numbers and not as texts, so they cannot be percentages.
    price.money = node->GetInt("price.money", 0);
    price.cash = node->GetInt("price.cash", 0);
    price.locked = node->GetBool("locked", false);
    price.available = !price.locked;
}

void GetGarageSlotPrice(int n, Price& price)
{
    price = Price();
    // From the limit on, the price is in cash and money keeps its default.
    if (n >= kGarageSlotExtensionLimit) {
        price.cash = 1000000;
        return;
    }
    const long long k = std::max(n, 0);
    // n = 1 gives 3000, n = 2 gives 9000 and n = 3 gives 18000, while 0 and negative n give 0. k
    // is a long long, so the product is worked out in 64 bits before Saturate narrows it.
    price.money = Saturate(1500 * k * (k + 1));
}

bool ReadPrice(const DataNode* node, Price& price)
{
    if (!node)
        return false;
    price = Price();
    // A missing text gives 0, and an amount beyond 32 bits is held at the limit.
    price.money = Saturate(std::atoll(node->GetString("money", "0")));
    price.cash = Saturate(std::atoll(node->GetString("cash", "0")));
    price.locked = node->GetBool("locked", false);
    price.available = !price.locked;
    return true;
}

bool ReadPriceRelative(const DataNode* node, const Price& base, Price& price)
{
    if (!node)
        return false;
    price = Price();
    // Money is read against the base's money and cash against its cash: with a base of 20000 money
    // and 0 cash, "10%" in both gives 2000 and 0.
    price.money = ReadPartAmount(node->GetString("money", ""), base.money);
    price.cash = ReadPartAmount(node->GetString("cash", ""), base.cash);
    price.locked = node->GetBool("locked", false);
    price.available = !price.locked;
    return true;
}

std::int32_t PercentOf(const char* text, std::int32_t amount)
{
    // At most this many fraction digits count; more would only overflow the scale.
    constexpr int kMaxFractionDigits = 9;
    if (!text)
        return 0;
    const char* dot = std::strchr(text, '.');
    const long long whole = std::atoll(text);
    long long fraction = 0;
    long long scale = 1;
    if (dot) {
        int digits = 0;
        // Stops at the percent sign or after nine digits. "12.5%" leaves whole 12, fraction 5 and
        // scale 10.
        for (const char* c = dot + 1; *c >= '0' && *c <= '9' && digits < kMaxFractionDigits; ++c, ++digits) {
            fraction = fraction * 10 + (*c - '0');
            scale *= 10;
        }
    }
    // (fraction x amount / scale + whole x amount) / 100, exactly, in 128 bits.
    const __int128 numerator = static_cast<__int128>(fraction) * amount + static_cast<__int128>(whole) * amount * scale;
    // For "12.5%" of 2000 the numerator is 5 x 2000 + 12 x 2000 x 10 = 250000, and dividing by 10
    // x 100 gives 250. The division cuts toward zero.
    const __int128 result = numerator / (static_cast<__int128>(scale) * 100);
    if (result > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (result < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(result);
}

double GetRefundRatio(const char* kind)
{
    // In percent: 40 for cars and 30 for anything else, a null kind included.
    const double fallback = kind && std::strcmp(kind, "car") == 0 ? 40.0 : 30.0;
    const DataNode* ratios = Root() ? Root()->Find("reward.refundRatio") : nullptr;
    if (!ratios) {
        LogWarning("no refundRatio in reward.g.");
        return fallback;
    }
    // A table that lacks this kind gives the fallback as well, but without the warning.
    return kind ? ratios->GetFloat(kind, static_cast<float>(fallback)) : fallback;
}

std::int32_t GetCarRefund(int carId, double percentage)
{
    // percentage can only lower the ratio: 25 against a ratio of 40 gives 25, while 100 leaves 40.
    // A fixed refund in the car's data ignores both.
    const double ratio = std::min(percentage, CachedRatio(gCarRefundRatio, "car"));
    std::int32_t refund = 0;
    if (!ReadRefund(CarNode(carId), ratio, refund)) {
        LogError("invalid car for GetCarRefund; carId=%d", carId);
        return 0;
    }
    return refund;
}

std::int32_t GetPartRefund(int carId, int partType, int partId, double percentage)
{
    const double ratio = std::min(percentage, CachedRatio(gPartRefundRatio, "part"));
    const char* type = PartTypeName(partType);
    const char* part = PartName(partType, partId);
    const DataNode* root = Root();
    auto fail = [&]() {
        LogError("failed to get part refund; carId=%d partType=%d partId=%d", carId, partType, partId);
        return 0;
    };
    if (!type || !part || !root)
        return fail();
    std::int32_t refund = 0;
    // Without a car there is nothing to take a percentage of, so the part table's money is read as
    // an absolute amount.
    if (carId == 0)
        return ReadRefund(root->FindPathf("part.%s.%s", type, part), ratio, refund) ? refund : fail();
    Price base;
    if (!BasePrice(carId, partType, partId, base))
        return fail();
    const char* car = CarName(carId);
    // An entry for the car ends the search even when it has no money text, which gives 0.
    if (car && ReadRefundRelative(root->FindPathf("%s.%s.%s", car, type, part), base, ratio, refund))
        return refund;
    if (ReadRefundRelative(root->FindPathf("part.%s.%s", type, part), base, ratio, refund))
        return refund;
    // Reached only when neither table has an entry; a default part then pays nothing and no error
    // is logged.
    if (car && IsDefaultPart(car, type, part))
        return 0;
    return fail();
}

void ResetRefundRatios()
{
    // Needed after a change of the data tree: the ratios would otherwise stay those of the old
    // data, and a part already in the set would fail without a log line.
    gPriceFaultsSaid.clear();
    gCarRefundRatio = RefundRatio();
    gPartRefundRatio = RefundRatio();
}

int GetCarFatigueRate(int carId)
{
    constexpr int kMaxFatigueRate = 100;
    const DataNode* car = CarNode(carId);
    // A rate of 130 is held at 100 and a negative one at 0; an unknown car gives 0 without an
    // error.
    return car ? std::clamp(car->GetInt("fatigueRate", 0), 0, kMaxFatigueRate) : 0;
}

int GetCarLifespan(int carId)
{
    const DataNode* car = CarNode(carId);
    if (!car) {
        LogError("invalid car for GetCarLifespan; carId=%d", carId);
        // The same 1000 stands for an unknown car and for one without a lifespan entry; only the
        // unknown car is logged.
        return 1000;
    }
    return car->GetInt("lifespan", 1000);
}
