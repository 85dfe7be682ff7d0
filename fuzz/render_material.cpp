// Loads arbitrary data trees as standard materials (every top-level node one material), without
// a device: texture and program look-ups are skipped, everything else runs: components beyond
// the stage and colour limits, stage types, expressions in the stage transforms, shininess,
// the program-name rules, the stage matrices, cloning and the colour setters.

#include "core/DataNode.h"
#include "render/StandardMaterial.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DataNode root("__none__");
    root.ParseBuffer(reinterpret_cast<const char*>(data), size);
    int count = 0;
    for (const DataNode* child = root.FirstChild(); child && count < 8; child = child->Next(), ++count) {
        auto* material = new StandardMaterial;
        material->Load(child);
        for (int i = 0; i < material->GetStageCount(); ++i)
            material->GetStage(i)->ComputeMatrix();
        Material* copy = material->Clone();
        copy->SetDiffuseColor(Color(1, 1, 1, 1));
        copy->SetEmissiveColor(Color(1, 1, 1, 1));
        copy->DetachDiffuseTexture();
        copy->Release();
        material->Release();
    }
    return 0;
}
