/*
 * Keeps a single player's profile in a scrambled text file guarded by an MD5 check. Load reads and
 * verifies the text, parses it into a tree and copies the tree into ProfileData and ProfileTables,
 * range-checking numbers and counting what it refuses. The tree stays in memory afterwards, and
 * Save writes the current data into that same tree, so keys it does not touch survive; Save
 * therefore works only after a successful Load. A damaged file is set aside and ends the load,
 * while single bad values are replaced or dropped and the old file is copied first. Create writes
 * a new player's file but does not load it.
 */
#include "game/OfflineProfile.h"

#include "core/DataNode.h"
#include "core/DataScramble.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "core/SafeFile.h"
#include "core/Text.h"
#include "game/Championships.h"
#include "game/GameDataHelpers.h"
#include "game/ProfileTables.h"
#include "net/GarageMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include <unistd.h>

namespace {

constexpr const char kNoHistory[] = "zzzzzzzzzz";
constexpr const char kDefaultCourse[] = "course.Ciruit01";
// These names serve twice in Create: as keys under "skills." in the game data and as keys of the
// driver record, where kDriverKeys reads them back.
const char* const kDriverSkills[] = {"strength", "concentration", "stamina", "condition", "spirit", "intelligence",
                                     "attraction"};
// The check line that opens the text: "check" and the MD5 of every byte after the line, in hex.
constexpr const char kCheckKey[] = "check ";
// The terminating zero is left out, so the length is 6 and the digest starts at offset 6.
constexpr std::size_t kCheckKeyLength = sizeof kCheckKey - 1;
constexpr std::size_t kCheckDigits = 32;

// The numbers a file may hold: a 32-bit word as the file keeps it (its signed decimal, or its
// unsigned one as an editor may write it), and a signed 32-bit integer.
constexpr long long kWordLow = std::numeric_limits<std::int32_t>::min();
// Together with kWordLow this accepts both spellings of one word: -1 and 4294967295 read back as
// the same 32 bits.
constexpr long long kWordHigh = std::numeric_limits<std::uint32_t>::max();
constexpr long long kIntLow = std::numeric_limits<std::int32_t>::min();
constexpr long long kIntHigh = std::numeric_limits<std::int32_t>::max();
// The garage-slot word travels as a byte.
constexpr long long kMaxGarageSlots = 255;
// Medals of a race: 0 none .. 3 gold.
constexpr long long kMaxMedal = 3;
// Friends and mutes kept offline, as many as the community window lists.
constexpr int kMaxProfileCommunityMembers = 255;

// An unsigned word as the file keeps it: the same 32 bits as a signed decimal, which reads back
// to the same word.
std::int32_t AsInt(std::uint32_t value)
{
    // 3000000000 is written as -1294967296, and the cast back to unsigned on reading restores it.
    return static_cast<std::int32_t>(value);
}

// A whole decimal number (an optional sign, then digits only) within low..high.
bool ParseWhole(const char* text, long long low, long long high, long long& value)
{
    if (!text)
        return false;
    const char* digits = text + (text[0] == '-' || text[0] == '+');
    // The digit test comes before strtoll because strtoll itself would skip leading blanks and
    // stop quietly at trailing letters, letting " 12" or "12x" through.
    if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits))
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (errno == ERANGE || *end || n < low || n > high)
        return false;
    value = n;
    return true;
}

// A whole decimal name ("12") within low..high; false for anything else.
bool DecimalName(const DataNode* node, long long low, long long high, int& value)
{
    long long n = 0;
    if (!ParseWhole(node->Name(), low, high, n))
        return false;
    value = static_cast<int>(n);
    return true;
}

// What one load refused or mended. Every refusal is logged in one line where it happens; any
// refusal makes the load keep the file as it was before the profile is written again.
struct Refusals {
    int count = 0;
};

// The value of key under node as a whole number within low..high: fallback when the key or its
// value is missing; false when the value is there but is no such number.
bool ReadProfileNumber(const DataNode* node, const char* key, long long low, long long high, long long fallback,
                long long& value)
{
    // A missing key is no refusal: the fallback is taken as it is, without a range check, and the
    // result is true.
    const DataNode* child = node->FindChild(key);
    const char* text = child ? child->Value() : nullptr;
    if (!text) {
        value = fallback;
        return true;
    }
    return ParseWhole(text, low, high, value);
}

// A key of the profile's root (or of one of its records): a value outside its range is refused
// (one line) and the fallback taken.
long long Bounded(const DataNode* node, const char* key, long long low, long long high, long long fallback,
                  Refusals& refusals)
{
    long long value = fallback;
    if (ReadProfileNumber(node, key, low, high, fallback, value))
        return value;
    // Reaching this line means that the child exists and has a value, since a missing one would
    // have returned true above; the lookup can therefore be used without a null check.
    LogError("OfflineProfile: value refused; key=%s value=%s", key, node->FindChild(key)->Value());
    ++refusals.count;
    return fallback;
}

