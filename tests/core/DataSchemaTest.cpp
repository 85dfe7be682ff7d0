// The data type schema: the class registry, default values and fixup.

#include "core/DataSchema.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using datatest::Dump;
using datatest::LogCapture;
using datatest::WriteBytes;

// A type's expression is its first child: on lines of their own, its attributes nest under it.
const char kSchema[] =
    "type\n"
    "    number number\n"
    "    string string\n"
    "    bool bool\n"
    "    data data\n"
    "    list list\n"
    "    odd wobble\n"
    "    S\n"
    "        struct\n"
    "            field ( name a, type number )\n"
    "            field ( name b, type string, default x )\n"
    "            field ( name c, type bool, optional )\n"
    "            field ( name d, type missingType )\n"
    "    Unnamed struct ( field ( type number ), field ( name e, type number ) )\n"
    "    Two struct ( field ( name pair, type number, default ( 1, 2 ) ) )\n"
    "    P instance S\n"
    "    A\n"
    "        class\n"
    "            name a\n"
    "            field ( name f, type number )\n"
    "    B\n"
    "        class\n"
    "            name b\n"
    "            inherits A\n"
    "            field\n"
    "                name g\n"
    "                type string\n"
    "    D class ( name a, inherits A )\n"
    "    C1 class ( name same, inherits A )\n"
    "    C2 class ( name same, inherits A )\n"
    "    Abs\n"
    "        class\n"
    "            abstract default Concrete\n"
    "            field ( name h, type number )\n"
    "    Concrete class ( name concrete, inherits Abs )\n"
    "    Bad class ( abstract default A )\n"
    "    Lost class ( abstract default Nowhere )\n"
    "    Orphan class ( inherits Nobody )\n"
    "    X class ( inherits Y )\n"
    "    Y class ( inherits X )\n"
    "    M map ( key string, value S, default-key k )\n"
    "    MLeaf map ( key string, value number, default-key n )\n"
    "    MNoKey map ( value S )\n"
    "    MNoValue map ( default-key k )\n"
    "    MBadValue map ( value Nothing, default-key k )\n"
    "    Color enum ( choice ( name red ), choice ( name blue ) )\n"
    "    Empty enum\n"
    "    Course idRef ( type course )\n"
    "    Ref dataRef ( path settings.defaultName )\n"
    "    NoRef dataRef ( path settings.none )\n"
    "    Loop instance Loop\n"
    "settings\n"
    "    defaultName hero\n";

// Every test gets its own parsed copy of kSchema, installed as the schema root before the class
// registry is built from it. Type lookups such as FindSchemaType("S") depend on that root being in
// place.
class DataSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed parse returns from SetUp here, so no root is installed and gtest skips the test
        // body.
        ASSERT_TRUE(schema.ParseText(kSchema));
        SetSchemaRoot(&schema);
        // The capture starts after the parse and ends with SetUp, so buildLog holds only what
        // InitSchema reports. Tests open captures of their own for later calls.
        LogCapture building;
        InitSchema();
        buildLog = building.Lines();
    }
    void TearDown() override
    {
        // The root must be withdrawn here because the schema node dies with the fixture right
        // after, and the address given in SetUp would then dangle.
        ClearSchemaClasses();
        SetSchemaRoot(nullptr);
    }

    // The default of a named type as a Dump, "null" when there is none.
    std::string DefaultOf(const char* type)
    {
        // The caller owns the value that CreateDefaultValue returns, so it is held in a
        // unique_ptr. The top node's name is written as it stands, while names below it go through
        // Dump: an empty string shows as "{}" at the top but as "<>" inside a struct.
        std::unique_ptr<DataNode> value(CreateDefaultValue(FindSchemaType(type)));
        if (!value)
            return "null";
        return value->NameString() + "{" + Dump(value.get()) + "}";
    }

    DataNode schema{"schema"};
    std::vector<std::string> buildLog;
};

