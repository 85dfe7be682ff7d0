// Text node files read into records: the sections of versions 0 to 3 and what is refused.

#include "render/TextNodeFile.h"
#include "tests/support/TestPaths.h"

#include "core/DataNode.h"
#include "core/Error.h"
#include "render/MeshShape.h"
#include "render/NodePhysicsData.h"
#include "render/TextReader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(TestSourceDir()) + "/nodes/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ParseError(const std::string& text)
{
    try {
        TextNodeRecord record;
        ParseTextNode(record, text.data(), text.size());
    } catch (const Error& error) {
        return error.Message();
    }
    return std::string();
}

float FloatAt(const std::vector<std::uint8_t>& vertices, std::size_t offset)
{
    float value;
    std::memcpy(&value, vertices.data() + offset, sizeof value);
    return value;
}

// The lines of a text, for editing a fixture line by line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A mesh of the text format: vertexCount vertices along x, the given texture-set counts, and
// faces over consecutive vertices.
std::string MeshText(int materialIndex, int vertexCount, const std::vector<int>& setCounts,
                     const std::vector<std::string>& faces)
{
    std::string text = std::to_string(materialIndex) + "\n" + std::to_string(vertexCount) + "\n";
    for (int i = 0; i < vertexCount; ++i)
        text += std::to_string(i) + " 0 0\n";
    for (int i = 0; i < vertexCount; ++i)
        text += "0 0 1\n";
    text += std::to_string(setCounts.size()) + "\n";
    for (int count : setCounts) {
        text += std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i)
            text += "0.5 0.5\n";
    }
    text += std::to_string(faces.size()) + "\n";
    for (const std::string& face : faces)
        text += face + "\n";
    return text;
}

// A version 1 file whose only content is one material and the given top-level meshes.
std::string FileWithMeshes(const std::vector<std::string>& meshes)
{
    std::string text = "1\n0\n1\n1\nmaterial.a\n0\n" + std::to_string(meshes.size()) + "\n";
    for (const std::string& mesh : meshes)
        text += mesh;
    return text + "0\n0\n";
}