// The entries of one list that fail: counted, and said once for the whole list with the first.
class EntryRefusals {
public:
    explicit EntryRefusals(const char* listName) : listName(listName) {}
    // Reads each of keys within low..high into values (missing keys give 0); false, noted, when
    // one of them is no such number: the entry is then refused.
    bool Read(const DataNode* entry, const char* const* keys, int count, long long low, long long high,
              long long* values)
    {
        // Stops at the first bad key, so an entry counts once however many of its keys are wrong.
        // The values read before it have already been overwritten, so the caller must not use the
        // array after a false result.
        for (int i = 0; i < count; ++i) {
            if (ReadProfileNumber(entry, keys[i], low, high, 0, values[i]))
                continue;
            if (refused++ == 0) {
                firstKey = keys[i];
                const char* value = entry->FindChild(keys[i])->Value();
                firstValue = value ? value : "";
            }
            return false;
        }
        return true;
    }
    // To be called once, after the list's last entry: it adds the whole count to the refusals, and
    // a second call would add it again.
    void Say(Refusals& refusals) const
    {
        if (refused == 0)
            return;
        LogError("OfflineProfile: entries refused; list=%s entries=%d first=%s value=%s", listName, refused,
                 firstKey.c_str(), firstValue.c_str());
        refusals.count += refused;
    }

private:
    const char* listName;
    int refused = 0;
    std::string firstKey;
    std::string firstValue;
};

// The entries of a list: at most "count" of the children named entry, never more than exist, and
// never more than max (the game holds no more; the rest refused in one line).
std::vector<const DataNode*> ListEntries(const DataNode* list, const char* listName, const char* entry, int max,
                                         Refusals& refusals)
{
    std::vector<const DataNode*> entries;
    if (!list)
        return entries;
    long long present = 0;
    // Counts all the matching children but stores no more than max of them, so the mismatch and
    // overflow messages can give the true number. The pointers belong to the tree and are valid
    // only while it lives.
    for (const DataNode* child = list->FindChild(entry); child; child = child->FindNextSibling(entry), ++present) {
        if (entries.size() < static_cast<std::size_t>(max))
            entries.push_back(child);
    }
    // A list without a "count" takes the number of children found, and so never counts as
    // mismatched.
    const long long count = Bounded(list, "count", kIntLow, kIntHigh, present, refusals);
    if (count != present) {
        LogWarning("OfflineProfile: list count unlike its entries; list=%s count=%lld entries=%lld", listName, count,
                   present);
        ++refusals.count;
    }
    // With 3 children, a count of 5 gives 3, a count of 2 gives the first 2 and a count of -1
    // gives none. Since usable cannot exceed present, the resize below only ever shrinks the
    // vector and adds no null pointers.
    const long long usable = std::clamp(count, 0LL, present);
    if (usable > max) {
        LogError("OfflineProfile: more entries than the game holds, the rest refused; list=%s entries=%lld max=%d",
                 listName, usable, max);
        ++refusals.count;
    }
    entries.resize(static_cast<std::size_t>(std::min<long long>(usable, max)));
    return entries;
}

// Clears the list and gives it its count; entries are appended by the caller.
DataNode* ResetList(DataNode& tree, const char* name, std::size_t count)
{
    DataNode* list = tree.FindOrCreateChild(name, true);
    // Clearing comes first because "count" is itself a child of the list and would be lost with
    // the entries.
    list->ClearChildren();
    list->SetInt("count", static_cast<int>(count));
    return list;
}

// Adds a new node even if the list already has one of that name, which lists of repeated "car" or
// "part" children need.
DataNode* AppendEntry(DataNode* list, const char* name)
{
    DataNode* entry = new DataNode(name);
    list->AppendChild(entry);
    return entry;
}

// The order is fixed by ReadStaff, which takes the values by position: words[0] is staffType and
// words[3] is expirations.
const char* const kStaffKeys[] = {"staffType", "staffId", "itemId", "expirations"};

// Resets staff before reading, so a refused entry leaves a default record rather than a
// half-filled one. The refusal is noted in refused, for the caller to report with the rest of the
// list.
bool ReadStaff(const DataNode* node, StaffItem& staff, EntryRefusals& refused)
{
    staff = StaffItem();
    long long words[4] = {};
    if (!refused.Read(node, kStaffKeys, 4, kIntLow, kIntHigh, words))
        return false;
    Utf8ToWide(staff.name, kStaffNameSize, node->GetString("name", ""));
    // Read gives 0 for a missing key, but a missing staffType has to become 3, hence the separate
    // look for the child.
    staff.staffType = node->FindChild("staffType") ? static_cast<std::int32_t>(words[0]) : 3;
    staff.staffId = static_cast<std::int32_t>(words[1]);
    staff.itemId = static_cast<std::int32_t>(words[2]);
    staff.expirations = static_cast<std::int32_t>(words[3]);
    staff.isInstalled = node->GetBool("isInstalled", false);
    staff.permanence = node->GetBool("permanence", false);
    return true;
}

void WriteStaff(DataNode* node, const StaffItem& staff)
{
    // Three bytes for each UTF-16 unit are enough: a single unit needs at most 3 bytes in UTF-8,
    // and a surrogate pair needs 4 for its two units.
    char name[kStaffNameSize * 3] = {};
    WideToUtf8(name, sizeof name, staff.name);
    node->SetString("name", name);
    node->SetInt("staffType", staff.staffType);
    node->SetInt("staffId", staff.staffId);
    node->SetInt("itemId", staff.itemId);
    node->SetInt("expirations", staff.expirations);
    node->SetBool("isInstalled", staff.isInstalled != 0);
    node->SetBool("permanence", staff.permanence != 0);
}

// The friends or the muted players of the file: each its name and its player id.
// Friends and mutes: a name and a player id each; an entry without both is dropped.
void ReadCommunity(const DataNode& file, const char* listName, const char* entryName, std::vector<CommunityMember>& out,
                   Refusals& refusals)
{
    static const char* const kIdKey[] = {"playerId"};
    long long id = 0;
    EntryRefusals bad(listName);
    for (const DataNode* node : ListEntries(file.FindChild(listName), listName, entryName, kMaxProfileCommunityMembers,
                                            refusals)) {
        // A malformed id counts as a refusal and so leads to a kept copy of the file. An entry
        // with no name or an id of 0 is dropped below without being counted.
        if (!bad.Read(node, kIdKey, 1, kWordLow, kWordHigh, &id))
            continue;
        CommunityMember member;
        Utf8ToWide(member.name, kPlayerNameSize, node->GetString("name", ""));
        member.playerId = static_cast<std::uint32_t>(id);
        if (member.name[0] != 0 && member.playerId != 0)
            out.push_back(member);
    }
    bad.Say(refusals);
}

