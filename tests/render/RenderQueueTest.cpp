// The render queue: capacity, the three sort modes, marking, layers and what a flush draws.

#include "render/RenderQueue.h"

#include "render/Camera.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Program.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using render_test::GlCallCounter;
using render_test::LogCapture;

namespace {

// Writes its name into a shared list when drawn, with the model-view matrix it found.
class RecordingDrawable : public Drawable {
public:
    RecordingDrawable(int name, std::vector<int>* drawn, std::vector<float>* translations = nullptr)
        : name(name), drawn(drawn), translations(translations)
    {
    }
    void Draw() override
    {
        drawn->push_back(name);
        if (translations) {
            float matrix[16];
            gl.GetFloatv(GL_MODELVIEW_MATRIX, matrix);
            translations->push_back(matrix[12]);
        }
    }

private:
    int name;
    std::vector<int>* drawn;
    std::vector<float>* translations;
};

class TestMaterial : public Material {
public:
    explicit TestMaterial(const ProgramPair* pair = nullptr)
    {
        if (pair)
            SetProgram(new ProgramPair(*pair));
    }
    bool Apply(MaterialParams*, const VertexFormat*) override { return true; }
    Material* Clone() const override { return nullptr; }
    void UsePrograms(const ProgramPair& pair) { SetProgram(new ProgramPair(pair)); }
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class RenderQueueGlTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        gl.MatrixMode(GL_MODELVIEW);
    }
};

}  // namespace

TEST(RenderQueueTest, FindLayerIgnoresCase)
{
    EXPECT_EQ(RenderQueue::FindLayer("opaque"), 0);
    EXPECT_EQ(RenderQueue::FindLayer("AlphaTest"), 1);
    EXPECT_EQ(RenderQueue::FindLayer("NOSHADOWVOLUME"), 12);
    EXPECT_EQ(RenderQueue::FindLayer("particle"), 11);
    EXPECT_EQ(RenderQueue::FindLayer("sky"), -1);
    EXPECT_EQ(RenderQueue::FindLayer(""), -1);
    EXPECT_EQ(RenderQueue::FindLayer(nullptr), -1);
    EXPECT_STREQ(RenderQueue::GetLayerName(6), "inside");
    EXPECT_STREQ(RenderQueue::GetLayerName(13), "");
}

TEST(RenderQueueTest, AListHoldsAtMost2000Entries)
{
    RenderQueue queue;
    std::vector<int> drawn;
    RecordingDrawable drawable(0, &drawn);
    EXPECT_EQ(queue.GetCapacity(RenderQueue::kDecal), 100);
    for (int i = 0; i < RenderQueue::kMaxEntries; ++i)
        queue.Add(RenderQueue::kDecal, &drawable, kIdentity, nullptr, 0.0f);
    EXPECT_EQ(queue.GetCount(RenderQueue::kDecal), 2000);
    queue.Add(RenderQueue::kDecal, &drawable, kIdentity, nullptr, 0.0f);
    EXPECT_EQ(queue.GetCount(RenderQueue::kDecal), 2000);
    EXPECT_EQ(queue.GetCapacity(RenderQueue::kDecal), 3200);  // grown before the check
    queue.Reset();
    EXPECT_EQ(queue.GetCount(RenderQueue::kDecal), 0);
    EXPECT_EQ(queue.GetCapacity(RenderQueue::kDecal), 3200);  // kept for the next frame
}

TEST(RenderQueueTest, BadAddsAreIgnored)
{
    RenderQueue queue;
    std::vector<int> drawn;
    RecordingDrawable drawable(0, &drawn);
    queue.Add(RenderQueue::kOpaque, nullptr, kIdentity, nullptr, 0.0f);
    queue.Add(RenderQueue::kOpaque, &drawable, nullptr, nullptr, 0.0f);
    EXPECT_EQ(queue.GetCount(RenderQueue::kOpaque), 0);
    LogCapture log;
    queue.Add(14, &drawable, kIdentity, nullptr, 0.0f);
    queue.Add(-1, &drawable, kIdentity, nullptr, 0.0f);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"RenderQueue: layer out of range; layer=14",
                                                      "RenderQueue: layer out of range; layer=-1"}));
}

