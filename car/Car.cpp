/*
 * Handles the car's basic bookkeeping: its parameter block, part lookup and visibility, grade,
 * entity binding and visual states. States flow from PushState, which shifts latest into previous,
 * to InterpolateState, which blends the two into the drawn state. The entity is only borrowed,
 * while the simulator belongs to the car and ends when the entity is detached. Parameters must be
 * in place before ComputeGrade can give a real rating.
 */
#include "car/Car.h"

#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "car/DriftPointConfig.h"
#include "car/PartCatalogue.h"
#include "car/SurfaceSoundSet.h"
#include "car/ToyChain.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Node.h"
#include "render/Texture.h"
#include "car/looks/CarLights.h"
#include "car/looks/CarParticles.h"
#include "car/looks/CarWheel.h"
#include "world/Entity.h"
#include "car/looks/SkidMarks.h"
#include "car/looks/UnderShadow.h"

#include <cstring>

Car::Car()
{
    previousState.Reset();
    drawnState.Reset();
    latestState.Reset();
}

Car::~Car()
{
    Unload();
}

void Car::SetParams(const CarPhysicsParams& value)
{
    // Replaces both objects, so pointers taken earlier from GetParams or GetDriftCounter dangle,
    // and the old drift counter's points are gone.
    params = std::make_unique<CarPhysicsParams>(value);
    driftPoints = std::make_unique<DriftPointConfig>();
}

Node* Car::FindPartNode(const char* partName) const
{
    if (!partName)
        return nullptr;
    // Rebuilt on each call so that it reads the current nodes; a known name whose part isn't
    // loaded also gives null.
    struct Entry {
        const char* name;
        Node* node;
    } const parts[] = {
        {"body", bodyNode.Get()},
        {"bonnet", bonnetNode.Get()},
        {"apronBack", apronBackNode.Get()},
        {"apronFront", apronFrontNode.Get()},
        {"mirror", mirrorNode.Get()},
        {"skirt", skirtNode.Get()},
        {"wing", wingNode.Get()},
        {"headlight", headLight.Get()},
        {"taillight", tailLight.Get()},
        {"muffler", mufflerNode.Get()},
    };
    for (const Entry& entry : parts) {
        if (std::strcmp(entry.name, partName) == 0)
            return entry.node;
    }
    return nullptr;
}

void Car::SetPartVisible(int partType, bool visible)
{
    Node* node = nullptr;
    switch (partType) {
    case kPartTire:
    case kPartRim:
        for (const RefPtr<Wheel>& wheel : wheels) {
            if (wheel)
                wheel->SetVisible(visible);
        }
        // Tyre and rim both switch the whole wheel, so there is no single node left to set below.
        return;
    case kPartMuffler: node = mufflerNode.Get(); break;
    case kPartApronBack: node = apronBackNode.Get(); break;
    case kPartApronFront: node = apronFrontNode.Get(); break;
    case kPartBonnet: node = bonnetNode.Get(); break;
    case kPartHeadlight: node = headLight.Get(); break;
    case kPartTaillight: node = tailLight.Get(); break;
    case kPartMirror: node = mirrorNode.Get(); break;
    case kPartSkirt: node = skirtNode.Get(); break;
    case kPartWing: node = wingNode.Get(); break;
    case kPartMesh20: node = meshPart20Node.Get(); break;
    case kPartDriver:
        if (!driverNode)
            return;
        driverNode->SetVisible(visible);
        // The tinted copy has its own driver node, reached by child index; without this the driver
        // would stay unchanged in that look. The index is -1 until set, hence the range check.
        if (tintCopy && driverChildIndex >= 0 && driverChildIndex < tintCopy->GetChildCount())
            tintCopy->GetChild(driverChildIndex)->SetVisible(visible);
        return;
    default:
        return;
    }
    if (node)
        node->SetVisible(visible);
}

void Car::ComputeGrade()
{
    // Without parameters the rating is 0; a grade is still looked up for it, and the error is
    // logged.
    rating = params ? ComputePerformanceRating(*params) : 0;
    CarGradeTable table;
    table.LoadCarGradeThresholds(GetDataRoot());
    grade = table.GetCarGrade(rating);
    if (rating == 0)
        LogError("Invalid car physics data[%d]", carId);
}

void Car::AttachToEntity(Entity* value)
{
    entity = value;
    // The node is handed over only if it already exists, so the picture must be loaded before
    // attaching.
    if (entity && entityNode)
        entity->SetNode(entityNode.Get());
}

Entity* Car::DetachFromEntity()
{
    Entity* detached = entity;
    if (entity && entityNode)
        entity->SetNode(nullptr);
    entity = nullptr;
    simulator.reset();
    return detached;
}

void Car::PushState(const CarVisualState& state)
{
    // Order matters: after pushing A, B and C, previous is B and latest is C. After the first push
    // on a new car, previous is still the reset state.
    previousState = latestState;
    latestState = state;
}

void Car::InterpolateState(float fraction)
{
    CarVisualState::Interpolate(drawnState, previousState, latestState, fraction);
}
