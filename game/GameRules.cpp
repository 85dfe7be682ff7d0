/*
 * Parses a data file straight out of the resource manager's mapped view, which is held for the
 * length of one call.
 */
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

bool LoadPlainTree(const char* path, DataNode& root)
{
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return false;
    MappedView* view = resources->OpenMapped(path);
    if (!view)
        return false;
    const bool parsed = root.ParseBuffer(reinterpret_cast<const char*>(view->data), view->size);
    // The outcome is kept first so that the view goes back after a failed parse too.
    resources->ReleaseMapped(view);
    return parsed;
}
