// The game's vocabulary has one home: part types (car/PartTypes.h), the table sizes per part type
// and decal location (car/PartCounts.h), reward kinds, game modes and staff types
// (net/RecordKinds.h). A source that declares its own number for one of them drifts from the
// others the day one changes, so the sources are scanned for such declarations.

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Paths relative to the source folder, with forward slashes. They serve twice: to collect the
// official names, and to leave these headers out of the scan.
const char* const kHomes[] = {"car/PartTypes.h", "car/PartCounts.h", "net/RecordKinds.h"};

// A file that cannot be opened gives an empty text and no error. A moved home header would
// therefore show up only as missing names, which the ASSERTs on HomeNames catch.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names the homes give: every "kName = number" in them.
std::set<std::string> HomeNames()
{
    std::set<std::string> names;
    const std::regex entry(R"re(\b(k[A-Z]\w*)\s*=\s*\d)re");
    for (const char* home : kHomes) {
        // The text needs a variable of its own because the regex iterator keeps pointing into it
        // while the loop runs.
        const std::string text = ReadText(fs::path(GameSourceDir()) / home);
        for (std::sregex_iterator m(text.begin(), text.end(), entry), end; m != end; ++m)
            names.insert((*m)[1]);
    }
    return names;
}

// The declarations in text that give one of these things a number of their own.
std::vector<std::string> LocalDeclarations(const std::string& text, const std::set<std::string>& homeNames)
{
    // Only an integer constant set to a plain decimal number matches. "= kPartTypeCount;" and a
    // float constant fall through, since neither gives a new number to an existing meaning.
    static const std::regex constant(R"re((?:const|constexpr)\s+(?:std::)?(?:u?int\w*|unsigned)\s+(k\w+)\s*=\s*\d+\s*;)re");
    // Catches names that no home uses but that mean the same thing, such as kPaintPartType. The
    // anchors keep it narrow: "Mode" counts only at the end and after certain words, so
    // kPitModeLane is let through.
    static const std::regex meaning(
        R"re(PartTypes?$|Paint(Part)?Type|DecalType|DecalSlots$|Reward$|^k(Money|Car|Part|Licence|License|CarUnlock|PartUnlock)$|GameMode|RaceType|RoomType|(Race|TimeAttack|QuickRace|Championship)Mode$|^kStaff(RaceQueen|Driver|Engineer)$)re");
    static const std::regex entry(R"re(\b(k[A-Z]\w*)\s*=\s*\d)re");
    std::vector<std::string> found;
    // Names already reported by the first loop. "constexpr int kStaffDriver = 1;" matches both
    // patterns and would otherwise be listed twice.
    std::set<std::string> named;
    for (std::sregex_iterator m(text.begin(), text.end(), constant), end; m != end; ++m)
        if (std::regex_search((*m)[1].str(), meaning) || homeNames.count((*m)[1])) {
            found.push_back(m->str());
            named.insert((*m)[1]);
        }
    // An enumerator of a home's name, in an enum of its own.
    for (std::sregex_iterator m(text.begin(), text.end(), entry), end; m != end; ++m)
        if (homeNames.count((*m)[1]) && !named.count((*m)[1]))
            found.push_back(m->str());
    return found;
}

TEST(GameVocabularyTest, TheScanRefusesALocalNumberForAPartTypeRewardKindGameModeOrStaffType)
{
    const std::set<std::string> names = HomeNames();
    // One name from each group must have been collected. If a header were not read, the scan would
    // know fewer names and could pass for the wrong reason.
    ASSERT_TRUE(names.count("kPartPaint"));
    ASSERT_TRUE(names.count("kRewardCar"));
    ASSERT_TRUE(names.count("kGameModeTimeAttack"));
    ASSERT_TRUE(names.count("kStaffDriver"));
    ASSERT_TRUE(names.count("kPartTypeCount"));
    // Sample declarations with the verdict the scan must reach. The enum row has no const, so only
    // the second loop finds it, through the home's name kGameModeRace.
    const struct {
        const char* text;
        bool refused;
    } cases[] = {
        {"constexpr int kPaintPartType = 21;", true},
        {"static constexpr std::uint32_t kPartPaint = 21;", true},
        {"constexpr int kBoosterPartType = 36;", true},
        {"constexpr int kShopPartTypes = 45;", true},
        {"constexpr int kDecalSlots = 144;", true},
        {"constexpr std::int32_t kPartReward = 4;", true},
        {"constexpr std::int32_t kMoney = 1;", true},
        {"constexpr std::uint32_t kRoomTypeQuickRace = 3;", true},
        {"constexpr int kRaceTypeTimeAttack = 2;", true},
        {"constexpr std::uint32_t kQuickRaceMode = 3;", true},
        {"constexpr int kStaffDriver = 1;", true},
        {"enum Local { kGameModeRace = 1 };", true},
        {"const int kTopDriverLevel = 25;", false},
        {"constexpr int kPitModeLane = 3;", false},
        {"static constexpr int kStaffCategory = kPartTypeCount;", false},
        {"if (type == kPartPaint) return;", false},
        {"constexpr float kPartMass = 2.0f;", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!LocalDeclarations(c.text, names).empty(), c.refused) << c.text;
}

TEST(GameVocabularyTest, NoSourceGivesThemNumbersOfItsOwn)
{
    const std::set<std::string> names = HomeNames();
    const std::string root = GameSourceDir();
    int sources = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        const std::string relative = path.substr(root.size() + 1);
        // rfind with position 0 tests for a prefix, so everything whose relative path begins with
        // "build" or a dot is passed over, which leaves out build output and hidden folders.
        if (relative.rfind("build", 0) == 0 || relative.rfind(".", 0) == 0)
            continue;
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        const std::string file = entry.path().filename().string();
        // This file holds the forbidden declarations as samples in its own table and would report
        // itself.
        bool skipped = file == "GameVocabularyTest.cpp";
        for (const char* home : kHomes)
            skipped = skipped || relative == home;
        if (skipped)
            continue;
        ++sources;
        // ADD_FAILURE does not end the test, so one run lists every offending declaration with its
        // file.
        for (const std::string& declaration : LocalDeclarations(ReadText(entry.path()), names))
            ADD_FAILURE() << relative << ": " << declaration;
    }
    // Guards against an empty pass: with a wrong root folder the loop would find no sources and so
    // nothing to complain about.
    EXPECT_GT(sources, 100);
}

}  // namespace