// Writes the same list and entry names that ReadCommunity looks up, so both must be given the same
// pair of names.
void WriteCommunity(DataNode& file, const char* listName, const char* entryName, const std::vector<CommunityMember>& in)
{
    DataNode* list = ResetList(file, listName, in.size());
    for (const CommunityMember& member : in) {
        char name[kPlayerNameSize * 3] = {};
        WideToUtf8(name, sizeof name, member.name);
        DataNode* entry = AppendEntry(list, entryName);
        entry->SetString("name", name);
        entry->SetInt("playerId", AsInt(member.playerId));
    }
}

// Gives access to a driver's fields by number, so one loop can read or write them alongside
// kDriverKeys. The order here must match that table, or values land under the wrong keys. The
// index must be 0 to 9; it is not checked. The pointer leads into d, not into the local array, and
// is valid as long as d is.
std::int32_t* DriverWords(DriverInfo& d, int i)
{
    std::int32_t* words[] = {&d.driverId, &d.level, &d.experience, &d.strength, &d.concentration, &d.stamina,
                             &d.condition, &d.spirit, &d.intelligence, &d.attraction};
    return words[i];
}

const char* const kDriverKeys[] = {"driverId", "level", "experience", "strength", "concentration", "stamina",
                                   "condition", "spirit", "intelligence", "attraction"};
// Position i names the field that PartWords returns for i; reading and writing both rely on it.
const char* const kPartKeys[] = {"itemId", "carId", "partType", "partId", "parentId", "flag", "partState"};
// ReadTree passes the values to OwnedCar by position, so changing this order changes which field
// each value fills.
const char* const kCarKeys[] = {"carId", "itemId", "partState", "flag"};
// Used only to check that an unlocked item's numbers are well formed; ItemInfo reads the node
// itself afterwards.
const char* const kItemKeys[] = {"group", "type", "code", "flag"};

// The counterpart of DriverWords for parts, with an index from 0 to 6. It needs a part it may
// modify, which is why WriteTree loops over copies.
std::uint32_t* PartWords(OwnedPart& p, int i)
{
    std::uint32_t* words[] = {&p.itemId, &p.carId, &p.partType, &p.partId, &p.parentId, &p.flag, &p.partState};
    return words[i];
}

// Three places must keep the same order: this table, the pointers in ReadStats and the values in
// MendKeptKeys. "last10" is text and is handled apart.
const char* const kStatKeys[] = {"totalPrizes", "totalRacesI", "totalRacesT", "effRacesI", "effRacesT",
                                 "compRaces",   "retRaces",    "remRaces",    "numGold",   "numSilver",
                                 "numBronze",   "numWinT",     "numGoldT",    "numOut",    "jackpotPoint"};

void ReadStats(const DataNode* node, PlayerInfoStat& stats, Refusals& refusals)
{
    stats = PlayerInfoStat();
    // Without a statistics record the history becomes kNoHistory, while a record that merely lacks
    // "last10" gets an empty text.
    if (!node) {
        SafeStrcpy(stats.last10, kLastTenSize, kNoHistory);
        return;
    }
    std::int32_t* words[] = {&stats.totalPrizes, &stats.totalRacesI, &stats.totalRacesT, &stats.effRacesI,
                             &stats.effRacesT, &stats.compRaces, &stats.retRaces, &stats.remRaces,
                             &stats.numGold, &stats.numSilver, &stats.numBronze, &stats.numWinT,
                             &stats.numGoldT, &stats.numOut, &stats.jackpotPoint};
    for (std::size_t i = 0; i < std::size(words); ++i)
        *words[i] = static_cast<std::int32_t>(Bounded(node, kStatKeys[i], kIntLow, kIntHigh, 0, refusals));
    SafeStrcpy(stats.last10, kLastTenSize, node->GetString("last10", ""));
}

void ReadStateGroups(const DataNode* node, ProfileData& data, Refusals& refusals)
{
    // Ids start at 0, so a highest id of 14 makes 15 groups. The whole table is built before the
    // file is looked at, so groups the file leaves out still exist with their ids.
    const int groups = IdCatalog::MaxId("stateGroup") + 1;
    data.stateGroups.assign(static_cast<std::size_t>(groups), StateGroupEntry());
    for (int g = 0; g < groups; ++g)
        data.stateGroups[static_cast<std::size_t>(g)].groupId = static_cast<std::uint32_t>(g);
    if (!node)
        return;
    for (const DataNode* group = node->FirstChild(); group; group = group->Next()) {
        int g = 0;
        // The range check is what makes the index into stateGroups below valid.
        if (!DecimalName(group, 0, groups - 1, g)) {
            LogWarning("OfflineProfile: no such state group; group=%s", group->Name());
            ++refusals.count;
            continue;
        }
        StateGroupEntry& entry = data.stateGroups[static_cast<std::size_t>(g)];
        for (const DataNode* item = group->FirstChild(); item; item = item->Next()) {
            int n = 0;
            long long digit = 0;
            if (!DecimalName(item, 1, kStateGroupItems, n) || !ParseWhole(item->Value("0"), 0, 9, digit)) {
                LogWarning("OfflineProfile: bad state digit; group=%d item=%s", g, item->Name());
                ++refusals.count;
                continue;
            }
            // A 0 beyond the digits held so far is passed over. If 4 are held, item 9 = 0 is
            // skipped, while item 9 = 1 and item 3 = 0 are both set.
            if (digit != 0 || n <= static_cast<int>(entry.digits.size()))
                entry.SetState(n, static_cast<int>(digit));
        }
    }
}

