#include "game/GameRules.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "core/Text.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::vector<ClientCondition> gClientConditions;

constexpr const char* kConditionTypes[] = {
    "keepSpeed", "trackpointSpeed", "offSurface", "useBrake", "outOfRange", "reachSpeed", "drift", "lifespan",
};

}  // namespace

bool LoadPlainTree(const char* path, DataNode& root)
{
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return false;
    MappedView* view = resources->OpenMapped(path);
    if (!view)
        return false;
    const bool parsed = root.ParseBuffer(reinterpret_cast<const char*>(view->data), view->size);
    resources->ReleaseMapped(view);
    return parsed;
}

bool LoadClientConditions()
{
    FreeClientConditions();
    DataNode* root = GetDataRoot();
    DataNode* list = root ? root->Find("quest.clientConditions") : nullptr;
    if (!list) {
        LogError("Can't find clientConditions.g");
        return false;
    }
    for (DataNode* entry = list->FirstChild(); entry; entry = entry->Next()) {
        const long id = std::strtol(entry->Name(), nullptr, 10);
        if (id < 1) {
            LogError("invalid client condition %s", entry->Name());
            return false;
        }
        DataNode* kind = entry->FirstChild();
        int type = -1;
        for (int i = 0; kind && i < static_cast<int>(std::size(kConditionTypes)); ++i) {
            if (std::strcmp(kind->Name(), kConditionTypes[i]) == 0)
                type = i;
        }
        if (type < 0) {
            LogError("invalid client condition %s; type=%s", entry->Name(), kind ? kind->Name() : "");
            return false;
        }
        gClientConditions.push_back(ClientCondition{static_cast<int>(id), type, kind});
    }
    return true;
}

void FreeClientConditions()
{
    gClientConditions.clear();
}

const std::vector<ClientCondition>& GetClientConditions()
{
    return gClientConditions;
}
