// Text node files read into nodes by the node loader's readers (the mesh, drawable and light
// readers): each text node file of the tests gives the same node as before, compared as the
// packed node file written from it; a file cut short is refused with the message of the reader
// that ran out of lines.

#include "render/TextNodeFile.h"
#include "tests/support/TestPaths.h"

#include "core/Error.h"
#include "core/Md5.h"
#include "core/RefPtr.h"
#include "platform/Physics.h"
#include "render/Light.h"
#include "render/MeshDrawable.h"
#include "render/MeshShape.h"
#include "render/Node.h"
#include "render/NodeFile.h"
#include "render/NodeFileLoad.h"
#include "render/NodePhysicsData.h"
#include "render/TextReader.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadSource(const std::string& path)
{
    std::ifstream in(std::string(GameSourceDir()) + "/" + path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint32_t KindOf(const VertexFormat::Attribute& attribute)
{
    if (!attribute.enabled)
        return kComponentNone;
    if (attribute.normalized)
        return kComponentUByte4;
    return attribute.components == 2 ? kComponentFloat2 : attribute.components == 3 ? kComponentFloat3 : kComponentFloat4;
}

// One group of the image: the holder's drawables, each with a material entry of its own (the
// material's name and the name of the texture in its lightmap slot), and its physics data.
MeshGroupRecord GroupOf(const Node& holder, std::vector<Matrix4> instances)
{
    MeshGroupRecord group;
    for (int i = 0; i < holder.GetMeshCount(); ++i) {
        MeshDrawable* drawable = holder.GetMesh(i);
        const Texture* texture = drawable->GetParams().lightmap.Get();
        group.materials.push_back(MaterialNameRecord{drawable->GetMaterial() ? drawable->GetMaterial()->GetName() : "",
                                                     texture ? texture->GetName() : ""});
        Mesh* mesh = drawable->GetMesh();
        MeshRecord record;
        record.materialIndex = i;
        MeshGeometryDesc& geometry = record.geometry;
        geometry.dynamic = mesh->IsDynamic();
        geometry.primitiveMode = mesh->GetPrimitiveMode();
        geometry.format.stride = mesh->GetFormat().GetStride();
        for (int slot = 0; slot < kVertexSlotCount; ++slot) {
            const VertexFormat::Attribute& attribute = mesh->GetFormat().GetAttribute(slot);
            geometry.format.slots[slot] = {KindOf(attribute), attribute.offset};
        }
        geometry.box = mesh->GetBox();
        geometry.vertexCount = mesh->GetVertexCount();
        geometry.vertexData = mesh->GetVertexData();
        geometry.indexCount = mesh->GetIndexCount();
        geometry.indexData = mesh->GetIndexData();
        geometry.influencesPerVertex = mesh->GetInfluencesPerVertex();
        geometry.influenceData = mesh->GetInfluences().data();
        group.meshes.push_back(record);
    }
    group.instances = std::move(instances);
    if (const NodePhysicsData* physics = holder.GetPhysicsData()) {
        group.physics.value1 = physics->value1;
        group.physics.value2 = physics->value2;
        for (const MeshShape* shape : physics->shapes) {
            PhysicsShapeDesc desc;
            desc.type = shape->type;
            if (const auto* capsule = dynamic_cast<const CapsuleShape*>(shape)) {
                desc.radius = capsule->radius;
                desc.height = capsule->height;
                desc.position = capsule->transform.GetTranslation();
                desc.orientation = Quaternion::FromMatrix4(capsule->transform);
            }
            group.physics.shapes.push_back(desc);
        }
        // The box the physics data was given rides on the values of a shape of its own.
        PhysicsShapeDesc box;
        box.position = physics->box.min;
        box.orientation = Quaternion(0, physics->box.max.x, physics->box.max.y, physics->box.max.z);
        group.physics.shapes.push_back(box);
    }
    return group;
}

// The node as a packed node file: its own drawables as the first group, each child (text node
// files give children no children of their own) as a group with its placement as the one
// instance, then the locators and the lights. The tag comes first, as a locator.
std::vector<std::uint8_t> NodeImage(Node& node)
{
    NodeRecord record;
    record.groups.push_back(GroupOf(node, {}));
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const Node& child = *node.GetChild(i);
        EXPECT_EQ(child.GetChildCount(), 0);
        EXPECT_EQ(child.GetTag(), 0);
        record.groups.push_back(GroupOf(child, {child.GetLocalTransform()}));
    }
    Locator tag;
    tag.name = "tag " + std::to_string(node.GetTag());
    record.locators.push_back(tag);
    for (int i = 0; i < node.GetLocatorCount(); ++i)
        record.locators.push_back(node.GetLocator(i));
    for (int i = 0; i < node.GetLightCount(); ++i) {
        const Light& light = *node.GetLight(i);
        LightRecord entry;
        entry.direction = -light.GetToLight();
        for (int c = 0; c < 4; ++c) {
            entry.ambient[c] = light.GetAmbient()[c];
            entry.diffuse[c] = light.GetDiffuse()[c];
        }
        record.lights.push_back(entry);
    }
    std::vector<std::uint8_t> image;
    EXPECT_TRUE(record.Write(image));
    return image;
}

std::string Md5Text(const std::vector<std::uint8_t>& bytes)
{
    Md5Context context;
    MD5Init(&context);
    MD5Update(&context, bytes.data(), std::uint32_t(bytes.size()));
    std::uint8_t digest[16];
    MD5Final(digest, &context);
    std::string text;
    char hex[3];
    for (std::uint8_t byte : digest) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text;
}

class TextNodeReadTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        sdk.reset(NewPhysicsSdk());
        SetPhysicsSdk(sdk.get());
    }
    void TearDown() override
    {
        device->GetNodeCache().Clear();
        device->GetMaterialCache().Clear();
        device->GetTextureCache().Clear();
        SetPhysicsSdk(nullptr);
        sdk.reset();
        GlTest::TearDown();
    }

    std::unique_ptr<PhysicsSdk> sdk;
};