// Walks three levels whose node names are numbers: class, course, rank. A bad class or course name
// drops everything under it but counts as one refusal, while a bad rank costs only itself.
void ReadBestLaps(const DataNode* node, ProfileTables& tables, Refusals& refusals)
{
    if (!node)
        return;
    for (const DataNode* carClass = node->FirstChild(); carClass; carClass = carClass->Next()) {
        int c = 0;
        if (!DecimalName(carClass, 1, kCarClassCount, c)) {
            LogWarning("OfflineProfile: best laps of no car class refused; class=%s", carClass->Name());
            ++refusals.count;
            continue;
        }
        for (const DataNode* course = carClass->FirstChild(); course; course = course->Next()) {
            int k = 0;
            if (!DecimalName(course, 1, kMaxBestLapCourseId, k)) {
                LogWarning("OfflineProfile: best laps of no course refused; class=%d course=%s", c, course->Name());
                ++refusals.count;
                continue;
            }
            for (const DataNode* rank = course->FirstChild(); rank; rank = rank->Next()) {
                int n = 0;
                long long carId = 0;
                long long lapTime = 0;
                if (!DecimalName(rank, 1, kBestLapRanks, n) || !ReadProfileNumber(rank, "carId", kIntLow, kIntHigh, 0, carId) ||
                    !ReadProfileNumber(rank, "lapTime", 0, kIntHigh, 0, lapTime)) {
                    LogWarning("OfflineProfile: best lap refused; class=%d course=%d rank=%s", c, k, rank->Name());
                    ++refusals.count;
                    continue;
                }
                // The file counts classes and ranks from 1 and the table from 0, while courses
                // start at 1 in both. Class "2", course "5", rank "1" becomes SetClassBestLap(1,
                // 5, 0, ...). WriteTree applies the reverse shift.
                tables.SetClassBestLap(c - 1, k, n - 1,
                                       ClassBestLap{static_cast<std::int32_t>(carId), static_cast<std::int32_t>(lapTime)});
            }
        }
    }
}

void ReadProfileMedals(const DataNode* node, ProfileTables& tables, Refusals& refusals)
{
    if (!node)
        return;
    for (const DataNode* championship = node->FirstChild(); championship; championship = championship->Next()) {
        int id = 0;
        if (!DecimalName(championship, 0, kMaxChampionships - 1, id)) {
            LogWarning("OfflineProfile: medals of no championship refused; championship=%s", championship->Name());
            ++refusals.count;
            continue;
        }
        for (const DataNode* race = championship->FirstChild(); race; race = race->Next()) {
            int index = 0;
            long long medal = 0;
            // A race node without a child is passed over without counting as a refusal.
            if (!race->FirstChild())
                continue;
            // Any 32-bit index gets through here; whether the championship has such a race is left
            // to the table, whose false result below counts as a refusal.
            if (!DecimalName(race, kIntLow, kIntHigh, index) || !ParseWhole(race->Value(), 0, kMaxMedal, medal)) {
                LogWarning("OfflineProfile: medal refused; championship=%d race=%s", id, race->Name());
                ++refusals.count;
                continue;
            }
            if (!tables.SetChampionshipRaceMedal(id, index, static_cast<int>(medal)))
                ++refusals.count;
        }
    }
}

// The counter hands out ids above every id the lists hold (a new player's file has no counter
// yet: it starts above the player's own staff record without a word).
void MendItemCounter(ProfileData& data, bool stored, Refusals& refusals)
{
    std::uint32_t largest = 0;
    for (const OwnedCar& car : data.cars)
        largest = std::max(largest, car.itemId);
    for (const OwnedPart& part : data.parts)
        largest = std::max(largest, part.itemId);
    // Staff ids are signed: a negative one is taken as 0, because cast to unsigned it would look
    // like the largest id of all.
    for (const StaffItem& staff : data.staff)
        largest = std::max(largest, static_cast<std::uint32_t>(std::max(staff.itemId, 0)));
    if (largest != 0 && data.itemCounter <= largest) {
        if (stored) {
            LogWarning("OfflineProfile: item counter below the items; itemId=%u largest=%u", data.itemCounter, largest);
            ++refusals.count;
        }
        data.itemCounter = largest + 1;
    }
}

// The keys a save leaves as the file held them (the event status, the statistics, the medals it
// adds to) take what was read of them, so that a value refused there is not written back to be
// refused again.
void MendKeptKeys(DataNode& file, const ProfileData& data)
{
    // WriteTree adds medals without clearing the old ones, so refused entries would survive the
    // save. The accepted ones are already in the tables and are written again from there.
    if (DataNode* medals = file.FindChild("championship"))
        medals->ClearChildren();
    if (file.FindChild("eventStatus"))
        file.SetInt("eventStatus", AsInt(data.info.eventStatus));
    DataNode* stats = file.FindChild("playerInfoStat");
    if (!stats)
        return;
    const PlayerInfoStat& s = data.info.stats;
    const std::int32_t words[] = {s.totalPrizes, s.totalRacesI, s.totalRacesT, s.effRacesI, s.effRacesT,
                                  s.compRaces,   s.retRaces,    s.remRaces,    s.numGold,   s.numSilver,
                                  s.numBronze,   s.numWinT,     s.numGoldT,    s.numOut,    s.jackpotPoint};
    // Only keys the file already had are rewritten; nothing is added to the record.
    for (std::size_t i = 0; i < std::size(words); ++i) {
        if (stats->FindChild(kStatKeys[i]))
            stats->SetInt(kStatKeys[i], words[i]);
    }
}