TEST(TextNodeParseTest, AVersionThreeFileFillsEverySection)
{
    const std::string text = ReadFixture("sample_v3.vrt");
    TextNodeRecord record;
    ParseTextNode(record, text.data(), text.size());

    EXPECT_EQ(record.version, 3);
    EXPECT_EQ(record.tag, 0);
    ASSERT_EQ(record.materials.size(), 2u);
    EXPECT_EQ(record.materials[0].materialName, "material.test.red");
    EXPECT_FALSE(record.materials[0].hasTexture);
    EXPECT_EQ(record.materials[1].materialName, "material.test.green");
    EXPECT_EQ(record.materials[1].textureName, "Lightmap/test.tex");
    EXPECT_TRUE(record.materials[1].hasTexture);

    ASSERT_EQ(record.locators.size(), 2u);
    EXPECT_EQ(record.locators[0].name, "SunPosition");
    EXPECT_EQ(record.locators[0].transform, Matrix4::Translation(Vector3(0, 0, 10)));
    EXPECT_EQ(record.locators[0].inverse, Matrix4::Translation(Vector3(0, 0, -10)));
    EXPECT_EQ(record.locators[0].attributes, (std::vector<std::string>{"light", "sun"}));
    EXPECT_EQ(record.locators[1].name, "Pit01");
    EXPECT_EQ(record.locators[1].transform.GetColumn(0), Vector3(0, 1, 0));
    EXPECT_EQ(record.locators[1].transform.GetTranslation(), Vector3(5, 0, 0));
    EXPECT_TRUE(record.locators[1].attributes.empty());

    ASSERT_EQ(record.meshes.size(), 2u);
    const TextMeshRecord& square = record.meshes[0];
    EXPECT_EQ(square.materialIndex, 0);
    EXPECT_EQ(square.vertexCount, 4u);
    EXPECT_EQ(square.textureSets, 1);
    EXPECT_EQ(square.stride, 56u);
    EXPECT_FALSE(square.skinned);
    EXPECT_EQ(square.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(square.box, BoundingBox(Vector3(-1, -1, 0), Vector3(1, 1, 0)));
    // The third vertex: position (1, 1, 0), normal (0, 0, 1), texture coordinates (1, 1) at 48.
    EXPECT_EQ(FloatAt(square.vertices, 2 * 56 + 0), 1.0f);
    EXPECT_EQ(FloatAt(square.vertices, 2 * 56 + 20), 1.0f);
    EXPECT_EQ(FloatAt(square.vertices, 2 * 56 + 48), 1.0f);
    EXPECT_EQ(FloatAt(square.vertices, 2 * 56 + 52), 1.0f);
    EXPECT_EQ(FloatAt(square.vertices, 1 * 56 + 52), 0.0f);
    const TextMeshRecord& triangle = record.meshes[1];
    EXPECT_EQ(triangle.materialIndex, 1);
    EXPECT_EQ(triangle.stride, 24u);  // no texture sets: no tangents either
    EXPECT_EQ(triangle.vertices.size(), 3u * 24u);

    ASSERT_EQ(record.groups.size(), 1u);
    const TextGroupRecord& group = record.groups[0];
    ASSERT_EQ(group.materials.size(), 1u);
    EXPECT_EQ(group.materials[0].materialName, "material.test.blue");
    ASSERT_EQ(group.meshes.size(), 1u);
    ASSERT_EQ(group.instances.size(), 2u);
    EXPECT_EQ(group.instances[0], Matrix4::Translation(Vector3(3, 0, 0)));
    EXPECT_EQ(group.instances[1], Matrix4::Translation(Vector3(-3, 0, 0)));

    ASSERT_EQ(record.lightDirections.size(), 1u);
    EXPECT_EQ(record.lightDirections[0], Vector3(0, 0.6f, -0.8f));

    ASSERT_NE(record.physics, nullptr);
    EXPECT_EQ(record.physics->value1, 0.5f);
    EXPECT_EQ(record.physics->value2, 2.0f);
    ASSERT_EQ(record.physics->shapes.size(), 2u);
    const auto* capsule = dynamic_cast<const CapsuleShape*>(record.physics->shapes[1]);
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->radius, 0.25f);
    EXPECT_EQ(capsule->height, 1.0f);
    EXPECT_EQ(capsule->transform.GetTranslation(), Vector3(1, 0, 0.5f));
}

