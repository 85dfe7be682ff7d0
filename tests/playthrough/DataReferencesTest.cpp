// The game's built data checked together: every car, part, course, mission, championship, quest,
// staff member, AI player and licence grade one file names is in the ID catalogue and has its own
// data, and every catalogued one of them has data too. Read from the run directory's
// "Resource/Data", as the game reads it.

#include "car/CarPhysicsData.h"
#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Data files that name no items: the schema, the build scripts, the catalogue itself and the
// string tables.
const char* const kNotReferencing[] = {"type", "resource", "id", "string"};

// The data path of a catalogued item of that type, or "" for types whose items have no node.
std::string DataPathOf(const std::string& type, const std::string& name)
{
    // Cars, courses, missions ("license.none01") and championships are named by their path.
    if (type == "car" || type == "course" || type == "mission" || type == "championship")
        return name;
    if (type == "tutorialQuest")
        return "quest." + name;
    if (type == "ai")
        return "ai." + name;
    if (type == "driver" || type == "raceQueen" || type == "engineer")
        return "staff." + name;
    return "";
}

class DataReferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateResourceManager(GameRunPath("/Resource"));
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        root = CreateDataRoot(GameRunPath("/Resource/Data"));
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->FindChild("license"), nullptr) << "no built data in " << GameRunPath("/Resource/Data");
    }
    void TearDown() override
    {
        DestroyDataRoot();
        IdCatalog::Clear();
    }

    bool Catalogued(const char* type, const std::string& name) const { return IdCatalog::IdOf(type, name.c_str()) >= 0; }

    // Checks one named item: in the catalogue under type, with its data where it has any.
    void CheckItem(const char* type, const std::string& name, const std::string& where)
    {
        ++checked;
        if (!Catalogued(type, name)) {
            problems += "  " + where + ": " + name + " is not a catalogued " + type + "\n";
            return;
        }
        const std::string path = DataPathOf(type, name);
        if (!path.empty() && !root->Find(path.c_str()))
            problems += "  " + where + ": " + name + " has no data at " + path + "\n";
    }

    // Walks a file's tree: every value spelled as a catalogue name of an item with data, and
    // every "part ( type, id )" reward.
    void WalkReferences(const DataNode* node, const std::string& where)
    {
        static const std::regex itemName(R"re((car|course|license|championship|tutorialQuest)\.[A-Za-z][A-Za-z0-9_]*)re");
        for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
            // A file name ("course.g" in the data editor's list) is no item.
            static const std::regex fileName(R"re(.*\.(g|tex|nod|png|wav)$)re");
            if (!child->FirstChild() && std::regex_match(child->NameString(), itemName) &&
                !std::regex_match(child->NameString(), fileName)) {
                const std::string name = child->NameString();
                const std::string prefix = name.substr(0, name.find('.'));
                const char* type = prefix == "license" ? "mission" : prefix.c_str();
                CheckItem(type, name, where);
            }
            // A sound named by the data ("sound.click", a button style's sound) is a sound of
            // sound.g.
            static const std::regex soundName(R"re(sound\.[A-Za-z][A-Za-z0-9_]*)re");
            if (!child->FirstChild() && std::regex_match(child->NameString(), soundName) &&
                !std::regex_match(child->NameString(), fileName)) {
                ++checked;
                if (!root->Find(child->Name()))
                    problems += "  " + where + ": no sound " + child->NameString() + " in Data/sound.g\n";
            }
            if (std::string_view(child->Name()) == "part" && child->FindChild("type") && child->FindChild("id")) {
                const std::string partType = child->GetString("type", "");
                const std::string part = child->GetString("id", "");
                ++checked;
                if (!Catalogued("partType", partType))
                    problems += "  " + where + ": no part type " + partType + "\n";
                else if (!Catalogued(partType.c_str(), part))
                    problems += "  " + where + ": no " + partType + " part " + part + "\n";
            }
            WalkReferences(child, where);
        }
    }

    DataNode* root = nullptr;
    std::string problems;
    int checked = 0;
};