// Writes the tree as the profile file: the check line and the text, scrambled.
bool WriteProfileFile(const std::string& path, const DataNode& tree)
{
    const std::string text = FormatDocument(&tree);
    std::string bytes = kScrambleTag;
    bytes += kCheckKey + Md5Hex(text.data(), text.size()) + "\r\n" + text;
    // The tag itself stays readable, since it is how ReadProfileText recognises a scrambled file.
    ScrambleBytes(reinterpret_cast<unsigned char*>(bytes.data() + kScrambleTagLength), bytes.size() - kScrambleTagLength);
    return WriteFileReplacing(path.c_str(), bytes.data(), bytes.size());
}

// The profile's text: read whole (at most kMaxProfileBytes), unscrambled, its check line verified
// and taken off. checked tells whether there was one. False, with what was wrong, for a file
// that cannot be read or is not as written.
bool ReadProfileText(const std::string& path, std::string& text, bool& checked, std::string& problem)
{
    const ReadableFile file = OpenFileForReading(ResolvePath(path.c_str()).c_str());
    if (file.descriptor < 0) {
        problem = file.refused ? "not a regular file" : std::string("cannot be read: ") + std::strerror(file.error);
        return false;
    }
    // Tested before the resize below, so an oversized file does not cost its size in memory. The
    // descriptor is open by now and has to be closed on this way out too.
    if (file.size > kMaxProfileBytes) {
        ::close(file.descriptor);
        problem = "larger than a profile can be; bytes=" + std::to_string(file.size);
        return false;
    }
    text.resize(static_cast<std::size_t>(file.size));
    std::size_t done = 0;
    // A read may return fewer bytes than asked, so it is repeated until the buffer is full. An
    // interrupted call is tried again; the end of the file or any other error stops the loop.
    while (done < text.size()) {
        const ssize_t n = ::read(file.descriptor, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(file.descriptor);
    // Cuts off the unread tail. If the file has a check line, a short read then shows up as a
    // digest mismatch.
    text.resize(done);
    // A file without the tag is taken as plain text. The same ScrambleBytes call serves both
    // directions.
    if (text.compare(0, kScrambleTagLength, kScrambleTag) == 0) {
        text.erase(0, kScrambleTagLength);
        ScrambleBytes(reinterpret_cast<unsigned char*>(text.data()), text.size());
    }
    checked = text.compare(0, kCheckKeyLength, kCheckKey) == 0;
    // A missing check is not an error here; Load decides from checked whether to accept such a
    // file.
    if (!checked)
        return true;
    const std::size_t digits = kCheckKeyLength;
    std::size_t body = digits + kCheckDigits;
    // The digest ends at offset 6 + 32 = 38, so the text starts at 40 after "\r\n", or at 39 after
    // a bare "\n" as an editor may leave it. The size is tested first because compare throws when
    // its start lies past the end.
    if (text.size() >= body + 2 && text.compare(body, 2, "\r\n") == 0) {
        body += 2;
    } else if (text.size() >= body + 1 && text[body] == '\n') {
        body += 1;
    } else {
        problem = "the check line is broken";
        return false;
    }
    const std::string stored = text.substr(digits, kCheckDigits);
    // Covers the bytes exactly as they stand after the line break, so even a changed line ending
    // in the text fails the check.
    const std::string actual = Md5Hex(text.data() + body, text.size() - body);
    if (stored != actual) {
        problem = "the text does not match its check (cut short or changed)";
        return false;
    }
    text.erase(0, body);
    return true;
}

OfflineProfile gProfile;

}  // namespace

OfflineProfile& GetOfflineProfile()
{
    return gProfile;
}

OfflineProfile::OfflineProfile(std::string path) : path(std::move(path)) {}

OfflineProfile::~OfflineProfile() = default;

// Drops the tree without writing it, so unsaved changes are lost. Save returns false from here on
// until the next successful Load.
void OfflineProfile::Unload()
{
    tree.reset();
    loaded = false;
}

// Tells only that a file is there, not that it can be read: a damaged one counts as well.
bool OfflineProfile::Exists() const
{
    return FileExists(path.c_str());
}

// Writes a whole new file in place of one already there, apart from the damaged case below. On
// success itemCounter comes back as 2, the next free id, because the player's own staff record
// took 1. The loaded state is left alone, so Load has to follow before Save can store this player.
bool OfflineProfile::Create(const char16_t* name, std::uint32_t& itemCounter)
{
    itemCounter = 1;
    // The file is looked for again because it may have gone since Load set the flag; creation is
    // then allowed.
    if (damagedInPlace && Exists()) {
        // The damaged file could not be kept aside: a new player is not written over it.
        LogError("OfflineProfile: a damaged profile that could not be kept aside is not replaced; file=%s",
                 path.c_str());
        return false;
    }
    DataNode created(path.c_str());
    char utf8[kPlayerNameSize * 3] = {};
    WideToUtf8(utf8, sizeof utf8, name ? name : u"");
    created.SetString("name", utf8);
    created.SetString("license", "tutorial");
    created.SetInt("money", 1000);
    created.SetInt("garageSlots", 3);

    StaffItem player;
    SafeWcscpy(player.name, kStaffNameSize, name ? name : u"");
    player.staffType = 1;
    player.staffId = 1;
    player.itemId = static_cast<std::int32_t>(itemCounter++);
    player.permanence = 1;
    player.isInstalled = 1;
    WriteStaff(AppendEntry(ResetList(created, "staffs", 1), "staff"), player);

    DataNode* driver = AppendEntry(ResetList(created, "drivers", 1), "driver");
    // The driver record is tied to the player's staff record by carrying that record's item id.
    driver->SetInt("driverId", player.itemId);
    driver->SetInt("level", 1);
    driver->SetInt("experience", 0);
    const DataNode* root = GetDataRoot();
    const DataNode* skills = root ? root->Find("staff.driver1") : nullptr;
    if (!skills)
        LogWarning("OfflineProfile: no data of the first driver; key=staff.driver1");
    for (const char* skill : kDriverSkills) {
        char key[64];
        SafeSnprintf(key, sizeof key, "skills.%s", skill);
        // Missing game data is not fatal: the skills are then written as 0 and the player is still
        // created.
        driver->SetInt(skill, skills ? skills->GetInt(key, 0) : 0);
    }

    // A path without a slash names a file in the current directory, so there is no directory to
    // make.
    const std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && !MakeDirectory(path.substr(0, slash).c_str()))
        return false;
    // No "itemId" key is written. On the first load the counter falls back to 1, meets staff id 1
    // and is raised to 2 by MendItemCounter without a warning.
    return WriteProfileFile(path, created);
}