// The digests of the packed images the node loader's text reading gave before it was split into
// the mesh, drawable and light readers (materials and textures from the device's caches).
TEST_F(TextNodeReadTest, EveryTextNodeFileReadsAsItDidBefore)
{
    const struct {
        const char* path;
        const char* digest;
    } files[] = {
        {"tests/render/nodes/sample_v3.vrt", "9a21f854d229a7d0fa12e56edf73c273"},
        {"tests/render/nodes/skinned_bar.vrt", "d8513baf7a471bcd175676d2bca58cf1"},
        {"tests/render/nodes/old_v0.vrt", "5dd17defdb7a24091eaa6ee171b2a4c8"},
    };
    LogCapture log;  // the materials the files name are not in the tests' data
    for (const auto& file : files) {
        const std::string text = ReadSource(file.path);
        ASSERT_FALSE(text.empty()) << file.path;
        Node node;
        ReadNodeText(node, text.data(), text.size());
        const std::vector<std::uint8_t> image = NodeImage(node);
        const std::string digest = Md5Text(image);
        EXPECT_EQ(digest, file.digest) << file.path;
        if (digest != file.digest) {
            // For a look with a node file reader: the image as it is now.
            const std::string name = std::string(file.path).substr(std::string(file.path).rfind('/') + 1) + ".nod";
            std::ofstream(name, std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        }
    }
}


// Each reader on its own, on a text that runs out (or holds too little) where it reads: the
// message of the read that failed, with the line the reader had reached. What it was to fill
// keeps what it held.
TEST_F(TextNodeReadTest, EachReaderSaysWhereItsTextRanOut)
{
    const std::string triangle = "3\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 1\n0 0 1\n0\n1\n0 1 2\n";
    RefPtr<Material> material = RefPtr<Material>::Adopt(device->GetMaterial("material.test"));
    const std::vector<MaterialBinding> bindings{{material.Get(), nullptr}};
    auto meshRead = [&](TextReader& reader) {
        RefPtr<Mesh> mesh = RefPtr<Mesh>::Adopt(new Mesh);
        TextReader good(triangle.data(), triangle.size());
        ASSERT_TRUE(mesh->ReadText(good, false));
        TextReader probe = reader;
        EXPECT_THROW(mesh->ReadText(probe, false), Error);
        EXPECT_EQ(mesh->GetVertexCount(), 3u) << "the mesh keeps what it held";
        mesh->ReadText(reader, false);
    };
    auto drawableRead = [&](TextReader& reader) {
        MeshDrawable drawable;
        drawable.ReadText(reader, bindings, false);
    };
    auto lightRead = [&](TextReader& reader) {
        RefPtr<Light> light = RefPtr<Light>::Adopt(new Light);
        light->Scale(0.5f, 0.5f);
        TextReader probe = reader;
        EXPECT_THROW(light->Read(probe), Error);
        EXPECT_EQ(light->GetAmbient()[0], 0.2f) << "the light keeps its colours";
        EXPECT_EQ(light->GetToLight(), Vector3(0, 0, 1)) << "and its direction";
        light->Read(reader);
    };
    const struct {
        const char* what;
        std::string text;
        std::function<void(TextReader&)> read;
        const char* message;
    } cases[] = {
        {"mesh: a position missing", "3\n0 0 0\n1 0 0\n", meshRead, "Can't read point at line 4"},
        {"mesh: no face line", triangle.substr(0, triangle.rfind("0 1 2")), meshRead, "Can't read face at line 10"},
        {"drawable: no material index", "", drawableRead, "Can't read integer at line 1"},
        {"drawable: an index outside the bindings", "1\n" + triangle, drawableRead,
         "Material index 1 out of range (material count 1) at line 2."},
        {"drawable: its mesh cut short", "0\n3\n0 0 0\n", drawableRead, "Can't read point at line 4"},
        {"light: no direction", "0\n", lightRead, "Can't read vector at line 2"},
        {"light: a direction of two numbers", "0\n0 1\n", lightRead, "Can't read vector at line 3"},
    };
    for (const auto& c : cases) {
        TextReader reader(c.text.data(), c.text.size());
        try {
            c.read(reader);
            ADD_FAILURE() << c.what << ": read";
        } catch (const Error& error) {
            EXPECT_STREQ(error.Message(), c.message) << c.what;
        }
    }
}

TEST_F(TextNodeReadTest, ALightReadsItsDirectionWithTheDefaultColours)
{
    const std::string text = "7\n0 0.6 -0.8\n";
    TextReader reader(text.data(), text.size());
    RefPtr<Light> light = RefPtr<Light>::Adopt(new Light);
    light->Scale(0.5f, 0.1f);
    light->Read(reader);
    EXPECT_EQ(light->GetToLight(), Vector3(0, -0.6f, 0.8f));
    const LightDesc defaults;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(light->GetAmbient()[c], defaults.ambient[c]) << c;
        EXPECT_EQ(light->GetDiffuse()[c], defaults.diffuse[c]) << c;
    }
    EXPECT_FALSE(reader.ReadLine()) << "two lines, no more";
}

