/*
 * Reads championship definitions from the data tree into one shared table and decides whether a
 * car may enter one. LoadChampionships empties the table, then fills a slot per catalogue id, so a
 * slot's index is its id. Restrictions become flags, bounds and id lists at load time, and
 * IsCarAllowedInChampionship checks a car's statistics against them one after another. Load before
 * querying; loading or clearing again replaces the storage, so pointers from GetChampionship do
 * not survive either.
 */
#include "game/Championships.h"

#include "car/CarDataNames.h"
#include "car/CarGrade.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/CarStats.h"
#include "game/GameDataHelpers.h"
#include "game/PartRules.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {


// Slots are allocated up front and indexed by id; count limits which of them GetChampionship hands
// out. Assigning a fresh table is the reset, which also switches every class filter back on.
struct ChampionshipTable {
    std::vector<ChampionshipDef> records = std::vector<ChampionshipDef>(kMaxChampionships);
    int count = 0;
    std::vector<int> nonTuneParts;
    bool classFilter[kCarClassCount] = {true, true, true, true, true, true};
};

ChampionshipTable& Table()
{
    static ChampionshipTable table;
    return table;
}

bool HasChildNamed(const DataNode* node, const char* name)
{
    // A null node counts as having no children, so callers can pass an unchecked FindChild result.
    for (const DataNode* child = node ? node->FirstChild() : nullptr; child; child = child->Next()) {
        if (std::strcmp(child->Name(), name) == 0)
            return true;
    }
    return false;
}

// The first two numeric children: a child "over" makes a number the lower bound.
void ReadBounds(const DataNode* node, float& minimum, float& maximum)
{
    // weight ( 1000 ( over ), 1400 ) gives minimum 1000 and maximum 1400. If neither of two
    // numbers has "over", the second overwrites the first as maximum.
    int read = 0;
    for (const DataNode* child = node ? node->FirstChild() : nullptr; child && read < 2; child = child->Next(), ++read) {
        const float value = static_cast<float>(std::atof(child->Name()));
        if (child->FindChild("over"))
            minimum = value;
        else
            maximum = value;
    }
}

bool WithinBounds(float value, float minimum, float maximum)
{
    // Zero leaves a side open, and both limits are inclusive: bounds 0 and 1400 admit 900 and 1400
    // but not 1401.
    return (minimum == 0.0f || value >= minimum) && (maximum == 0.0f || value <= maximum);
}

// Ids of a catalogue type named by the children, at most kMaxListed (the rest logged).
std::vector<int> ReadIds(const DataNode* node, const char* type, int championship)
{
    std::vector<int> ids;
    for (const DataNode* child = node ? node->FirstChild() : nullptr; child; child = child->Next()) {
        if (static_cast<int>(ids.size()) == kMaxListed) {
            LogError("Championship: list too long, the rest dropped; championship=%d list=%s max=%d", championship,
                     type, kMaxListed);
            break;
        }
        const int id = IdCatalog::IdOf(type, child->Name());
        if (id < 0 && std::strcmp(type, "nation") == 0)
            LogWarning("can't find nation id(%s) from championship %d", child->Name(), championship);
        // An unknown name is kept as 0, which takes a place towards kMaxListed but is skipped when
        // a car is tested.
        ids.push_back(id < 0 ? 0 : id);
    }
    return ids;
}