// The result is false in every case, so Load can return it directly as its own failure.
bool OfflineProfile::SetAside(const std::string& problem)
{
    // Copied aside (earlier copies move up a place, none is replaced), then the file goes: the
    // player starts anew, and no later start takes the damaged file again.
    keptAside = KeepDamagedFile(path.c_str());
    // The original is removed only once a copy exists, so a failed copy cannot cost the player the
    // only file.
    if (!keptAside.empty() && FileExists(path.c_str()))
        RemoveFile(path.c_str());
    // Stays true while the damaged file is the only one there is; Create reads it and refuses to
    // write over that file.
    damagedInPlace = keptAside.empty() && FileExists(path.c_str());
    LogError("OfflineProfile: damaged profile set aside; file=%s kept=%s reason=%s", path.c_str(),
             keptAside.empty() ? "nowhere" : keptAside.c_str(), problem.c_str());
    return false;
}

// False when there is no file or it was set aside; refused values alone do not make it fail. The
// old tree and flags are cleared first, so a failed load also ends any earlier loaded state. Data
// is reset as well, while tables are touched only once the text has parsed.
bool OfflineProfile::Load(ProfileData& data, ProfileTables& tables)
{
    loaded = false;
    tree.reset();
    keptAside.clear();
    damagedInPlace = false;
    data = ProfileData();
    if (!Exists())
        return false;
    std::string text;
    bool checked = false;
    std::string problem;
    if (!ReadProfileText(path, text, checked, problem))
        return SetAside(problem);
    auto loadedTree = std::make_unique<DataNode>(path.c_str());
    DataTextReport report;
    if (!loadedTree->ParseBuffer(text.data(), text.size(), &report) || report.damaged)
        return SetAside("line " + std::to_string(report.line + (checked ? 1 : 0)) + ": " + report.problem);
    // A file without the check is one of the profiles written before it, read once as they were
    // written: each began with the player's name. Anything else (a cut scramble tag, another
    // file) is no profile.
    const DataNode* first = loadedTree->FirstChild();
    if (!checked && (!first || std::strcmp(first->Name(), "name") != 0))
        return SetAside("neither a check nor a player's name");

    const int refused = ReadTree(*loadedTree, data, tables);
    // The tree and the flag must be in place before the write-back below, because Save refuses to
    // work without them.
    tree = std::move(loadedTree);
    loaded = true;
    // The tree is mended before the copy and the write-back. With 2 values refused and a copy
    // made, the file is rewritten at once; with no copy, it is left as it is. A file that only
    // lacks its check is rewritten without a copy.
    if (refused > 0) {
        MendKeptKeys(*tree, data);
        keptAside = KeepDamagedFile(path.c_str());
        LogWarning("OfflineProfile: values refused, the file as it was kept; file=%s kept=%s refused=%d", path.c_str(),
                   keptAside.empty() ? "nowhere" : keptAside.c_str(), refused);
    }
    // What was read is written back at once, with its check, when the file had none or held what
    // was refused (and is kept aside above).
    if ((!checked || refused > 0) && (refused == 0 || !keptAside.empty()) && !Save(data, tables))
        LogError("OfflineProfile: the profile could not be written with its check; file=%s", path.c_str());
    // A failed write-back is only logged: the profile is in memory and a later Save can try again.
    return true;
}

