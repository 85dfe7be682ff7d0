// Every display-text key the game reads, found in both string tables the game ships. The keys
// come from three places: the code's literal keys (the arguments of the look-ups, and every
// literal of the key families "str_", "err_", "cmd_", "license_", ...), the "$key" and "${key}"
// references of the UI and the other data files, and the data fields the code looks up as keys
// (a mission's and an objective's "text", a championship's "title", an AI player's "name", the
// chat macros, the names of the catalogued cars and parts, the licence grades), and the keys the
// code makes from a pattern and a name of the data ("part_%s_desc" for every part type). The
// tables are read from the run directory's built data, the code from the source tree.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders of the program's code (tests and benchmarks show no text to a player).
const char* const kCodeFolders[] = {"app", "core", "platform", "device", "render", "world", "ui", "car",
                                    "course", "net", "game", "engine", "scenes", "screens", "tools"};

// Where each key was found first, for the failure message.
using KeyUses = std::map<std::string, std::string>;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void AddKey(KeyUses& keys, const std::string& key, const std::string& where)
{
    if (!key.empty())
        keys.emplace(key, where);
}

// The keys a text names as "$key" or "${key}" (ExpandStringVariables' syntax: a character, then
// letters, digits, '_' and '-').
void CollectVariables(KeyUses& keys, const std::string& text, const std::string& where)
{
    static const std::regex variable(R"re(\$\{([^}\s]+)\}|\$([A-Za-z0-9_][A-Za-z0-9_\-]*))re");
    for (std::sregex_iterator it(text.begin(), text.end(), variable), end; it != end; ++it)
        AddKey(keys, (*it)[1].matched ? (*it)[1].str() : (*it)[2].str(), where);
}

// The text without its comment lines (a header's usage example names keys nobody reads).
std::string WithoutLineComments(const std::string& text)
{
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 2, "//") != 0)
            kept += line + "\n";
    }
    return kept;
}

KeyUses CollectCodeKeys()
{
    // A literal handed straight to a look-up, either side of a conditional.
    static const std::regex call(R"re(\b(?:LookupString|HasStringTableEntry)\(\s*"([^"%]+)"\s*\))re");
    static const std::regex choice(R"re(\bLookupString\([^;()]*\?\s*"([^"%]+)"\s*:\s*"([^"%]+)"\s*\))re");
    // Literals of the key families, wherever they stand (tables of keys, keys handed on to a
    // window that looks them up).
    static const std::regex family(R"re("((?:str|err|cmd|license|ai_name|control|detect|part)_[A-Za-z0-9_]+)")re");
    static const std::regex expand(R"re(\bExpandStringVariables\([^;]*?"([^"]*\$[^"]*)\")re");
    KeyUses keys;
    for (const char* folder : kCodeFolders) {
        const fs::path root = fs::path(GameSourceDir()) / folder;
        if (!fs::is_directory(root))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            const std::string text = WithoutLineComments(ReadWhole(entry.path()));
            const std::string where = fs::relative(entry.path(), GameSourceDir()).string();
            for (const std::regex* pattern : {&call, &family}) {
                for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
                    AddKey(keys, (*it)[1].str(), where);
            }
            for (std::sregex_iterator it(text.begin(), text.end(), choice), end; it != end; ++it) {
                AddKey(keys, (*it)[1].str(), where);
                AddKey(keys, (*it)[2].str(), where);
            }
            for (std::sregex_iterator it(text.begin(), text.end(), expand), end; it != end; ++it)
                CollectVariables(keys, (*it)[1].str(), where);
        }
    }
    return keys;
}

// The values of every node named key below node (at any depth).
void CollectValuesNamed(KeyUses& keys, const DataNode* node, const char* key, const std::string& where)
{
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::string_view(child->Name()) == key && child->FirstChild() && !child->FirstChild()->FirstChild())
            AddKey(keys, child->FirstChild()->NameString(), where);
        CollectValuesNamed(keys, child, key, where);
    }
}

void CollectTextVariables(KeyUses& keys, const DataNode* node, const std::string& where)
{
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        CollectVariables(keys, child->NameString(), where);
        CollectTextVariables(keys, child, where);
    }
}