// Through the node loader: a text node file cut inside a mesh, before a drawable's material
// index or inside a light is refused with one line naming the file and the reader's message,
// and the placeholder takes its place.
TEST_F(TextNodeReadTest, AFileCutShortIsRefusedWithTheMessageOfTheReaderThatRanOut)
{
    const std::string whole = ReadSource("tests/render/nodes/sample_v3.vrt");
    std::vector<std::string> lines;
    std::stringstream in(whole);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Every line of the fixture holds something, so the reader's counter is the line number.
    auto after = [&](const std::string& line) {
        const auto found = std::find(lines.begin(), lines.end(), line);
        EXPECT_NE(found, lines.end()) << line;
        return int(found - lines.begin()) + 1;
    };
    const struct {
        const char* what;
        int keep;  // lines kept
        const char* message;
    } cases[] = {
        {"inside the second mesh's positions", after("3 ; vertices: a triangle standing above the square") + 1,
         "Can't read point at line %d"},
        {"before the second drawable's material index", after("0 2 3"), "Can't read integer at line %d"},
        {"inside the light", after("1 ; lights") + 1, "Can't read vector at line %d"},
    };
    std::filesystem::create_directories("Resource/Test");
    for (const auto& c : cases) {
        std::string cut;
        for (int i = 0; i < c.keep; ++i)
            cut += lines[std::size_t(i)] + "\n";
        const std::string name = "Test/cut" + std::to_string(c.keep) + ".vrt";
        std::ofstream("Resource/" + name, std::ios::binary) << cut;
        char message[128];
        std::snprintf(message, sizeof message, c.message, c.keep + 1);
        LogCapture log;
        Node node;
        LoadNodeInto(node, name.c_str());
        EXPECT_EQ(log.Count("failed to load node: " + name + "; " + message), 1) << c.what << "\n" << log.All();
        int refusals = 0;
        for (const std::string& line : log.Lines())
            refusals += line.rfind("failed to load node", 0) == 0;
        EXPECT_EQ(refusals, 1) << c.what;
        EXPECT_TRUE(node.IsPlaceholder()) << c.what;
        EXPECT_EQ(node.GetMeshCount(), 1) << c.what;
        EXPECT_EQ(node.GetChildCount(), 0) << c.what;
        EXPECT_EQ(node.GetLightCount(), 0) << c.what;
    }
}

}  // namespace