// Returns the number of refusals, which decides in Load whether the old file is copied. Data
// starts from defaults, while tables are filled in on top of what the caller passed.
int OfflineProfile::ReadTree(const DataNode& file, ProfileData& data, ProfileTables& tables)
{
    data = ProfileData();
    Refusals refusals;
    PlayerInfo& info = data.info;
    Utf8ToWide(info.name, kPlayerNameSize, file.GetString("name", "name"));
    info.licenseLevel = static_cast<std::uint32_t>(LicenseIdFromName(file.GetString("license", "beginner")));
    info.money = static_cast<std::uint32_t>(Bounded(&file, "money", 0, kIntHigh, 0, refusals));
    // Not taken from the file, and WriteTree does not store it either.
    info.cash = 0;
    info.eventStatus = static_cast<std::uint32_t>(Bounded(&file, "eventStatus", kWordLow, kWordHigh, 0, refusals));
    info.garageSlots = static_cast<std::uint32_t>(Bounded(&file, "garageSlots", 0, kMaxGarageSlots, 1, refusals));
    ReadStats(file.FindChild("playerInfoStat"), info.stats, refusals);

    const int course = IdCatalog::IdOf("course", file.GetString("course", kDefaultCourse));
    // A course name the catalogue does not know gives a negative id, which is replaced by course
    // 1.
    data.courseId = course < 0 ? 1u : static_cast<std::uint32_t>(course);
    data.gameMode = static_cast<std::uint32_t>(ChannelTypeFromName(file.GetString("channelType", "race")));
    ReadStateGroups(file.FindChild("stateGroup"), data, refusals);

    // One buffer for all the lists, sized for the longest key table, the 10 of a driver. Reuse is
    // sound because a successful Read fills every slot it was asked for, missing keys included.
    long long words[10] = {};
    EntryRefusals badCars("cars");
    for (const DataNode* node : ListEntries(file.FindChild("cars"), "cars", "car", kMaxOwnedCars, refusals)) {
        if (badCars.Read(node, kCarKeys, 4, kWordLow, kWordHigh, words))
            data.cars.push_back(OwnedCar{static_cast<std::uint32_t>(words[0]), static_cast<std::uint32_t>(words[1]),
                                         static_cast<std::uint32_t>(words[2]), static_cast<std::uint32_t>(words[3])});
    }
    badCars.Say(refusals);
    EntryRefusals badParts("parts");
    for (const DataNode* node : ListEntries(file.FindChild("parts"), "parts", "part", kMaxOwnedParts, refusals)) {
        if (!badParts.Read(node, kPartKeys, 7, kWordLow, kWordHigh, words))
            continue;
        OwnedPart part;
        // The 7 is the length of kPartKeys and of the list in PartWords; a new field has to be
        // added to all of them, and to the loop in WriteTree.
        for (int i = 0; i < 7; ++i)
            *PartWords(part, i) = static_cast<std::uint32_t>(words[i]);
        data.parts.push_back(part);
    }
    badParts.Say(refusals);
    EntryRefusals badStaff("staffs");
    for (const DataNode* node : ListEntries(file.FindChild("staffs"), "staffs", "staff", kMaxListedStaff, refusals)) {
        StaffItem staff;
        if (ReadStaff(node, staff, badStaff))
            data.staff.push_back(staff);
    }
    badStaff.Say(refusals);
    EntryRefusals badDrivers("drivers");
    // Drivers share the limit for staff, kMaxListedStaff.
    for (const DataNode* node : ListEntries(file.FindChild("drivers"), "drivers", "driver", kMaxListedStaff, refusals)) {
        if (!badDrivers.Read(node, kDriverKeys, 10, kIntLow, kIntHigh, words))
            continue;
        DriverInfo driver;
        for (int i = 0; i < 10; ++i)
            *DriverWords(driver, i) = static_cast<std::int32_t>(words[i]);
        data.drivers.push_back(driver);
    }
    badDrivers.Say(refusals);

    data.currentCar = static_cast<std::uint32_t>(Bounded(&file, "currentCar", kWordLow, kWordHigh, 0, refusals));
    data.itemCounter = static_cast<std::uint32_t>(Bounded(&file, "itemId", kWordLow, kWordHigh, 1, refusals));
    // Has to follow the cars, parts and staff, since it looks for the largest id among them.
    // Whether "itemId" was in the file decides if a raised counter counts as a refusal.
    MendItemCounter(data, file.FindChild("itemId") != nullptr, refusals);
    data.numAis = static_cast<std::int32_t>(Bounded(&file, "numAis", kIntLow, kIntHigh, 3, refusals));
    data.difficulty = static_cast<std::int32_t>(Bounded(&file, "difficulty", kIntLow, kIntHigh, 2, refusals));
    data.aiCarLimit = static_cast<std::int32_t>(Bounded(&file, "aiCarLimit", kIntLow, kIntHigh, 1, refusals));

    ReadCommunity(file, "friends", "friend", data.friends, refusals);
    ReadCommunity(file, "mutes", "mute", data.mutes, refusals);

    ReadBestLaps(file.FindChild("classBestLaptime"), tables, refusals);
    ReadProfileMedals(file.FindChild("championship"), tables, refusals);

    if (const DataNode* unlock = file.FindChild("unlock")) {
        // Set even for an empty list, so a profile that lists no items differs from one without
        // the record. WriteTree always writes the record, so the difference ends with the first
        // save.
        data.hasItemList = true;
        EntryRefusals badItems("unlock");
        int listed = 0;
        for (const DataNode* item = unlock->FindChild("item"); item; item = item->FindNextSibling("item")) {
            // Counting goes on past the limit so that the message below can give the full number;
            // the extra items are not read.
            if (++listed > kMaxUnlockedItems)
                continue;
            // The numbers in words are not used here: this only checks them before Load reads the
            // same node.
            if (!badItems.Read(item, kItemKeys, 4, kIntLow, kIntHigh, words))
                continue;
            data.items.emplace_back();
            data.items.back().Load(item);
        }
        if (listed > kMaxUnlockedItems) {
            LogError("OfflineProfile: more entries than the game holds, the rest refused; list=unlock entries=%d max=%d",
                     listed, kMaxUnlockedItems);
            ++refusals.count;
        }
        badItems.Say(refusals);
    }
    return refusals.count;
}