// A drive type, class or car list that is absent or empty leaves the open default in def; one with
// entries closes everything first and reopens what it names. def.id must already be set, because
// the list messages print it.
void ReadLimits(const DataNode* limited, ChampionshipDef& def)
{
    if (!limited)
        return;
    const DataNode* drivetrain = limited->FindChild("drivetrain");
    if (drivetrain && drivetrain->FirstChild()) {
        for (bool& allowed : def.driveTypeAllowed)
            allowed = false;
        for (const DataNode* child = drivetrain->FirstChild(); child; child = child->Next())
            def.driveTypeAllowed[DriveTypeFromName(child->Name())] = true;
    }
    const DataNode* turbo = limited->FindChild("turbo");
    // Naming one kind shuts out the other: "turbo" alone clears admitsNa. An empty or absent node
    // admits both.
    def.admitsNa = !HasChildNamed(turbo, "turbo");
    def.admitsTurbo = !HasChildNamed(turbo, "na");
    ReadBounds(limited->FindChild("weight"), def.weightMin, def.weightMax);
    const DataNode* classes = limited->FindChild("class");
    if (classes && classes->FirstChild()) {
        for (bool& allowed : def.classAllowed)
            allowed = false;
        for (const DataNode* child = classes->FirstChild(); child; child = child->Next()) {
            const int grade = CarGradeFromName(child->Name());
            if (grade < kCarClassCount)
                def.classAllowed[grade] = true;
        }
    }
    const char* license = limited->GetString("license", "");
    // Grades move up by one to leave 0 for "none", so grade index 0 becomes level 1.
    def.licenseLevel = std::strcmp(license, "none") == 0 ? 0 : 1 + CarGradeFromName(license);
    const DataNode* cars = limited->FindChild("car");
    if (cars && cars->FirstChild()) {
        // Cleared even if no listed name resolves, in which case no car is admitted. Maker and
        // nation lists differ: unresolved names alone restrict nothing there.
        def.anyCar = false;
        for (const DataNode* child = cars->FirstChild(); child; child = child->Next()) {
            const int id = IdCatalog::IdOf("car", (std::string("car.") + child->Name()).c_str());
            if (id > 0)
                def.cars.insert(id);
        }
    }
    def.makers = ReadIds(limited->FindChild("maker"), "manufacturer", def.id);
    def.nations = ReadIds(limited->FindChild("nation"), "nation", def.id);
    ReadBounds(limited->FindChild("horsepower"), def.horsepowerMin, def.horsepowerMax);
    ReadBounds(limited->FindChild("displacement"), def.displacementMin, def.displacementMax);
    const DataNode* tuned = limited->FindChild("tuned");
    def.admitsUntuned = !HasChildNamed(tuned, "tuned");
    def.admitsTuned = !HasChildNamed(tuned, "notune");
}

void ReadChampionship(const DataNode* node, int id, ChampionshipDef& def)
{
    def = ChampionshipDef();
    def.id = id;
    if (const char16_t* title = LookupString(node->GetString("title", "")))
        def.title = title;
    def.laps = node->GetInt("laps", 0);
    def.series = std::strcmp(node->GetString("series", "false"), "true") == 0;
    ReadLimits(node->FindChild("limited"), def);
    def.aiCount = node->GetInt("ai.count", 11);
    def.skillMin = node->GetFloat("ai.skill.min", 1.0f);
    def.skillMax = node->GetFloat("ai.skill.max", 1.0f);
    def.aggressiveMin = node->GetFloat("ai.aggressive.min", 1.0f);
    def.aggressiveMax = node->GetFloat("ai.aggressive.max", 1.0f);
    def.carGradeMin = node->GetFloat("ai.carGrade.min", 0.0f);
    def.carGradeMax = node->GetFloat("ai.carGrade.max", 2.0f);
    def.prizeGold = node->GetInt("reward.gold", 0);
    def.prizeSilver = node->GetInt("reward.silver", 0);
    def.prizeBronze = node->GetInt("reward.bronze", 0);
    const char* const medals[kChampionshipMedals] = {"gold", "silver", "bronze"};
    for (int m = 0; m < kChampionshipMedals; ++m) {
        const DataNode* list = node->FindPathf("finishReward.%s", medals[m]);
        for (const DataNode* entry = list ? list->FirstChild() : nullptr; entry; entry = entry->Next()) {
            // Checked before parsing, so an eleventh entry ends the list once ten rewards are
            // stored. Rows that Parse rejects take no place.
            if (static_cast<int>(def.finishRewards[m].size()) == kMaxListed) {
                LogError("Championship: too many finish rewards, the rest dropped; championship=%d medal=%s max=%d", id,
                         medals[m], kMaxListed);
                break;
            }
            ChampionshipReward reward;
            if (reward.Parse(entry))
                def.finishRewards[m].push_back(reward);
        }
    }
    const DataNode* courses = node->FindChild("course");
    for (const DataNode* course = courses ? courses->FirstChild() : nullptr; course; course = course->Next()) {
        const int courseId = IdCatalog::IdOf("course", (std::string("course.") + course->Name()).c_str());
        // A dropped course leaves no gap, so later races move up by one.
        if (courseId < 0) {
            LogError("Championship: unknown course dropped; championship=%d course=%s", id, course->Name());
            continue;
        }
        def.courses.push_back(courseId);
    }
}

}  // namespace

bool ChampionshipReward::Parse(const DataNode* node)
{
    return ReadRewardRow(node, kChampionshipRewardRows, record);
}

void ClearChampionships()
{
    Table() = ChampionshipTable();
}