TEST(RenderQueueTest, TheQueueHoldsItsCamera)
{
    Camera* first = new Camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4());
    Camera* second = new Camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4());
    {
        RenderQueue queue;
        queue.SetCamera(first);
        EXPECT_EQ(first->RefCount(), 2);
        queue.SetCamera(first);
        EXPECT_EQ(first->RefCount(), 2);
        queue.SetCamera(second);
        EXPECT_EQ(first->RefCount(), 1);
        EXPECT_EQ(second->RefCount(), 2);
        EXPECT_EQ(queue.GetCamera(), second);
    }
    EXPECT_EQ(second->RefCount(), 1);
    first->Release();
    second->Release();
}

TEST_F(RenderQueueGlTest, FlushingAnEmptyLayerMakesNoGlCall)
{
    RenderQueue queue;
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::LoadMatrixf>("LoadMatrixf");
    queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
    EXPECT_EQ(calls.Total(), 0);
}

TEST_F(RenderQueueGlTest, ModeZeroDrawsInOrderOfAdditionWithEachMatrix)
{
    RenderQueue queue;
    std::vector<int> drawn;
    std::vector<float> translations;
    std::vector<std::unique_ptr<RecordingDrawable>> drawables;
    float matrices[5][16];
    for (int i = 0; i < 5; ++i) {
        std::copy(kIdentity, kIdentity + 16, matrices[i]);
        matrices[i][12] = static_cast<float>(10 * i);
        drawables.push_back(std::make_unique<RecordingDrawable>(i, &drawn, &translations));
        queue.Add(RenderQueue::kSkyOpaque, drawables.back().get(), matrices[i], nullptr, static_cast<float>(5 - i));
    }
    queue.Flush(RenderQueue::kSkyOpaque, RenderQueue::kSortNone);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(translations, (std::vector<float>{0, 10, 20, 30, 40}));
}

TEST_F(RenderQueueGlTest, ModeTwoDrawsTheFarthestFirst)
{
    RenderQueue queue;
    std::vector<int> drawn;
    std::vector<std::unique_ptr<RecordingDrawable>> drawables;
    // Behind the eye (positive) too, and a depth given twice.
    const float depths[] = {-5.0f, -50.0f, -1.0f, -20.0f, 3.0f, -20.0f, 0.5f, -1e6f};
    for (int i = 0; i < 8; ++i) {
        drawables.push_back(std::make_unique<RecordingDrawable>(i, &drawn));
        queue.Add(RenderQueue::kInside, drawables.back().get(), kIdentity, nullptr, depths[i]);
    }
    queue.Flush(RenderQueue::kInside, RenderQueue::kSortDepth);
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[0], 7);
    EXPECT_EQ(drawn[1], 1);
    EXPECT_TRUE((drawn[2] == 3 && drawn[3] == 5) || (drawn[2] == 5 && drawn[3] == 3));
    EXPECT_EQ((std::vector<int>(drawn.begin() + 4, drawn.end())), (std::vector<int>{0, 2, 6, 4}));
}

TEST_F(RenderQueueGlTest, ModeOneGroupsByProgramsThenMaterialNearestFirst)
{
    ShaderProgram vertexA{"a", 1}, vertexB{"b", 2}, fragment{"f", 3};
    const ProgramPair pairA{&vertexA, &fragment}, pairB{&vertexB, &fragment};
    TestMaterial* m1 = new TestMaterial(&pairA);
    TestMaterial* m2 = new TestMaterial(&pairB);
    TestMaterial* m3 = new TestMaterial(&pairA);
    TestMaterial* bare = new TestMaterial;  // no program pair

    RenderQueue queue;
    std::vector<int> drawn;
    std::vector<std::unique_ptr<RecordingDrawable>> drawables;
    struct Queued {
        Material* material;
        float depth;
    };
    const Queued queued[] = {{m2, -3}, {m1, -9}, {bare, -1}, {m3, -2}, {m1, -1}, {m2, -8}, {bare, -7}, {m3, -6}};
    for (int i = 0; i < 8; ++i) {
        drawables.push_back(std::make_unique<RecordingDrawable>(i, &drawn));
        queue.Add(RenderQueue::kOpaque, drawables.back().get(), kIdentity, queued[i].material, queued[i].depth);
    }
    EXPECT_EQ(queue.GetEntries(RenderQueue::kOpaque)[1].programKey, m1->GetProgram());
    EXPECT_EQ(queue.GetEntries(RenderQueue::kOpaque)[2].programKey, nullptr);
    queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
    ASSERT_EQ(drawn.size(), 8u);

    // Runs: the entries of each material together, those sharing programs next to each other,
    // nearer (greater depth) first within a material.
    auto materialOf = [&](int i) { return queued[i].material; };
    std::vector<Material*> runs;
    for (int i = 0; i < 8; ++i) {
        if (runs.empty() || runs.back() != materialOf(drawn[i]))
            runs.push_back(materialOf(drawn[i]));
        if (i > 0 && materialOf(drawn[i]) == materialOf(drawn[i - 1])) {
            EXPECT_GT(queued[drawn[i - 1]].depth, queued[drawn[i]].depth);
        }
    }
    EXPECT_EQ(runs.size(), 4u);  // each material drawn in one run
    std::vector<const ShaderProgram*> vertexRuns;
    for (int i = 0; i < 8; ++i) {
        const ProgramPair* key = materialOf(drawn[i])->GetProgram();
        const ShaderProgram* vertex = key ? key->vertex : nullptr;
        if (vertexRuns.empty() || vertexRuns.back() != vertex)
            vertexRuns.push_back(vertex);
    }
    EXPECT_EQ(vertexRuns.size(), 3u);  // pair A's two materials are neighbours
    for (Material* m : {static_cast<Material*>(m1), static_cast<Material*>(m2), static_cast<Material*>(m3), static_cast<Material*>(bare)})
        m->Release();
}