KeyUses CollectDataKeys(const DataNode& root)
{
    KeyUses keys;
    // "$key" references anywhere in the data but the string tables themselves.
    for (const DataNode* file = root.FirstChild(); file; file = file->Next()) {
        if (std::string_view(file->Name()) != "string")
            CollectTextVariables(keys, file, std::string("Data/") + file->Name());
    }
    if (const DataNode* missions = root.FindChild("license")) {
        CollectValuesNamed(keys, missions, "text", "Data/license.g");
        CollectValuesNamed(keys, missions, "successText", "Data/license.g");
    }
    if (const DataNode* championships = root.FindChild("championship")) {
        for (const DataNode* entry = championships->FirstChild(); entry; entry = entry->Next()) {
            if (const DataNode* title = entry->FindChild("title"))
                AddKey(keys, title->Value(""), "Data/championship.g");
        }
    }
    if (const DataNode* players = root.FindChild("ai")) {
        for (const DataNode* entry = players->FirstChild(); entry; entry = entry->Next()) {
            if (const DataNode* name = entry->FindChild("name"))
                AddKey(keys, name->Value(""), "Data/ai.g");
        }
        // The name an AI player without one of its own is given.
        AddKey(keys, "ai_name_anonn", "game/AiOpponents.cpp");
    }
    if (const DataNode* chat = root.Find("macro.chat")) {
        for (const DataNode* entry = chat->FirstChild(); entry; entry = entry->Next())
            AddKey(keys, entry->Value(""), "Data/macro.g");
    }
    // The catalogue: a car's and a part's display name is the text of its catalogue name, a
    // licence grade's that of "license_<grade>".
    const DataNode* catalogue = root.FindChild("id");
    if (catalogue) {
        if (const DataNode* cars = catalogue->FindChild("car")) {
            for (const DataNode* entry = cars->FirstChild(); entry; entry = entry->Next())
                AddKey(keys, entry->Value(""), "Data/id.g car");
        }
        if (const DataNode* grades = catalogue->FindChild("license")) {
            for (const DataNode* entry = grades->FirstChild(); entry; entry = entry->Next())
                AddKey(keys, std::string("license_") + entry->Value(""), "Data/id.g license");
        }
        if (const DataNode* types = catalogue->FindChild("partType")) {
            for (const DataNode* type = types->FirstChild(); type; type = type->Next()) {
                const DataNode* parts = catalogue->FindChild(type->Value(""));
                for (const DataNode* entry = parts ? parts->FirstChild() : nullptr; entry; entry = entry->Next())
                    AddKey(keys, entry->Value(""), std::string("Data/id.g ") + type->Value(""));
            }
        }
    }
    return keys;
}

// The keys the code makes by filling a name into a pattern ("part_%s_desc", "staff_name_%s"),
// made here from every name the pattern is filled with: the part types, the staff types and
// members and their skills, the boosters and consumables the shops sell.
KeyUses CollectMadeKeys(const DataNode& root)
{
    KeyUses keys;
    const DataNode* catalogue = root.FindChild("id");
    if (const DataNode* types = catalogue ? catalogue->FindChild("partType") : nullptr) {
        for (const DataNode* type = types->FirstChild(); type; type = type->Next()) {
            const std::string name = type->Value("");
            AddKey(keys, "part_" + name, "part_%s (screens/shop, game/session/GameSessionProgress.cpp)");
            AddKey(keys, "part_" + name + "_desc", "part_%s_desc (game/PartDescription.cpp)");
        }
        // The boosters and consumables: their description and short name.
        for (const char* type : {"rocket", "ecu", "compound"}) {
            const DataNode* parts = catalogue->FindChild(type);
            for (const DataNode* part = parts ? parts->FirstChild() : nullptr; part; part = part->Next()) {
                AddKey(keys, std::string(part->Value("")) + "_desc", "%s_desc (screens/garage/ConsumptionItemWindow.cpp)");
                AddKey(keys, std::string(part->Value("")) + "_desc_short", "%s_desc_short (screens/garage/ConsumptionItemWindow.cpp)");
            }
        }
    }
    for (const char* type : {"raceQueen", "driver", "engineer"}) {
        AddKey(keys, std::string("staff_") + type, "staff_%s (screens/staff)");
        AddKey(keys, std::string("staff_") + type + "_desc", "staff_%s_desc (screens/staff/AgencyListWindow.cpp)");
    }
    const DataNode* staff = root.FindChild("staff");
    for (const DataNode* member = staff ? staff->FirstChild() : nullptr; member; member = member->Next()) {
        const std::string where = std::string("Data/staff.g ") + member->Name();
        if (const char* name = member->GetString("name", nullptr))
            AddKey(keys, std::string("staff_name_") + name, where);
        const DataNode* skills = member->FindChild("skills");
        for (const DataNode* skill = skills ? skills->FirstChild() : nullptr; skill; skill = skill->Next()) {
            const std::string skillName = skill->Name();
            if (skillName == "base") {
                AddKey(keys, "str_base", where);
                AddKey(keys, std::string("str_") + skill->Value(""), where);
            } else if (skillName == "merits") {
                AddKey(keys, "str_merits", where);
                for (const DataNode* merit = skill->FirstChild(); merit; merit = merit->Next())
                    AddKey(keys, std::string("str_") + merit->Name(), where);
            } else if (skill->FirstChild() && skill->FirstChild()->FirstChild()) {
                // An engineer's group of skills.
                for (const DataNode* inner = skill->FirstChild(); inner; inner = inner->Next())
                    AddKey(keys, std::string("str_") + inner->Name(), where);
            } else {
                AddKey(keys, "str_" + skillName, where);
            }
        }
    }
    return keys;
}

