/*
 * Fills a table's ground values by surface index, looking each surface up under the name
 * SurfaceTypeName gives its index.
 */
#include "car/SurfaceParams.h"

#include "core/DataNode.h"
#include "core/Log.h"

void LoadSurfaceParams(SurfaceTable& table, const DataNode* root)
{
    const DataNode* surfaces = root ? root->FindChild("surface") : nullptr;
    if (!surfaces) {
        // The flag lives in the table and a successful load does not clear it, so a later failure
        // on the same table stays quiet.
        if (!table.missingReported)
            LogError("SurfaceParams: no surface data; path=surface");
        table.missingReported = true;
        return;
    }
    for (int i = 0; i < kSurfaceCount; ++i) {
        const DataNode* node = surfaces->FindChild(SurfaceTypeName(i));
        if (!node)
            continue;
        SurfaceParams& entry = table.entries[i];
        entry.resistive = node->GetFloat("resistive", 0.0f);
        entry.resistiveVel = node->GetFloat("resistiveVel", 0.0f);
        entry.friction = node->GetFloat("friction", 0.0f);
        entry.bumpHeight = node->GetFloat("bumpHeight", 0.0f);
        entry.bumpWidth = node->GetFloat("bumpWidth", 0.0f);
    }
}