TEST_F(DataReferencesTest, EveryItemTheDataNamesExists)
{
    for (const DataNode* file = root->FirstChild(); file; file = file->Next()) {
        bool skip = false;
        for (const char* name : kNotReferencing)
            skip = skip || std::string_view(file->Name()) == name;
        if (!skip)
            WalkReferences(file, std::string("Data/") + file->Name());
    }
    // The missions' own fields, spelled without the walk's prefixes.
    for (const DataNode* mission = root->Find("license")->FirstChild(); mission; mission = mission->Next()) {
        const std::string where = std::string("Data/license.g ") + mission->Name();
        EXPECT_TRUE(Catalogued("mission", std::string("license.") + mission->Name())) << where;
        EXPECT_NE(mission->FindChild("course"), nullptr) << where;
        EXPECT_NE(mission->FindChild("car"), nullptr) << where;
    }
    EXPECT_GT(checked, 10) << "the walk found too few references to be looking at the game's data";
    EXPECT_EQ(problems, "");
}

TEST_F(DataReferencesTest, EveryCarsDefaultPartsAreCataloguedWithData)
{
    std::vector<std::string> cars;
    IdCatalog::GetNames("car", cars);
    ASSERT_FALSE(cars.empty());
    for (const std::string& car : cars) {
        const DataNode* data = root->Find(car.c_str());
        ASSERT_NE(data, nullptr) << car;
        const DataNode* parts = data->FindChild("defaultParts");
        ASSERT_NE(parts, nullptr) << car << " has no default parts";
        const int carId = IdCatalog::IdOf("car", car.c_str());
        for (const DataNode* part = parts->FirstChild(); part; part = part->Next()) {
            const int type = IdCatalog::IdOf("partType", part->Name());
            const int id = IdCatalog::IdOf(part->Name(), part->Value(""));
            EXPECT_GE(type, 0) << car << ": no part type " << part->Name();
            EXPECT_GT(id, 0) << car << ": no " << part->Name() << " part " << part->Value("");
            if (type >= 0 && id > 0) {
                EXPECT_NE(FindPartData(carId, type, id), nullptr) << car << ": no data for " << part->Name() << " " << part->Value("");
            }
        }
        // The car drives: an engine, tyres and wheels of its own.
        for (const char* type : {"engine", "tire", "rim"})
            EXPECT_NE(parts->FindChild(type), nullptr) << car << " has no default " << type;
    }
}

TEST_F(DataReferencesTest, EveryCataloguedItemHasItsData)
{
    std::string missing;
    for (const char* type : {"car", "course", "mission", "championship", "tutorialQuest", "ai", "driver", "raceQueen", "engineer"}) {
        std::vector<std::string> names;
        IdCatalog::GetNames(type, names);
        for (const std::string& name : names) {
            const std::string path = DataPathOf(type, name);
            if (!root->Find(path.c_str()))
                missing += std::string("  ") + type + " " + name + " (" + path + ")\n";
        }
    }
    EXPECT_EQ(missing, "");
}

