#include "render/Animation.h"

#include "core/DataNode.h"
#include "render/AnimationManager.h"

Animation::~Animation()
{
    // A widget or node may be torn down while its animation still runs; the manager must not
    // keep a pointer to it.
    if (runningIn != nullptr)
        runningIn->Forget(this);
}

bool Animation::Load(const DataNode& node, AnimationManager& manager)
{
    (void)manager;
    autoPlay = node.GetBool("autoPlay", true);
    onOpen = node.GetBool("onOpen", true);
    onClose = node.GetBool("onClose", true);
    return true;
}