// Two surfaces that meet in depth show whichever is drawn first: the order must come from what
// the materials and programs are, not where the allocator put them, or a frame changes from one
// run to the next. Names at addresses in the opposite order: programs by their file names, then
// materials by theirs.
TEST_F(RenderQueueGlTest, ModeOneRanksProgramsAndMaterialsByNameNotAddress)
{
    ShaderProgram programs[2] = {{"Shader/Z.vfp", 1}, {"Shader/A.vfp", 2}};  // "A" at the higher address
    const ProgramPair late{&programs[0], &programs[0]}, early{&programs[1], &programs[1]};
    TestMaterial* made[4] = {new TestMaterial, new TestMaterial, new TestMaterial, new TestMaterial};
    std::sort(made, made + 4, std::less<TestMaterial*>());
    const char* names[4] = {"material.d", "material.c", "material.b", "material.a"};
    for (int i = 0; i < 4; ++i) {
        made[i]->SetName(names[i]);
        made[i]->UsePrograms(i < 2 ? early : late);
    }
    RenderQueue queue;
    std::vector<int> drawn;
    std::vector<std::unique_ptr<RecordingDrawable>> drawables;
    for (int i = 0; i < 4; ++i) {
        drawables.push_back(std::make_unique<RecordingDrawable>(i, &drawn));
        queue.Add(RenderQueue::kOpaque, drawables.back().get(), kIdentity, made[i], -1.0f);
    }
    queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
    // The "A" programs' materials c and d first, each pair by name.
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 3, 2}));
    for (TestMaterial* m : made)
        m->Release();
}

// Ground laid under the road takes a higher draw order: whatever its address, its programs or
// its nearness, every entry of a lower order is drawn first, so what covers the ground is in the
// depth buffer before the ground's hidden pixels are shaded. Within an order the grouping holds.
TEST_F(RenderQueueGlTest, ModeOneDrawsLowerDrawOrdersFirst)
{
    ShaderProgram programs[2] = {{"first", 1}, {"second", 2}};
    const ProgramPair firstPair{&programs[0], &programs[0]}, secondPair{&programs[1], &programs[1]};
    TestMaterial* made[3] = {new TestMaterial, new TestMaterial, new TestMaterial};
    std::sort(made, made + 3, std::less<TestMaterial*>());
    // The ground at the lowest address with the first programs: before the order, it sorted first.
    TestMaterial* ground = made[0];
    TestMaterial* road = made[1];
    TestMaterial* kerb = made[2];
    ground->UsePrograms(firstPair);
    road->UsePrograms(secondPair);
    ground->SetDrawOrder(1);
    TestMaterial* const materials[3] = {ground, road, kerb};

    std::mt19937 random(11);
    std::vector<int> drawn;
    RecordingDrawable recorder(0, &drawn);
    RenderQueue queue;
    for (int round = 0; round < 100; ++round) {
        queue.Reset();
        const int count = 2 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            queue.Add(RenderQueue::kOpaque, &recorder, kIdentity, materials[random() % 3], -static_cast<float>(random() % 500));
        queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
        const RenderQueueEntry* entries = queue.GetEntries(RenderQueue::kOpaque);
        bool groundSeen = false;
        for (int i = 0; i < count; ++i) {
            const bool isGround = entries[i].material == ground;
            ASSERT_FALSE(groundSeen && !isGround) << "round " << round << ": drawn after the ground, entry " << i;
            groundSeen = groundSeen || isGround;
            if (i > 0 && entries[i].material == entries[i - 1].material) {
                EXPECT_GE(entries[i - 1].depth, entries[i].depth) << "round " << round;
            }
        }
    }
    for (TestMaterial* m : made)
        m->Release();
}