TEST_F(DataReferencesTest, StaffAndAiNameCataloguedPeople)
{
    // Every staff member is a catalogued driver, race queen or engineer.
    for (const DataNode* member = root->Find("staff")->FirstChild(); member; member = member->Next()) {
        const std::string name = member->Name();
        EXPECT_TRUE(Catalogued("driver", name) || Catalogued("raceQueen", name) || Catalogued("engineer", name))
            << "staff " << name << " is not catalogued";
    }
    // Every AI player is catalogued and drives as a catalogued driver with data.
    for (const DataNode* player = root->Find("ai")->FirstChild(); player; player = player->Next()) {
        if (!player->FindChild("name"))
            continue;  // the set-up block
        EXPECT_TRUE(Catalogued("ai", player->Name())) << "AI player " << player->Name();
        if (const char* driver = player->GetString("driver", nullptr)) {
            EXPECT_TRUE(Catalogued("driver", driver)) << "AI player " << player->Name() << " drives as " << driver;
            EXPECT_NE(root->Find((std::string("staff.") + driver).c_str()), nullptr) << driver;
        }
    }
    // The licence rewards' grades are catalogued licence grades.
    for (const DataNode* grade = root->Find("licenseReward")->FirstChild(); grade; grade = grade->Next()) {
        EXPECT_TRUE(Catalogued("license", grade->Name())) << "licence reward grade " << grade->Name();
        for (const DataNode* medal = grade->FirstChild(); medal; medal = medal->Next()) {
            if (const char* license = medal->GetString("license", nullptr)) {
                EXPECT_TRUE(Catalogued("license", license)) << "licence reward " << license;
            }
        }
    }
    // A championship's rounds are courses with data.
    for (const DataNode* championship = root->Find("championship")->FirstChild(); championship; championship = championship->Next()) {
        const DataNode* courses = championship->FindChild("course");
        for (const DataNode* course = courses ? courses->FirstChild() : nullptr; course; course = course->Next()) {
            const std::string name = std::string("course.") + course->Name();
            EXPECT_TRUE(Catalogued("course", name)) << championship->Name() << " races on " << name;
            EXPECT_NE(root->Find(name.c_str()), nullptr) << championship->Name() << " races on " << name;
        }
    }
}

// Every picture the shops show for a car or a part is a built file: each car's icon and shop
// picture, each engine's icon, each car maker's button, each part's plate ("partImages.<text>")
// and its file, and each toy's own picture ("toy/<part>_icon.tex"). A missing one shows the
// checkerboard in the shop (or drops the part from its list).
TEST_F(DataReferencesTest, EveryPictureTheShopsShowIsBuilt)
{
    const std::string resources = GameRunPath("/Resource/");
    std::string missing;
    int checked = 0;
    const auto needFile = [&](const std::string& file, const std::string& where) {
        ++checked;
        if (file.empty() || !std::filesystem::is_regular_file(resources + file))
            missing += "  " + where + ": no file \"" + file + "\"\n";
    };
    // The plate of a part named by its "text" ("$part_x": partImages.part_x), with its file.
    const auto needPlate = [&](const DataNode* part, const std::string& where) {
        const char* text = part->GetString("text", nullptr);
        if (!text || text[0] != '$')
            return;
        const DataNode* image = root->FindPathf("partImages.%s.image", text + 1);
        ++checked;
        if (!image)
            missing += "  " + where + ": no partImages." + (text + 1) + "\n";
        else
            needFile(image->GetString("file", ""), where + " partImages." + (text + 1));
    };
    const int toyType = IdCatalog::IdOf("partType", "toy");
    ASSERT_GT(toyType, 0);
    std::vector<std::string> cars;
    IdCatalog::GetNames("car", cars);
    for (const std::string& name : cars) {
        const DataNode* car = root->Find(name.c_str());
        ASSERT_NE(car, nullptr) << name;
        const std::string folder = car->GetString("folder", "");
        needFile(folder + "/" + car->GetString("icon", ""), name + " icon");
        needFile(folder + "/screen.tex", name + " shop picture");
        for (const DataNode* section = car->FirstChild(); section; section = section->Next()) {
            if (IdCatalog::IdOf("partType", section->Name()) < 0)
                continue;
            for (const DataNode* part = section->FirstChild(); part; part = part->Next()) {
                const std::string where = name + " " + section->NameString() + " " + part->NameString();
                needPlate(part, where);
                if (section->NameString() == "toy")
                    needFile(std::string("toy/") + part->Name() + "_icon.tex", where);
            }
        }
    }
    for (const DataNode* engine = root->Find("part.engine")->FirstChild(); engine; engine = engine->Next())
        needFile(engine->GetString("icon", ""), std::string("engine ") + engine->Name());
    for (const DataNode* maker = root->Find("maker")->FirstChild(); maker; maker = maker->Next()) {
        if (const DataNode* image = maker->FindChild("image"))
            needFile(image->GetString("file", ""), std::string("maker ") + maker->Name());
    }
    for (const DataNode* type = root->Find("globalParts")->FirstChild(); type; type = type->Next()) {
        for (const DataNode* entry = type->FirstChild(); entry; entry = entry->Next()) {
            const std::string where = std::string("part.") + type->Name() + "." + entry->Name();
            const DataNode* part = root->Find(where.c_str());
            if (part)
                needPlate(part, where);
        }
    }
    // The wheel page shows a maker's rim by "<meshBase>_Icon.tex".
    for (const DataNode* rim = root->Find("part.rim")->FirstChild(); rim; rim = rim->Next()) {
        if (rim->FindChild("manufacturer"))
            needFile(std::string(rim->GetString("meshBase", "")) + "_Icon.tex", std::string("rim ") + rim->Name());
    }
    for (const DataNode* plate = root->Find("partImages")->FirstChild(); plate; plate = plate->Next()) {
        if (const DataNode* image = plate->FindChild("image"))
            needFile(image->GetString("file", ""), std::string("partImages.") + plate->Name());
    }
    EXPECT_GT(checked, 40) << "the walk found too few pictures to be looking at the game's data";
    EXPECT_EQ(missing, "");
}