bool LoadChampionships()
{
    ChampionshipTable& table = Table();
    // Emptied before the data is looked at, so a false return leaves no championships from an
    // earlier load.
    table = ChampionshipTable();
    const DataNode* root = GetDataRoot();
    const DataNode* all = root ? root->FindChild("championship") : nullptr;
    if (!all)
        return false;
    const DataNode* nonTune = all->FindChild("NonTunePart");
    for (const DataNode* part = nonTune ? nonTune->FirstChild() : nullptr; part; part = part->Next())
        table.nonTuneParts.push_back(std::atoi(part->Name()));
    int largest = IdCatalog::MaxId("championship");
    // A largest id of 120 is cut to 99, giving a count of 100; the loop below would otherwise
    // index past the fixed records.
    if (largest >= kMaxChampionships) {
        LogError("Championship: ids from %d on dropped; largest=%d", kMaxChampionships, largest);
        largest = kMaxChampionships - 1;
    }
    // Every id up to and including the largest: the last championship is one of them.
    for (int id = 0; id <= largest; ++id) {
        const char* name = IdCatalog::NameOf("championship", id);
        // The catalogue name is searched from the data root, not under the championship node. Ids
        // without a name or node keep a default record with id 0.
        const DataNode* node = name ? root->Find(name) : nullptr;
        if (node)
            ReadChampionship(node, id, table.records[id]);
    }
    table.count = largest + 1;
    return true;
}

int GetChampionshipCount() { return Table().count; }

const ChampionshipDef* GetChampionship(int index)
{
    const ChampionshipTable& table = Table();
    if (index < 0 || index >= table.count)
        return nullptr;
    const ChampionshipDef& def = table.records[index];
    // Gaps are recognised by id 0, so catalogue id 0 itself is never handed out, even if its
    // record was filled.
    return def.id != 0 ? &def : nullptr;
}

bool IsCarAllowedInChampionship(int index, int carId)
{
    const ChampionshipDef* def = GetChampionship(index);
    // A null definition skips the lookup, so the one null test below covers both a bad index and a
    // car without statistics.
    const CarStat* stat = def ? FindCarStat(carId) : nullptr;
    if (!stat)
        return false;
    // A drive value outside the four-entry array is treated as index 1, FR.
    const int drive = stat->drivetrain >= 0 && stat->drivetrain < 4 ? stat->drivetrain : 1;
    if (!def->driveTypeAllowed[drive])
        return false;
    if (!def->admitsNa && !stat->turbo)
        return false;
    // The turbo ban applies only while admitsNa holds. If the data names both kinds, both flags
    // are false and turbo cars still pass.
    if (def->admitsNa && !def->admitsTurbo && stat->turbo)
        return false;
    if (!WithinBounds(stat->mass, def->weightMin, def->weightMax))
        return false;
    // A car of unknown class passes only when no class is barred; the range check also keeps its
    // class from indexing classAllowed.
    bool everyClass = true;
    for (bool allowed : def->classAllowed)
        everyClass = everyClass && allowed;
    const bool knownClass = stat->carClass >= 0 && stat->carClass < kCarClassCount;
    if (!everyClass && (!knownClass || !def->classAllowed[stat->carClass]))
        return false;
    if (!def->anyCar && !def->cars.count(carId))
        return false;
    // Entries of 0 are unresolved names: {0, 5} admits only id 5, while {} and {0} admit every id
    // because any stays false.
    auto listed = [](const std::vector<int>& ids, int id) {
        bool any = false;
        for (int entry : ids) {
            if (entry == 0)
                continue;
            any = true;
            if (entry == id)
                return true;
        }
        return !any;
    };
    if (!listed(def->makers, stat->manufacturer) || !listed(def->nations, stat->nation))
        return false;
    if (!WithinBounds(stat->power, def->horsepowerMin, def->horsepowerMax))
        return false;
    return WithinBounds(static_cast<float>(stat->displacement), def->displacementMin, def->displacementMax);
}

bool IsNonTunePart(int partId)
{
    for (int id : Table().nonTuneParts) {
        if (id == partId)
            return true;
    }
    return false;
}

// A class outside the range is ignored here and reads as off in GetClassFilter.
// IsCarAllowedInChampionship does not consult these switches.
void SetClassFilter(int carClass, bool on)
{
    if (carClass >= 0 && carClass < kCarClassCount)
        Table().classFilter[carClass] = on;
}

bool GetClassFilter(int carClass)
{
    return carClass >= 0 && carClass < kCarClassCount && Table().classFilter[carClass];
}