TEST(TextNodeParseTest, ABlankLineWhereARecordIsExpectedGivesTheReadsMessage)
{
    const std::vector<std::string> lines = Lines(ReadFixture("sample_v3.vrt"));
    // Line 34 of the file is the vertex count of the first mesh; 33 non-empty lines precede it.
    ASSERT_EQ(lines[33], "4 ; vertices: a square in the xy plane");
    std::vector<std::string> blanked = lines;
    blanked[33] = "";
    EXPECT_EQ(ParseError(Join(blanked)), "Can't read integer at line 34");

    // A blank line in place of a point, a matrix row, a name and an instance's matrix row.
    const struct {
        int line;  // 0-based
        const char* message;
    } cases[] = {
        {34, "Can't read point at line 35"},
        {11, "Can't read matrix row at line 12"},
        {9, "Can't read name at line 10"},
        {79, "Can't read matrix row at line 80"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> edited = lines;
        edited[std::size_t(c.line)] = "";
        EXPECT_EQ(ParseError(Join(edited)), c.message) << c.line;
    }
}

TEST(TextNodeParseTest, LocatorAttributesComeFromVersionThreeOnly)
{
    const std::string locator = "1\nTag ; note\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n";
    const std::string v3 = "3\n0\n0\n" + locator + "1\nfront\n0\n0\n0\n0\n";
    const std::string v2 = "2\n0\n0\n" + locator + "0\n0\n0\n0\n";
    TextNodeRecord three;
    ParseTextNode(three, v3.data(), v3.size());
    ASSERT_EQ(three.locators.size(), 1u);
    EXPECT_EQ(three.locators[0].name, "Tag");
    EXPECT_EQ(three.locators[0].attributes, std::vector<std::string>{"front"});
    TextNodeRecord two;
    ParseTextNode(two, v2.data(), v2.size());
    ASSERT_EQ(two.locators.size(), 1u);
    EXPECT_TRUE(two.locators[0].attributes.empty());
}

TEST(TextNodeParseTest, PhysicsIsReadFromVersionTwoOnAndItsTypeChecked)
{
    // Version 1 ends after the lights: a physics line would not be read.
    const std::string v1 = "1\n0\n0\n0\n0\n0\n0\n";
    TextNodeRecord one;
    ParseTextNode(one, v1.data(), v1.size());
    EXPECT_EQ(one.physics, nullptr);
    const std::string none = "2\n0\n0\n0\n0\n0\n0\n0\n";
    TextNodeRecord two;
    ParseTextNode(two, none.data(), none.size());
    EXPECT_EQ(two.physics, nullptr);
    EXPECT_EQ(ParseError("2\n0\n0\n0\n0\n0\n0\n7\n"), "Unknown physics data type 7.");
    EXPECT_EQ(ParseError("4\n0\n"), "Not supported version 4.");
    // A file that ends inside a convex shape throws before the shape is made (nothing leaks).
    EXPECT_EQ(ParseError("2\n0\n0\n0\n0\n0\n0\n1\n0.5\n2\n3\n1\n4\n0 0 0\n"), "Can't read point at line 15");
}

// Every message gives the reader's counter: for a value on a line that was read, one past that
// line among the non-empty lines.
TEST(TextNodeParseTest, MeshLayoutsAndTheirRefusals)
{
    // A texture set given for 9 of 10 vertices.
    const std::string nine = FileWithMeshes({MeshText(0, 10, {10, 9}, {})});
    // The counter stands one past the line just read: 7 header lines, the material index, the
    // vertex count, 20 vertex lines, the set count, the first set's 11 lines, then the count of 9.
    const int countLine = 7 + 1 + 1 + 20 + 1 + 11 + 1 + 1;
    EXPECT_EQ(ParseError(nine), "Incorrect number of texture coordinates at line " + std::to_string(countLine) + ".");

    // A set of count 0 reads nothing and leaves its coordinates zero.
    const std::string sparse = FileWithMeshes({MeshText(0, 3, {0, 3}, {"0 1 2"})});
    TextNodeRecord record;
    ParseTextNode(record, sparse.data(), sparse.size());
    ASSERT_EQ(record.meshes.size(), 1u);
    EXPECT_EQ(record.meshes[0].stride, 64u);
    EXPECT_EQ(FloatAt(record.meshes[0].vertices, 48), 0.0f);
    EXPECT_EQ(FloatAt(record.meshes[0].vertices, 56), 0.5f);

    const struct {
        const char* what;
        std::string text;
        const char* message;
    } refused[] = {
        {"texture sets", FileWithMeshes({MeshText(0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {})}),
         "Too many texture sets (9, at most 8) at line 13."},
        {"face index", FileWithMeshes({MeshText(0, 3, {}, {"0 1 2", "1 2 3"})}),
         "Face index 3 out of range (vertex count 3) at line 20."},
        {"negative face index", FileWithMeshes({MeshText(0, 3, {}, {"0 -1 2"})}),
         "Face index 65535 out of range (vertex count 3) at line 19."},
        {"material index", FileWithMeshes({MeshText(1, 3, {}, {})}),
         "Material index 1 out of range (material count 1) at line 9."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ParseError(c.text), c.message) << c.what;
}

TEST(TextNodeParseTest, SkinnedMeshesFillMissingInfluencesWithZero)
{
    // Tag 1: the node's own meshes are skinned; three influences declared, the vertices give 1, 0 and 3.
    std::string mesh = "0\n3\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 1\n0 0 1\n0\n3\n1\n4 0.5\n0\n3\n1 0.25\n2 0.25\n3 0.5\n1\n0 1 2\n";
    std::string text = "1\n1\n1\n1\nmaterial.a\n0\n1\n" + mesh + "0\n0\n";
    TextNodeRecord record;
    ParseTextNode(record, text.data(), text.size());
    ASSERT_EQ(record.meshes.size(), 1u);
    const TextMeshRecord& skinned = record.meshes[0];
    EXPECT_TRUE(skinned.skinned);
    EXPECT_EQ(skinned.influencesPerVertex, 3u);
    ASSERT_EQ(skinned.influences.size(), 9u);
    EXPECT_EQ(skinned.influences[0].bone, 4u);
    EXPECT_EQ(skinned.influences[0].weight, 0.5f);
    EXPECT_EQ(skinned.influences[1].bone, 0u);
    EXPECT_EQ(skinned.influences[1].weight, 0.0f);
    EXPECT_EQ(skinned.influences[3].weight, 0.0f);
    EXPECT_EQ(skinned.influences[8].bone, 3u);

    // A vertex giving more influences than declared.
    std::string tooMany = text;
    tooMany.replace(tooMany.find("0\n3\n1 0.25"), 4, "0\n4\n");
    EXPECT_EQ(ParseError(tooMany), "Too many bone influences for a vertex (4, declared 3) at line 22.");
    std::string huge = text;
    huge.replace(huge.find("0\n3\n1\n4 0.5"), 4, "0\n65\n");
    EXPECT_EQ(ParseError(huge), "Too many bone influences per vertex (65, at most 64) at line 18.");
}

TEST(TextNodeParseTest, VersionZeroMaterialsBecomeDescriptionTrees)
{
    // Layers: texture, colour, texture; reflectivity 2 takes the last texture as the "prt" texture.
    const std::string prt =
        "3 2.0 unused\n0\nTexture/a.tex ; base\n1\n0 0 0 1\n0.5 0.25 1 1\n1 1 1 1\n0\nTexture/prt.tex\n";
    const std::string plain = "1 0.5\n1\n0 0 0 1\n1 0 0 1\n0 1 0 1\n";
    const std::string text = "0\n0\n2\n" + prt + plain + "0\n0\n0\n0\n0\n";
    LogCapture log;
    TextNodeRecord record;
    ParseTextNode(record, text.data(), text.size());
    ASSERT_EQ(record.materials.size(), 2u);

    const TextMaterialRecord& first = record.materials[0];
    EXPECT_TRUE(first.hasTexture);
    EXPECT_EQ(first.textureName, "Texture/prt.tex");
    ASSERT_NE(first.description, nullptr);
    const DataNode& tree = *first.description;
    EXPECT_STREQ(tree.Name(), "<dynamic>");
    EXPECT_STREQ(tree.ChildName(0, ""), "collidable");
    EXPECT_STREQ(tree.ChildName(1, ""), "diffuse");
    EXPECT_STREQ(tree.ChildName(2, ""), "specular");
    EXPECT_STREQ(tree.GetString("prt", ""), "texture");
    EXPECT_EQ(tree.Find("reflect"), nullptr);
    const DataNode* diffuse = tree.FindChild("diffuse");
    ASSERT_EQ(diffuse->ChildCount(), 2);  // the base texture and the colour; the "prt" one was taken
    EXPECT_STREQ(diffuse->GetString("texture.map", ""), "Texture/a.tex");
    EXPECT_FLOAT_EQ(diffuse->GetFloat("color.g", 0), 0.25f);
    EXPECT_FLOAT_EQ(tree.GetFloat("specular.color.r", 0), 1.0f);

    const TextMaterialRecord& second = record.materials[1];
    EXPECT_FALSE(second.hasTexture);
    EXPECT_FLOAT_EQ(second.description->GetFloat("reflect", -1), 0.5f);
    EXPECT_FLOAT_EQ(second.description->GetFloat("diffuse.color.r", 0), 1.0f);

    // Version 0 reads two mesh lists.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(TextNodeParseTest, UnknownMaterialTypesAndNegativeVersionsAreOnlyLogged)
{
    {
        // Type 3 ends the list at once; the second material is never read.
        const std::string text = "1\n0\n2\n3\n0\n0\n0\n0\n";
        LogCapture log;
        TextNodeRecord record;
        ParseTextNode(record, text.data(), text.size());
        EXPECT_TRUE(record.materials.empty());
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Unhandled materialType=3"});
    }
    {
        const std::string text = "-1\n0\n0\n0\n0\n";
        LogCapture log;
        TextNodeRecord record;
        ParseTextNode(record, text.data(), text.size());
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Unhandled version=-1 for material loading",
                                                          "Unhandled version=-1 for mesh list loading"}));
    }
}

}  // namespace