TEST_F(RenderQueueGlTest, EntriesWithAndWithoutProgramsSortIntoOneRunPerMaterial)
{
    // Three materials whose addresses and program pairs disagree: keyed ones at the lowest and
    // highest address with their program order the other way round, one without programs between
    // them. Comparing programs only when both entries have them would make a cycle (high before
    // low by programs, low before bare and bare before high by address); the queue's order stays
    // one strict weak order, so a sort never scatters a material.
    ShaderProgram programs[2] = {{"first", 1}, {"second", 2}};
    const ProgramPair firstPair{&programs[0], &programs[0]}, secondPair{&programs[1], &programs[1]};
    TestMaterial* made[3] = {new TestMaterial, new TestMaterial, new TestMaterial};
    std::sort(made, made + 3, std::less<TestMaterial*>());
    TestMaterial* low = made[0];
    TestMaterial* bare = made[1];
    TestMaterial* high = made[2];
    low->UsePrograms(secondPair);
    high->UsePrograms(firstPair);
    ASSERT_TRUE(std::less<const void*>()(high->GetProgram()->vertex, low->GetProgram()->vertex));

    Material* const materials[3] = {low, bare, high};
    std::mt19937 random(7);
    std::vector<int> drawn;
    RecordingDrawable drawable(0, &drawn);
    RenderQueue queue;
    for (int round = 0; round < 200; ++round) {
        queue.Reset();
        const int count = 3 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            queue.Add(RenderQueue::kWindow, &drawable, kIdentity, materials[random() % 3], static_cast<float>(random() % 10));
        queue.Flush(RenderQueue::kWindow, RenderQueue::kSortMaterial);
        const RenderQueueEntry* entries = queue.GetEntries(RenderQueue::kWindow);
        std::vector<Material*> seen;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && entries[i].material == entries[i - 1].material)
                continue;
            ASSERT_EQ(std::find(seen.begin(), seen.end(), entries[i].material), seen.end()) << "round " << round;
            seen.push_back(entries[i].material);
        }
    }
    low->Release();
    bare->Release();
    high->Release();
}

TEST_F(RenderQueueGlTest, MarkingDrawsOnlyMarkedEntriesUnsorted)
{
    RenderQueue queue;
    std::vector<int> drawn;
    RecordingDrawable a(1, &drawn), b(2, &drawn), c(3, &drawn), stranger(9, &drawn);
    queue.Add(RenderQueue::kOpaque, &a, kIdentity, nullptr, -3.0f);
    queue.Add(RenderQueue::kOpaque, &b, kIdentity, nullptr, -2.0f);
    queue.Add(RenderQueue::kOpaque, &a, kIdentity, nullptr, -1.0f);
    queue.Add(RenderQueue::kOpaque, &c, kIdentity, nullptr, -9.0f);
    queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortDepth);
    EXPECT_EQ(drawn, (std::vector<int>{3, 1, 2, 1}));

    drawn.clear();
    queue.BeginMarking();
    queue.Add(RenderQueue::kOpaque, &a, kIdentity, nullptr, 0.0f);  // marks both of a's entries
    queue.Add(RenderQueue::kOpaque, &stranger, kIdentity, nullptr, 0.0f);
    EXPECT_EQ(queue.GetCount(RenderQueue::kOpaque), 4);
    queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
    EXPECT_EQ(drawn, (std::vector<int>{1, 1}));

    drawn.clear();
    queue.Reset();
    EXPECT_FALSE(queue.IsMarking());
    queue.Add(RenderQueue::kOpaque, &c, kIdentity, nullptr, 0.0f);
    EXPECT_EQ(queue.GetCount(RenderQueue::kOpaque), 1);
    EXPECT_EQ(queue.GetEntries(RenderQueue::kOpaque)[0].marked, 0);
    queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortNone);
    EXPECT_EQ(drawn, (std::vector<int>{3}));
}