std::set<std::string> TableKeys(const DataNode& root, const char* language)
{
    std::set<std::string> keys;
    const DataNode* table = root.Find((std::string("string.") + language).c_str());
    for (const DataNode* entry = table ? table->FirstChild() : nullptr; entry; entry = entry->Next()) {
        if (entry->FirstChild())
            keys.insert(entry->NameString());
    }
    return keys;
}

class StringKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = CreateDataRoot(GameRunPath("/Resource/Data"));
        ASSERT_NE(root, nullptr);
        english = TableKeys(*root, "english");
        korean = TableKeys(*root, "korean");
        ASSERT_GT(english.size(), 100u) << "no english string table in " << GameRunPath("/Resource/Data");
        ASSERT_GT(korean.size(), 100u) << "no korean string table in " << GameRunPath("/Resource/Data");
    }
    void TearDown() override { DestroyDataRoot(); }

    // The keys missing from either table, one line each.
    std::string Missing(const KeyUses& keys) const
    {
        std::string report;
        for (const auto& [key, where] : keys) {
            const bool inEnglish = english.count(key) != 0;
            const bool inKorean = korean.count(key) != 0;
            if (!inEnglish || !inKorean) {
                report += "  " + key + " (" + where + "):" + (inEnglish ? "" : " no english") +
                          (inKorean ? "" : " no korean") + "\n";
            }
        }
        return report;
    }

    DataNode* root = nullptr;
    std::set<std::string> english;
    std::set<std::string> korean;
};

TEST_F(StringKeysTest, EveryKeyTheCodeReadsIsInBothTables)
{
    const KeyUses keys = CollectCodeKeys();
    // The collector sees the look-ups it is meant to see.
    ASSERT_TRUE(keys.count("str_on_load")) << "the code's look-ups were not found under " << GameSourceDir();
    ASSERT_TRUE(keys.count("license_test_passed"));
    EXPECT_EQ(Missing(keys), "");
}

TEST_F(StringKeysTest, EveryKeyTheDataNamesIsInBothTables)
{
    const KeyUses keys = CollectDataKeys(*root);
    ASSERT_TRUE(keys.count("str_ok")) << "the UI data's keys were not found";
    ASSERT_TRUE(keys.count("car.sample"));
    EXPECT_EQ(Missing(keys), "");
}

TEST_F(StringKeysTest, EveryKeyMadeFromAPatternIsInBothTables)
{
    const KeyUses keys = CollectMadeKeys(*root);
    ASSERT_TRUE(keys.count("part_paint_desc")) << "the part types were not found";
    ASSERT_TRUE(keys.count("staff_name_kenji")) << "the staff were not found";
    EXPECT_EQ(Missing(keys), "");
}

TEST_F(StringKeysTest, BothTablesHoldTheSameKeys)
{
    std::string onlyEnglish, onlyKorean;
    for (const std::string& key : english)
        if (!korean.count(key))
            onlyEnglish += " " + key;
    for (const std::string& key : korean)
        if (!english.count(key))
            onlyKorean += " " + key;
    EXPECT_EQ(onlyEnglish, "");
    EXPECT_EQ(onlyKorean, "");
}

// Every menu of the UI data (the player menu of the race room, the chat's, the lobby's) reads
// its items differently in both languages: two entries of one word leave the player guessing
// which one mutes and which one bans.
TEST_F(StringKeysTest, NoMenuShowsTwoItemsOfTheSameText)
{
    std::vector<const DataNode*> menus;
    std::vector<const DataNode*> open{root};
    while (!open.empty()) {
        const DataNode* node = open.back();
        open.pop_back();
        for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
            if (std::string_view(child->Name()) == "menu")
                menus.push_back(child);
            open.push_back(child);
        }
    }
    ASSERT_FALSE(menus.empty()) << "no menu in the UI data";
    const std::regex variable(R"(^\$\{?([A-Za-z0-9_.-]+)\}?$)");
    std::string report;
    for (const char* language : {"english", "korean"}) {
        for (const DataNode* menu : menus) {
            std::map<std::string, std::string> seen;   // text, the item that showed it first
            for (const DataNode* item = menu->FirstChild(); item; item = item->Next()) {
                const char* name = item->GetString("name", "");
                std::string text = name;
                std::smatch match;
                if (std::regex_match(text, match, variable))
                    text = root->GetString((std::string("string.") + language + "." + match[1].str()).c_str(), "");
                if (text.empty())
                    continue;
                const std::string id = item->GetString("id", name);
                const auto [where, added] = seen.emplace(text, id);
                if (!added)
                    report += std::string("  ") + language + ": " + where->second + " and " + id + " both read \"" +
                              text + "\"\n";
            }
        }
    }
    EXPECT_EQ(report, "");
}

// The collector itself, on texts of its own: a reference inside a longer text, both spellings.
TEST(StringKeyCollectorTest, FindsBothVariableSpellings)
{
    KeyUses keys;
    CollectVariables(keys, "Press $str_key_enter or ${str_cancel}, then $a-b.", "here");
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_TRUE(keys.count("str_key_enter"));
    EXPECT_TRUE(keys.count("str_cancel"));
    EXPECT_TRUE(keys.count("a-b"));
}

}  // namespace