// Every file a car's data names for its body and parts is built: the meshes, lamp textures and
// decal placements under the car's folder (or a part's own "folder"), each rim's two meshes
// ("<meshBase>_H.nod", "<meshBase>_L.nod"), and the shared parts' meshes (room mirrors,
// dashboards, rims). A missing one leaves a hole in the car on the stage and in the race.
TEST_F(DataReferencesTest, EveryFileTheCarsNameIsBuilt)
{
    const std::string resources = GameRunPath("/Resource/");
    static const std::set<std::string> fileKeys = {"mesh", "litMesh", "brakeMesh", "discMesh", "heatedDiscMesh",
                                                   "caliperFLMesh", "hubMesh", "texture", "file", "mask", "decoration"};
    std::string missing;
    int checked = 0;
    const auto need = [&](const std::string& file, const std::string& where) {
        ++checked;
        if (!std::filesystem::is_regular_file(resources + file))
            missing += "  " + where + ": no file \"" + file + "\"\n";
    };
    // The joined path of a value the way the car reads it: its nearest "folder", then the name.
    const auto resolve = [](const DataNode* value) {
        const char* folder = FindFolderKey(value);
        return folder && folder[0] ? std::string(folder) + "/" + value->Name() : std::string(value->Name());
    };
    const std::function<void(const DataNode*, const std::string&)> walk = [&](const DataNode* node, const std::string& where) {
        for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
            const DataNode* value = child->FirstChild();
            const bool leaf = value && !value->FirstChild() && !value->Next();
            if (leaf && fileKeys.count(child->NameString()))
                need(resolve(value), where + "." + child->NameString());
            else if (leaf && child->NameString() == "meshBase") {
                need(resolve(value) + "_H.nod", where + ".meshBase");
                need(resolve(value) + "_L.nod", where + ".meshBase");
            } else if (!leaf)
                walk(child, where + "." + child->NameString());
        }
    };
    std::vector<std::string> cars;
    IdCatalog::GetNames("car", cars);
    for (const std::string& name : cars) {
        const DataNode* car = root->Find(name.c_str());
        ASSERT_NE(car, nullptr) << name;
        for (const DataNode* section = car->FirstChild(); section; section = section->Next()) {
            // The sections of parts and the body; the decal placements ("decal.<part>.<side>").
            if (section->NameString() == "body" || IdCatalog::IdOf("partType", section->Name()) >= 0)
                walk(section, name + "." + section->NameString());
            if (section->NameString() == "decal") {
                for (const DataNode* part = section->FirstChild(); part; part = part->Next())
                    for (const DataNode* side = part->FirstChild(); side; side = side->Next())
                        if (const DataNode* value = side->FirstChild())
                            need(resolve(value), name + ".decal." + part->NameString() + "." + side->NameString());
            }
        }
    }
    for (const char* type : {"roomMirror", "dashboard", "rim"})
        walk(root->FindPathf("part.%s", type), std::string("part.") + type);
    EXPECT_GT(checked, 100) << "the walk found too few files to be looking at the game's data";
    EXPECT_EQ(missing, "");
}

}  // namespace
