// The shadow blocks as the mesh build writes them (an edge record per triangle corner, in states
// shared, twin and open) and what the run time reads back from them: each edge once.

#include "render/ShadowVolume.h"
#include "render/ShadowVolumeBuilder.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

struct Record {
    int state;
    std::uint32_t a, b;
    Vector3 normal1, normal2;
};

std::vector<Record> Records(const ShadowVolumeBlocks& blocks)
{
    std::vector<Record> records;
    for (std::size_t at = 0; at + ShadowVolume::kEdgeBytes <= blocks.edgeBlock.size(); at += ShadowVolume::kEdgeBytes) {
        const std::uint8_t* p = blocks.edgeBlock.data() + at;
        Record r{p[0], 0, 0, {}, {}};
        float n[6];
        std::memcpy(&r.a, p + 4, 4);
        std::memcpy(&r.b, p + 8, 4);
        std::memcpy(n, p + 12, sizeof n);
        r.normal1 = Vector3(n[0], n[1], n[2]);
        r.normal2 = Vector3(n[3], n[4], n[5]);
        records.push_back(r);
    }
    return records;
}

std::map<int, int> CountStates(const std::vector<Record>& records)
{
    std::map<int, int> counts;
    for (const Record& r : records)
        ++counts[r.state];
    return counts;
}

// The unit cube, corner i at (bit 0, bit 1, bit 2), twelve triangles wound counter-clockwise
// seen from outside.
std::vector<Vector3> CubeCorners()
{
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
    return corners;
}

const std::vector<std::uint32_t> kCubeTriangles = {
    1, 3, 7, 1, 7, 5,  // +x
    0, 4, 6, 0, 6, 2,  // -x
    2, 6, 7, 2, 7, 3,  // +y
    0, 1, 5, 0, 5, 4,  // -y
    4, 5, 7, 4, 7, 6,  // +z
    0, 2, 3, 0, 3, 1,  // -z
};

struct ShapeCase {
    const char* name;
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> indices;
    int shared, twins, open;
};

TEST(ShadowEdgeRecordsTest, EveryCornerGetsARecordInItsState)
{
    const std::vector<ShapeCase> cases = {
        {"closed box", CubeCorners(), kCubeTriangles, 18, 18, 0},
        {"one quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, 1, 1, 4},
        // The same quad with its corners split per triangle: positions decide, not indices.
        {"split quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5}, 1, 1, 4},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ShadowVolumeBlocks blocks;
        ASSERT_TRUE(BuildShadowEdgeRecords(c.positions, c.indices, "test.vrt", blocks));
        EXPECT_TRUE(log.Errors().empty()) << log.All();
        const std::vector<Record> records = Records(blocks);
        ASSERT_EQ(records.size(), c.indices.size());
        std::map<int, int> expected;
        if (c.shared)
            expected[kShadowEdgeShared] = c.shared;
        if (c.twins)
            expected[kShadowEdgeTwin] = c.twins;
        if (c.open)
            expected[kShadowEdgeOpen] = c.open;
        EXPECT_EQ(CountStates(records), expected);
        EXPECT_EQ(blocks.vertexBlock.size(), c.positions.size() * ShadowVolume::kVertexPairBytes);

        for (const Record& r : records) {
            if (r.state == kShadowEdgeOpen) {
                EXPECT_EQ(r.normal2, -r.normal1);
            }
        }
        // The run time reads every edge once: the twins are left out.
        std::uint32_t pairs = 0;
        std::vector<ShadowEdge> edges;
        ASSERT_TRUE(ReadShadowVolumeData(blocks.View(), &pairs, edges));
        EXPECT_EQ(pairs, c.positions.size());
        EXPECT_EQ(int(edges.size()), c.shared + c.open);
    }
}

TEST(ShadowEdgeRecordsTest, ATwinHoldsItsEdgeTheOtherWayRound)
{
    // Two faces folded along the edge between corners 0 and 2.
    const std::vector<Vector3> folded = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, -1}};
    ShadowVolumeBlocks blocks;
    ASSERT_TRUE(BuildShadowEdgeRecords(folded, {0, 1, 2, 0, 2, 3}, "test.vrt", blocks));
    const std::vector<Record> records = Records(blocks);
    // Triangle 0's corner 2 runs 2 -> 0; triangle 1's corner 0 runs 0 -> 2: its twin.
    ASSERT_EQ(records[2].state, kShadowEdgeShared);
    ASSERT_EQ(records[3].state, kShadowEdgeTwin);
    EXPECT_EQ(records[2].a, 2u);
    EXPECT_EQ(records[2].b, 0u);
    EXPECT_EQ(records[3].a, 0u);
    EXPECT_EQ(records[3].b, 2u);
    EXPECT_EQ(records[2].normal1, Vector3(0, 0, 1));
    EXPECT_EQ(records[3].normal2, records[2].normal1);
    EXPECT_EQ(records[3].normal1, records[2].normal2);
}

TEST(ShadowEdgeRecordsTest, DegenerateFacesAreLoggedAndTooManyVerticesRefused)
{
    {
        LogCapture log;
        ShadowVolumeBlocks blocks;
        // A sliver with all three corners on one line, sharing an edge with a proper face.
        EXPECT_TRUE(BuildShadowEdgeRecords({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {0, 1, 3, 1, 0, 2}, "s.vrt",
                                           blocks));
        EXPECT_TRUE(log.Has("Can't get normal of the face while building shadow volume; v0=(1.000000,0.000000,0.000000) "
                            "v1=(0.000000,0.000000,0.000000) v2=(2.000000,0.000000,0.000000) src=s.vrt"))
            << log.All();
        EXPECT_TRUE(log.HasPrefix("Can't find store edge while building shadow volume; v0=(0.000000,0.000000,0.000000)"))
            << log.All();
    }
    LogCapture log;
    std::vector<Vector3> many(ShadowVolume::kMaxVertexPairs + 1);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = Vector3(float(i), 0, 0);
    ShadowVolumeBlocks blocks;
    EXPECT_FALSE(BuildShadowEdgeRecords(many, {0, 1, 2}, "big.vrt", blocks));
    EXPECT_TRUE(log.Has("Shadow volume has more vertices than 16-bit indices hold; vertices=32769 src=big.vrt"))
        << log.All();
    EXPECT_TRUE(blocks.edgeBlock.empty());
    EXPECT_TRUE(blocks.vertexBlock.empty());
}

}  // namespace
