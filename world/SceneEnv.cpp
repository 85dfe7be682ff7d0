#include "world/SceneEnv.h"

#include "core/Log.h"
#include "platform/Physics.h"

SceneEnv* SceneEnv::Create(float restitution)
{
    if (!GetPhysicsSdk()) {
        LogError("SceneEnv: no physics SDK; restitution=%g", double(restitution));
        return nullptr;
    }
    auto* env = new SceneEnv();
    env->physics.Create(restitution);
    return env;
}

void SceneEnv::Destroy(SceneEnv* env)
{
    delete env;
}

void SceneEnv::RemoveEntity(Entity* entity)
{
    if (!entity)
        return;
    // The caster lists of the last frame must not keep a freed entity.
    pass.ForgetEntity(entity);
    physics.RemoveEntity(entity);
}

void SceneEnv::RemoveAllEntities()
{
    pass.ForgetEntities();
    physics.RemoveAllEntities();
}