TEST_F(DataSchemaTest, ClassRegistryReportsEveryInconsistency)
{
    // The vectors are compared whole, so the order of the reports is pinned as well as their text:
    // the conflict of C2 comes before that of D, although D stands earlier in the schema. The
    // cycle of X and Y gives one report, not two.
    EXPECT_EQ(buildLog, (std::vector<std::string>{
                            "Class 'Orphan' inherits from non-existent base class 'Nobody'",
                            "Class 'Y' inherits from itself through 'X'",
                            "Class 'C2' shortname 'same' conflicts with class 'C1' in class hierarchy of 'A'",
                            "Class 'D' shortname 'a' conflicts with base class 'A'",
                            "Class 'Bad' abstract default 'A' is not a subclass",
                            "Class 'Lost' abstract default 'Nowhere' not found",
                        }));

    SchemaClass* a = FindSchemaClass("A");
    SchemaClass* b = FindSchemaClass("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetBase(), a);
    EXPECT_STREQ(b->GetShortName(), "b");
    // Orphan declares no name, so its type name serves as the short name. The unknown base leaves
    // it without a base instead of removing the class.
    EXPECT_STREQ(FindSchemaClass("Orphan")->GetShortName(), "Orphan");
    EXPECT_EQ(FindSchemaClass("Orphan")->GetBase(), nullptr);
    EXPECT_EQ(a->FindSubclass("b"), b);
    // C1 and C2 both claim "same", and the first one declared keeps it.
    EXPECT_EQ(a->FindSubclass("same"), FindSchemaClass("C1"));
    // The search goes down the hierarchy only, so B does not find its own base.
    EXPECT_EQ(b->FindSubclass("a"), nullptr);
    EXPECT_TRUE(IsSubclassOf(b, a));
    EXPECT_TRUE(IsSubclassOf(a, a));
    EXPECT_FALSE(IsSubclassOf(a, b));
    EXPECT_TRUE(FindSchemaClass("Abs")->IsAbstract());
    EXPECT_EQ(FindSchemaClass("Abs")->GetDefaultSubclass(), FindSchemaClass("Concrete"));
    // Being reported does not clear the setting: A stays the default of Bad although it is no
    // subclass of it.
    EXPECT_EQ(FindSchemaClass("Bad")->GetDefaultSubclass(), a);

    std::vector<SchemaClass*> subclasses;
    a->GetSubclasses(subclasses);
    // A counts itself, then B and C1. D and C2 are absent because their short names conflicted.
    ASSERT_EQ(subclasses.size(), 3u);
    EXPECT_STREQ(subclasses[0]->GetShortName(), "a");
    EXPECT_STREQ(subclasses[1]->GetShortName(), "b");
    EXPECT_STREQ(subclasses[2]->GetName(), "C1");
    std::vector<std::string> fields;
    b->GetFieldNames(fields);
    // Inherited fields come first: f from A, then g from B.
    EXPECT_EQ(fields, (std::vector<std::string>{"f", "g"}));

    // A second build starts from an empty registry.
    LogCapture rebuilding;
    InitSchema();
    EXPECT_EQ(rebuilding.Lines().size(), buildLog.size());
    ClearSchemaClasses();
    // The lookup fails although the schema root is still set, so classes are found through the
    // registry and not by searching the tree. TearDown then clears a registry that is already
    // empty.
    EXPECT_EQ(FindSchemaClass("A"), nullptr);
}

TEST_F(DataSchemaTest, DefaultsOfEveryKind)
{
    // The kinds down to NoRef must give their result without logging. Those after the check for an
    // empty log each leave exactly one line, in the order of the calls.
    LogCapture logs;
    EXPECT_EQ(DefaultOf("number"), "0{}");
    EXPECT_EQ(DefaultOf("bool"), "false{}");
    EXPECT_EQ(DefaultOf("string"), "{}");
    EXPECT_EQ(DefaultOf("data"), "null");
    // Field c is left out because it is optional, and d because its type does not exist, which is
    // not reported here. The default x declared for b wins over the empty string of its type.
    EXPECT_EQ(DefaultOf("S"), "__struct__{a{0} b{x}}");
    EXPECT_EQ(DefaultOf("P"), "__struct__{a{0} b{x}}");
    EXPECT_EQ(DefaultOf("Two"), "__struct__{pair{1 2}}");
    // A class instance starts with its short name under "class", followed by the inherited f and
    // then its own g.
    EXPECT_EQ(DefaultOf("B"), "__struct__{class{b} f{0} g{<>}}");
    // An abstract class cannot be made itself, so its default subclass Concrete is created, with h
    // inherited from Abs.
    EXPECT_EQ(DefaultOf("Abs"), "__struct__{class{concrete} h{0}}");
    // The value is an ordinary S whose node is named after the default-key instead of
    // "__struct__".
    EXPECT_EQ(DefaultOf("M"), "k{a{0} b{x}}");
    EXPECT_EQ(DefaultOf("MLeaf"), "n{0}");
    EXPECT_EQ(DefaultOf("Color"), "red{}");
    EXPECT_EQ(DefaultOf("Empty"), "null");
    // The path settings.defaultName leads to the settings block at the end of kSchema, whose value
    // is hero.
    EXPECT_EQ(DefaultOf("Ref"), "hero{}");
    EXPECT_EQ(DefaultOf("NoRef"), "null");
    EXPECT_TRUE(logs.Lines().empty());

    // The nameless field is reported and skipped, and the field after it is still created.
    EXPECT_EQ(DefaultOf("Unnamed"), "__struct__{e{0}}");
    EXPECT_EQ(DefaultOf("list"), "null");
    EXPECT_EQ(DefaultOf("odd"), "null");
    EXPECT_EQ(DefaultOf("MNoKey"), "null");
    EXPECT_EQ(DefaultOf("MNoValue"), "null");
    EXPECT_EQ(DefaultOf("MBadValue"), "null");
    // This report needs a catalog without courses, which is why the test that loads one clears it
    // again.
    EXPECT_EQ(DefaultOf("Course"), "null");
    EXPECT_EQ(logs.Lines(), (std::vector<std::string>{
                                  "type has a field with with no 'name'",
                                  "Unhandled typeKind in Create: list",
                                  "Unhandled typeKind in Create: wobble",
                                  "map MNoKey has no default-key",
                                  "map MNoValue has no value",
                                  "cannot find type Nothing",
                                  "No such type 'course' in ID catalog.",
                              }));

    // A type that contains itself ends in one report instead of a stack overflow.
    logs.Clear();
    EXPECT_EQ(DefaultOf("Loop"), "null");
    EXPECT_EQ(logs.Lines(), (std::vector<std::string>{"Schema: type nesting too deep; type=Loop"}));
}

TEST_F(DataSchemaTest, IdReferencesDefaultToTheFirstItemById)
{
    // Leftovers of an earlier run are removed first, since the folder lies in the working
    // directory and outlives the test.
    ASSERT_EQ(std::system("rm -rf schemacat && mkdir -p schemacat/Data"), 0);
    WriteBytes("schemacat/Data/id.g", "course\r\n    5 beta\r\n    3 alpha\r\n");
    CreateResourceManager("schemacat");
    IdCatalog::Clear();
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    // Item 3 stands after item 5 in the file, so alpha shows that the lowest id decides and not
    // the file order.
    EXPECT_EQ(DefaultOf("Course"), "alpha{}");
    IdCatalog::Clear();
    DestroyResourceManager();
}

TEST_F(DataSchemaTest, AddFieldWithDefaultCopiesTheGivenDefault)
{
    DataNode owner("owner");
    DataNode given("default");
    given.SetString("x", "1");
    given.AppendChild(new DataNode("y"));
    // The field takes the name pair and not the given node's own name, and the children of the
    // given default replace the 0 that type number would supply.
    DataNode* field = AddFieldWithDefault(&owner, &given, FindSchemaType("number"), "pair");
    EXPECT_EQ(field->Parent(), &owner);
    EXPECT_EQ(Dump(&owner), "pair{x{1} y}");
    // Without a given default the type's own is used, renamed to the field. Type data has none, as
    // its null default shows, yet an empty node blob is still added.
    AddFieldWithDefault(&owner, nullptr, FindSchemaType("S"), "s");
    AddFieldWithDefault(&owner, nullptr, FindSchemaType("data"), "blob");
    EXPECT_EQ(Dump(&owner), "pair{x{1} y} s{a{0} b{x}} blob");
}

TEST_F(DataSchemaTest, FixupAddsWhatIsMissing)
{
    LogCapture logs;
    DataNode data("data");
    ASSERT_TRUE(data.ParseText("s ( b y )\n"
                               "m ( k1 ( b z ), k2 )\n"
                               "v ( class b )\n"
                               "w ( class nonexistent )\n"
                               "u ( f 5 )\n"
                               "p\n"));
    DataNode* s = data.FindChild("s");
    SchemaFixup(s, s->FirstChild(), FindSchemaType("S"));
    // Existing children keep their values and places, and missing fields are appended. So b stays
    // ahead of a, although the schema declares a first.
    EXPECT_EQ(Dump(s), "b{y} a{0}");

    DataNode* m = data.FindChild("m");
    SchemaFixup(m, m->FirstChild(), FindSchemaType("M"));
    // Each entry of the map is completed as an S, even k2 which had no children. The default-key k
    // is not added.
    EXPECT_EQ(Dump(m), "k1{b{z} a{0}} k2{a{0} b{x}}");

    DataNode* v = data.FindChild("v");
    SchemaFixup(v, v->FirstChild(), FindSchemaType("A"));
    // The class attribute selects B although the declared type is A. Here B's own g is added
    // before the inherited f, the reverse of the order in a newly created default.
    EXPECT_EQ(Dump(v), "class{b} g{<>} f{0}");
    EXPECT_EQ(ResolveInstanceClass(v, FindSchemaType("A")), FindSchemaClass("B"));

    DataNode* p = data.FindChild("p");
    // A node without children passes null as its first child and gets all the required fields. P
    // is an instance of S, so the result matches S.
    SchemaFixup(p, p->FirstChild(), FindSchemaType("P"));
    EXPECT_EQ(Dump(p), "a{0} b{x}");
    EXPECT_TRUE(logs.Lines().empty());

    DataNode* w = data.FindChild("w");
    SchemaFixup(w, w->FirstChild(), FindSchemaType("A"));
    // With an unknown class, or none as in u below, the fields cannot be determined. The node is
    // reported and left as it was, without a missing f being added.
    EXPECT_EQ(Dump(w), "class{nonexistent}");
    DataNode* u = data.FindChild("u");
    SchemaFixup(u, u->FirstChild(), FindSchemaType("A"));
    EXPECT_EQ(Dump(u), "f{5}");
    SchemaFixup(u, u->FirstChild(), FindSchemaType("odd"));
    EXPECT_EQ(logs.Lines(), (std::vector<std::string>{
                                  "'w' class 'nonexistent' is not a subclass of 'type.A.class'",
                                  "'u' is missing its 'class' attribute",
                                  "Unhandled typeExpr in Fixup: typeKind=wobble",
                              }));
}

}  // namespace