// Changes the tree in memory before writing, so after a failed write the tree already holds the
// new data and the call can simply be repeated.
bool OfflineProfile::Save(const ProfileData& data, const ProfileTables& tables)
{
    if (!loaded || !tree)
        return false;
    WriteTree(*tree, data, tables);
    return WriteProfileFile(path, *tree);
}

// Name, course, channel type, event status and statistics are not written here, so the file keeps
// what it held for them. Most lists are emptied and rebuilt, so removed entries disappear; medals
// are the exception.
void OfflineProfile::WriteTree(DataNode& file, const ProfileData& data, const ProfileTables& tables)
{
    file.SetInt("money", AsInt(data.info.money));
    file.SetString("license", LicenseName(static_cast<int>(data.info.licenseLevel)));
    file.SetInt("garageSlots", AsInt(data.info.garageSlots));
    file.SetInt("currentCar", AsInt(data.currentCar));
    file.SetInt("itemId", AsInt(data.itemCounter));

    DataNode* cars = ResetList(file, "cars", data.cars.size());
    for (const OwnedCar& car : data.cars) {
        DataNode* entry = AppendEntry(cars, "car");
        entry->SetInt("carId", AsInt(car.carId));
        entry->SetInt("itemId", AsInt(car.itemId));
        entry->SetInt("partState", AsInt(car.partState));
        entry->SetInt("flag", static_cast<std::int32_t>(car.flag));
    }
    DataNode* parts = ResetList(file, "parts", data.parts.size());
    // Taken by value because PartWords needs a part it may modify; the drivers below are copied
    // for the same reason.
    for (OwnedPart part : data.parts) {
        DataNode* entry = AppendEntry(parts, "part");
        for (int i = 0; i < 7; ++i)
            entry->SetInt(kPartKeys[i], static_cast<std::int32_t>(*PartWords(part, i)));
    }
    DataNode* staffs = ResetList(file, "staffs", data.staff.size());
    for (const StaffItem& staff : data.staff)
        WriteStaff(AppendEntry(staffs, "staff"), staff);
    DataNode* drivers = ResetList(file, "drivers", data.drivers.size());
    for (DriverInfo driver : data.drivers) {
        DataNode* entry = AppendEntry(drivers, "driver");
        for (int i = 0; i < 10; ++i)
            entry->SetInt(kDriverKeys[i], *DriverWords(driver, i));
    }

    // Writes the full grid of groups and items, with 0 for groups the data does not have.
    DataNode* groups = file.FindOrCreateChild("stateGroup", true);
    groups->ClearChildren();
    const int groupCount = IdCatalog::MaxId("stateGroup") + 1;
    // Large enough for any int in decimal: 11 characters with the sign, plus the terminating zero.
    char name[16];
    for (int g = 0; g < groupCount; ++g) {
        SafeSnprintf(name, sizeof name, "%d", g);
        DataNode* group = AppendEntry(groups, name);
        const StateGroupEntry* entry =
            g < static_cast<int>(data.stateGroups.size()) ? &data.stateGroups[static_cast<std::size_t>(g)] : nullptr;
        for (int n = 1; n <= kStateGroupItems; ++n) {
            SafeSnprintf(name, sizeof name, "%d", n);
            group->SetInt(name, entry ? entry->GetState(n) : 0);
        }
    }

    WriteCommunity(file, "friends", "friend", data.friends);
    WriteCommunity(file, "mutes", "mute", data.mutes);

    file.SetInt("numAis", data.numAis);
    file.SetInt("difficulty", data.difficulty);
    file.SetInt("aiCarLimit", data.aiCarLimit);

    DataNode* laps = file.FindOrCreateChild("classBestLaptime", true);
    laps->ClearChildren();
    // Every class, course and rank is written, from 1 up in the file, so table class 0 becomes
    // "1". ReadBestLaps takes the one off again.
    for (int c = 0; c < kCarClassCount; ++c) {
        SafeSnprintf(name, sizeof name, "%d", c + 1);
        DataNode* carClass = AppendEntry(laps, name);
        for (int k = 1; k <= kMaxBestLapCourseId; ++k) {
            SafeSnprintf(name, sizeof name, "%d", k);
            DataNode* course = AppendEntry(carClass, name);
            ClassBestLap entries[kBestLapRanks];
            tables.GetClassBestLaps(c, k, entries);
            for (int n = 0; n < kBestLapRanks; ++n) {
                SafeSnprintf(name, sizeof name, "%d", n + 1);
                DataNode* rank = AppendEntry(course, name);
                rank->SetInt("carId", entries[n].carId);
                rank->SetInt("lapTime", entries[n].lapTime);
            }
        }
    }

    // Not cleared, unlike the lists above: medals of championships absent from the tables stay in
    // the file. This is why MendKeptKeys has to remove refused ones.
    DataNode* medals = file.FindOrCreateChild("championship", true);
    for (const ChampionshipResult& result : tables.GetChampionshipResults()) {
        SafeSnprintf(name, sizeof name, "%d", result.championshipId);
        DataNode* championship = medals->FindOrCreateChild(name, true);
        // Races are numbered from 0, and the position in raceMedals is the index that
        // ReadProfileMedals passes back to the table.
        for (std::size_t i = 0; i < result.raceMedals.size(); ++i) {
            SafeSnprintf(name, sizeof name, "%d", static_cast<int>(i));
            championship->SetInt(name, result.raceMedals[i]);
        }
    }

    DataNode* unlock = file.FindOrCreateChild("unlock", true);
    // This list carries no "count": ReadTree goes by the children themselves, so ResetList is not
    // used.
    unlock->ClearChildren();
    for (const ItemInfo& item : data.items)
        item.Save(AppendEntry(unlock, "item"));
}
