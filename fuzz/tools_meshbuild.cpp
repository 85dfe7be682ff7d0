// Text mesh exports from outside input through the mesh build: a malformed export is refused
// (logged, or the text reader's Error), never read past its end; what builds writes a node image
// of the format, which the node file reader takes back.

#include "tools/meshbuild/MeshSourceBuild.h"

#include "core/DataNode.h"
#include "core/Error.h"
#include "render/NodeFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Materials that collide, collide with a surface, and hide, as the inputs may name them.
    static DataNode* materials = [] {
        auto* root = new DataNode("Data");
        root->ParseText("m\n    a\n        collidable\n        surface road\n    b\n        collidable\n"
                        "    c\n        hidden\n");
        return root;
    }();

    MeshSourceBuilder builder(materials);
    NodeRecord record;
    try {
        if (builder.Build(data, size, "fuzz.vrt", record)) {
            std::vector<std::uint8_t> image;
            if (record.Write(image)) {
                NodeRecord back;
                back.Load(image.data(), image.size());
            }
        }
    } catch (const Error&) {
    }
    return 0;
}
