// The car's per-frame update (wheels, lights, shadow camera, smoke, skid marks, flames, sounds),
// its looks (normal, ghost, tinted, grey), its effect emitters and what it picks up after each
// physics step.

#include "car/Car.h"

#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "car/DriftPointConfig.h"
#include "core/EffectsRandom.h"
#include "device/Sound.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "car/looks/CarLights.h"
#include "car/looks/CarParticles.h"
#include "car/looks/CarWheel.h"
#include "world/ContactReport.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "car/looks/SkidMarks.h"
#include "car/looks/UnderShadow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kBrakeLit = 0.01f;          // brake pedal above which the brake light shows
constexpr float kAboveGround = 0.01f;       // m: smoke and marks start this far off the road
// Particles one smoking wheel throws up in one frame at most: a long frame (a hitch, a load)
// or a smoke factor far above the usual would otherwise throw a frame's worth of seconds at once.
constexpr int kMaxParticlesPerWheelFrame = 4;
constexpr float kGhostOpacity = 0.5f;
constexpr float kShadowLeft = -4.0f;        // the projected shadow's box, m
constexpr float kShadowRight = 4.0f;
constexpr float kShadowBottom = 0.0f;
constexpr float kShadowTop = 20.0f;
// The near plane lies 3 m behind the camera. Since the camera looks along the car's local -Z, the
// box begins 3 m above the car's position and ends 1 m below it.
constexpr float kShadowNear = -3.0f;
constexpr float kShadowFar = 1.0f;
const Vector4 kSilhouette{0.0f, 0.0f, 0.0f, 1.0f};
const Vector4 kGreyFirst{0.7f, 0.7f, 0.7f, 1.0f};
const Vector4 kGreySecond{1.0f, 1.0f, 1.0f, 1.0f};
const Vector4 kNoTint{1.0f, 1.0f, 1.0f, 1.0f};

// Shared by all cars. UpdateDriftPoints does nothing until a course is reported as loaded.
bool gDriftCourseLoaded = false;
// Bit n set means surface n counts as on the course: a mask of 0x6 accepts surfaces 1 and 2.
std::uint32_t gDriftSurfaceMask = 0;

// Null is accepted because the ghost and tint copies may not exist, so the look switches can name
// all nodes without checking each.
void SetVisible(Node* node, bool on)
{
    if (node)
        node->SetVisible(on);
}

// The copy's materials are its own since it was built: changes need no further clones.
void SetOpacityRecursive(Node* node, float opacity)
{
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        if (Material* material = node->GetMesh(i)->GetMaterial())
            material->SetAlpha(opacity);
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetOpacityRecursive(node->GetChild(i), opacity);
}

void SetOverrideRecursive(Node* node, const Vector4& first, const Vector4& second)
{
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        if (Material* material = node->GetMesh(i)->GetMaterial())
            material->SetColorOverride(Color(first), Color(second));
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetOverrideRecursive(node->GetChild(i), first, second);
}

WheelPose PoseOf(const CarVisualState& state, int i)
{
    WheelPose pose;
    pose.steering = state.steering;
    pose.compression = state.compression[i];
    pose.spinAngle = state.wheelAngle[i];
    pose.angularSpeed = state.wheelSpeed[i];
    pose.brakeGlow = state.brakeHeat[i];
    return pose;
}

}  // namespace

void SetDriftSurfaceMask(bool courseLoaded, std::uint32_t mask)
{
    gDriftCourseLoaded = courseLoaded;
    gDriftSurfaceMask = mask;
}

// ---- The frame ----

void Car::Update(int ms)
{
    // Wheels go first: WheelSteerAngle, which UpdateEffects uses for smoke and marks, asks the
    // wheel nodes, and these must already hold this frame's pose.
    UpdateWheels();
    UpdateLights();
    UpdateShadowCamera();
    UpdateEffects(ms);
    UpdateSounds();
    UpdateBoostEmitters();
    if (underShadow && entity && params) {
        // The lowest point of each tyre in car space: the mount, raised by the compression and
        // lowered by the radius. A mount at z 0.5 with compression 0.1 and radius 0.3 gives z 0.3.
        Vector3 bottoms[4];
        for (int i = 0; i < 4; ++i)
            bottoms[i] = params->suspensionMount[i] +
                         Vector3{0.0f, 0.0f, drawnState.compression[i] - params->tire[i].radius};
        underShadow->Update(entity->GetWorldMatrix(), bottoms, params->tire[0].width, entity->GetPhysics());
    }

    // The countdown stops at 0 and a negative value is left alone. Running out changes no look
    // here; leaving the ghost look takes a separate call.
    if (look == kLookGhost) {
        if (ghostTimeLeft >= 0)
            ghostTimeLeft = std::max(ghostTimeLeft - ms, 0);
    } else if (ghostFadeTime != 0 && !forcedGhostLook) {
        // Opacity climbs from where the ghost look left it, by the frame's share of ghostFadeTime.
        // From 0.5 with a time of 1000, a 16 ms frame adds 0.016, so full opacity comes after
        // about 500 ms.
        SetGhostOpacity(std::clamp(float(ms) / float(ghostFadeTime) + ghostOpacity, 0.0f, 1.0f));
        // The exact comparison works because the clamp yields precisely 1.0f once the sum reaches
        // or passes it.
        if (ghostOpacity == 1.0f) {
            // The fade is over: a look chosen later stays.
            ghostFadeTime = 0;
            ShowNormalNodes();
        }
    }
    // Cleared last, so a flag latched by RefreshStateFlags in any physics step since the previous
    // frame lasts through this whole update.
    blowOffPending = 0;
}

void Car::UpdateWheels()
{
    for (int i = 0; i < 4; ++i) {
        // One pose feeds the normal wheel and its copies, so the copies turn in step with it. The
        // normal wheels are updated even while hidden and are therefore current when shown again.
        const WheelPose pose = PoseOf(drawnState, i);
        if (wheels[i])
            wheels[i]->Update(pose);
        if (look == kLookGhost) {
            if (ghostDepthWheels[i])
                ghostDepthWheels[i]->Update(pose);
            if (ghostWheels[i])
                ghostWheels[i]->Update(pose);
        } else if (look == kLookTinted && tintWheels[i]) {
            tintWheels[i]->Update(pose);
        }
    }
}

void Car::UpdateLights()
{
    const bool lights = drawnState.effects.lightsOn != 0;
    const bool braking = drawnState.brake > kBrakeLit;
    if (headLight)
        headLight->SetOn(lights);
    if (tailLight) {
        tailLight->SetTailLit(lights);
        tailLight->SetBrakeLit(braking);
    }
    if (look == kLookGhost) {
        if (ghostHeadLight)
            ghostHeadLight->SetOn(lights);
        if (ghostTailLight) {
            ghostTailLight->SetTailLit(lights);
            ghostTailLight->SetBrakeLit(braking);
        }
    }
}

// Follows the car's position and tilt: the view runs along the car's own down axis, with its
// forward axis (+Y) as the picture's up. Does nothing until GetShadowCamera has created the
// camera.
void Car::UpdateShadowCamera()
{
    if (!shadowCamera || !entity)
        return;
    const Quaternion& orientation = entity->GetOrientation();
    shadowCamera->SetPosition(entity->GetPosition());
    shadowCamera->SetDirection(orientation.RotateVector(Vector3{0.0f, 0.0f, -1.0f}));
    shadowCamera->SetUp(orientation.RotateVector(Vector3{0.0f, 1.0f, 0.0f}));
}

Camera* Car::GetShadowCamera()
{
    // Created on first request, so a car whose shadow camera is never asked for does not pay for
    // one.
    if (!shadowCamera) {
        shadowCamera = RefPtr<Camera>::Adopt(new Camera(Vector3{}, Vector3{0.0f, 0.0f, -1.0f}, Vector3{0.0f, 1.0f, 0.0f},
                                                        Matrix4::Ortho(kShadowLeft, kShadowRight, kShadowBottom,
                                                                       kShadowTop, kShadowNear, kShadowFar)));
        // Places the new camera at once; otherwise the caller would get it at the origin until the
        // next frame.
        UpdateShadowCamera();
    }
    return shadowCamera.Get();
}

// Prefers the angle the wheel node holds. Without a node, the two front wheels (0 and 1) take the
// drawn steering and the rear ones count as straight.
float Car::WheelSteerAngle(int i) const
{
    if (wheels[i])
        return wheels[i]->GetSteerAngle();
    return i < 2 ? drawnState.steering : 0.0f;
}

void Car::UpdateEffects(int ms)
{
    if (particles)
        particles->Update(float(ms) * 0.001f);
    // Particles owed for this frame, with the fraction carried over so that low rates still emit.
    // A factor of 100 over 16 ms with 0.5 left over owes 2.1: two are emitted and 0.1 is kept.
    const float owed = smokeFactor * float(ms) * 0.001f + smokeRemainder;
    const int whole = int(owed);
    smokeRemainder = owed - float(whole);
    // Whole particles above the cap are dropped, not carried, so a hitch does not spill into later
    // frames. The count applies to each smoking wheel; it is not divided among them.
    const int count = std::min(whole, kMaxParticlesPerWheelFrame);

    const Matrix4 world = entity ? entity->GetWorldMatrix() : Matrix4::Identity();
    const Quaternion orientation = entity ? entity->GetOrientation() : Quaternion::Identity();
    for (int i = 0; i < 4; ++i) {
        // The simulator's contact point is preferred; a car without a simulator uses the one in
        // its drawn state.
        const Vector3 ground = simulator ? simulator->GetWheelContactPointWorld(i) : drawnState.contactPoint[i];
        const Vector3 p = ground + drawnState.contactNormal[i] * kAboveGround;
        const float steer = WheelSteerAngle(i);
        if (drawnState.effects.smokeFlags[i] && particles && count > 0) {
            // The car's forward axis (+Y) turned about Z by the steering angle: straight wheels
            // give (0, 1, 0). It is then taken to world space, and reversed while the wheel's skid
            // mark flag is set.
            const Vector3 rolling{-std::sin(steer), std::cos(steer), 0.0f};
            Vector3 direction = world.TransformVector(rolling);
            if (drawnState.effects.skidMarkFlags[i])
                direction = -direction;
            particles->Emit(drawnState.surface[i], p, count, drawnState.velocity, direction);
        }
        if (skidMarks[i]) {
            const Quaternion turned = orientation * Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, steer);
            // Called in each frame, skidding or not; the last argument tells the marks whether the
            // wheel is leaving one at this point.
            skidMarks[i]->AddPoint(p, turned, drawnState.effects.skidLevels[i] > 0);
        }
    }
}

// Rewrites the placements that the boost emitters were given by address, so flames follow the car
// without another SetPlacement call.
void Car::UpdateBoostEmitters()
{
    if (!entity)
        return;
    for (int s = 0; s < boostSlotCount; ++s) {
        BoostSlot& slot = boostSlots[s];
        const Matrix4 m = Matrix4::MultiplyAffine(entity->GetWorldMatrix(), slot.locator.transform);
        slot.placement.position = m.TransformPoint(Vector3{});
        Vector3 scale, translation;
        Quaternion rotation;
        // If the matrix cannot be decomposed, the slot keeps its last good rotation while position
        // and velocity still move on.
        if (m.Decompose(&scale, &rotation, &translation))
            slot.placement.rotation = rotation;
        slot.placement.velocity = drawnState.velocity;
        slot.placement.force = 0.0f;
    }
}

// Adds a point that leaves no mark at each wheel's drawn contact, whatever the skid levels say, so
// what follows is not joined to a mark in progress.
void Car::BreakSkidMarks()
{
    const Quaternion orientation = entity ? entity->GetOrientation() : Quaternion::Identity();
    for (int i = 0; i < 4; ++i) {
        if (!skidMarks[i])
            continue;
        const Vector3 p = drawnState.contactPoint[i] + drawnState.contactNormal[i] * kAboveGround;
        const Quaternion turned = orientation * Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, WheelSteerAngle(i));
        skidMarks[i]->AddPoint(p, turned, false);
    }
}

// Also removes the smoke particles, not just the marks on the road.
void Car::ClearSkidMarks()
{
    if (particles)
        particles->Clear();
    for (const RefPtr<SkidMarks>& marks : skidMarks) {
        if (marks)
            marks->Clear();
    }
}

void Car::AttachSkidMarks(Node* node)
{
    if (!node)
        return;
    for (const RefPtr<SkidMarks>& marks : skidMarks) {
        if (marks)
            node->AddChild(marks.Get());
    }
}

void Car::AddWheelNodesTo(Node* node)
{
    if (!node)
        return;
    for (const RefPtr<Wheel>& wheel : wheels) {
        if (wheel)
            node->AddChild(wheel.Get());
    }
}

void Car::SetUnderShadowEnabled(bool on)
{
    // Repeated calls with the same value change nothing. Without a root node there is nothing to
    // attach to, so no shadow is created.
    if (on && !underShadow && rootNode) {
        underShadow = RefPtr<UnderShadow>::Adopt(new UnderShadow);
        rootNode->AddChild(underShadow.Get());
    } else if (!on && underShadow) {
        // Detached from the root before the car's own reference is dropped, so the scene does not
        // go on drawing it.
        if (rootNode)
            rootNode->RemoveChild(underShadow.Get());
        underShadow = nullptr;
    }
}

// ---- Looks ----

void Car::ShowNormalNodes()
{
    SetVisible(rootNode.Get(), true);
    SetVisible(ghostDepthCopy.Get(), false);
    SetVisible(ghostCopy.Get(), false);
    SetVisible(tintCopy.Get(), false);
}

void Car::ShowGhostNodes()
{
    SetVisible(rootNode.Get(), false);
    SetVisible(tintCopy.Get(), false);
    SetVisible(ghostDepthCopy.Get(), true);
    SetVisible(ghostCopy.Get(), true);
}

void Car::ShowTintNodes()
{
    SetVisible(tintCopy.Get(), true);
    SetVisible(rootNode.Get(), false);
    SetVisible(ghostDepthCopy.Get(), false);
    SetVisible(ghostCopy.Get(), false);
}

// Switches collision and look together. With on, ms is the least ghost time still to run; with
// off, it is the fade time back to solid.
void Car::SetGhostMode(bool on, int ms)
{
    if (on) {
        if (entity)
            entity->SetCollisionGroup(kGhostCollisionGroup);
        if (look != kLookGhost) {
            look = kLookGhost;
            ShowGhostNodes();
        }
        // A new request can lengthen the remaining time but not shorten it: with 800 left, asking
        // for 500 keeps 800.
        ghostTimeLeft = std::max(ghostTimeLeft, ms);
        SetGhostOpacity(kGhostOpacity);
        return;
    }
    // A negative team means none. Team 2, for example, gets the first team group plus 2.
    if (entity)
        entity->SetCollisionGroup(team >= 0 ? kFirstTeamCollisionGroup + std::uint32_t(team) : kSoloCollisionGroup);
    if (look == kLookGhost) {
        // The look becomes normal at once, but the ghost copy stays on screen while Update fades
        // it in. Only then are the normal nodes shown, unless ms is 0 and no ghost look is forced.
        look = kLookNormal;
        ghostFadeTime = ms;
        if (!forcedGhostLook && ms == 0)
            ShowNormalNodes();
    }
    ghostTimeLeft = ms;
}

void Car::SetGhostOpacity(float opacity)
{
    const float o = std::clamp(opacity, 0.0f, 1.0f);
    if (ghostCopy)
        SetOpacityRecursive(ghostCopy.Get(), o);
    // Stored even without a ghost copy, because Update reads it back to find out when the fade has
    // ended.
    ghostOpacity = o;
}

void Car::SetForcedGhostLook(bool on)
{
    // Kept apart from look: forcing changes the nodes and opacity but not look or the collision
    // group. While it is set, Update holds any running fade.
    forcedGhostLook = on ? 1 : 0;
    if (on) {
        ShowGhostNodes();
        SetGhostOpacity(kGhostOpacity);
    } else if (look != kLookGhost) {
        ShowNormalNodes();
    }
}

void Car::RestoreNormalLook()
{
    if (look == kLookNormal)
        return;
    look = kLookNormal;
    ShowNormalNodes();
}

void Car::SetSilhouetteLook()
{
    if (look == kLookTinted)
        return;
    look = kLookTinted;
    // Opaque black for both override colours turns the tint copy into a flat silhouette.
    if (tintCopy)
        SetOverrideRecursive(tintCopy.Get(), kSilhouette, kSilhouette);
    ShowTintNodes();
}

void Car::SetTint(const Vector4& first, const Vector4& second)
{
    // White as the first colour means no tint, whatever the second colour is. Other colours are
    // applied on each call, so a tint can change while one is already showing.
    if (first == kNoTint) {
        look = kLookNormal;
        SetVisible(tintCopy.Get(), false);
        SetVisible(rootNode.Get(), true);
    } else {
        look = kLookTinted;
        SetVisible(tintCopy.Get(), true);
        SetVisible(rootNode.Get(), false);
        if (tintCopy)
            SetOverrideRecursive(tintCopy.Get(), first, second);
    }
    SetVisible(ghostDepthCopy.Get(), false);
    SetVisible(ghostCopy.Get(), false);
}

void Car::SetGreyLook()
{
    if (look == kLookGrey)
        return;
    look = kLookGrey;
    // Grey borrows the same copy as the tints, so its colours have to be written again each time
    // the look is entered.
    if (tintCopy)
        SetOverrideRecursive(tintCopy.Get(), kGreyFirst, kGreySecond);
    ShowTintNodes();
}

// ---- Effects ----

void Car::FindBoostLocators(std::vector<Locator*>& out) const
{
    // Parts are tried in order, and the first with a matching locator supplies them all; locators
    // on later parts are ignored. The list must come in empty, or the search ends at the first
    // existing part.
    for (Node* node : {mufflerNode.Get(), apronBackNode.Get(), bodyNode.Get()}) {
        if (!node)
            continue;
        node->FindLocatorsWithPrefix("loc_boost", int(std::strlen("loc_boost")), out);
        if (!out.empty())
            return;
    }
}

void Car::SetEffectSystem(EffectSystem* system, const EffectDef* const* list)
{
    effects = list;
    // Slots are reset without destroying their emitters, so existing ones must go through
    // ReleaseEffectEmitters first, while the count still covers them.
    boostSlotCount = 0;
    if (!system || !list)
        return;
    collisionEmitter = system->CreateEmitter();
    if (collisionEmitter) {
        collisionEmitter->SetEffect(list[kEffectCollisionSparks]);
        collisionEmitter->SetPlacement(&collisionPlacement);
    }
    std::vector<Locator*> locators;
    FindBoostLocators(locators);
    for (Locator* locator : locators) {
        // Locators beyond the slot capacity get no flames.
        if (boostSlotCount == kBoostSlotCapacity)
            break;
        BoostSlot& slot = boostSlots[boostSlotCount++];
        slot.locator = *locator;
        for (int e = 0; e < 4; ++e) {
            slot.emitters[e] = system->CreateEmitter();
            if (!slot.emitters[e])
                continue;
            // Entry 0 is the steady flame run by SetBoosting; entries 1 to 3 are the backfire
            // flames from which SetBackfire picks. The effect list must hold these four in a row.
            slot.emitters[e]->SetEffect(list[kEffectBoostFlame + e]);
            // Passed by address and updated in place later, so the slot must stay where it is as
            // long as its emitters live.
            slot.emitters[e]->SetPlacement(&slot.placement);
        }
    }
    // Fills the placements now, so a flame started before the next frame already sits at its
    // locator.
    UpdateBoostEmitters();
}

void Car::ReleaseEffectEmitters(EffectSystem* system)
{
    if (!system)
        return;
    system->DestroyEmitter(collisionEmitter);
    for (int s = 0; s < boostSlotCount; ++s) {
        for (EffectEmitter*& emitter : boostSlots[s].emitters)
            system->DestroyEmitter(emitter);
    }
    // With no slots left, later boost and backfire calls find no emitter to touch.
    boostSlotCount = 0;
}

void Car::StartContactEffect(const Vector3& point, const Vector3& normal, const Vector3& velocity)
{
    collisionPlacement.position = point;
    collisionPlacement.velocity = velocity;
    // Turns the effect's +X axis onto the contact normal. The whole placement is written before
    // the trigger, so the burst starts from this contact.
    collisionPlacement.rotation = Quaternion::FromTwoVectors(Vector3{1.0f, 0.0f, 0.0f}, normal);
    collisionPlacement.force = 0.0f;
    if (collisionEmitter)
        collisionEmitter->Trigger();
}

void Car::HandleContact(const ContactPairInfo& contact)
{
    const std::uint32_t events = contact.events;
    std::uint32_t bits = 0;
    if (events & kNotifyOnStartTouch)
        bits |= kContactStartEvent;
    if (events & kNotifyOnTouch)
        bits |= kContactTouchingEvent;
    if (events & kNotifyOnEndTouch)
        bits |= kContactEndEvent;
    if (simulator)
        simulator->RaiseEvents(bits);
    // An end of touch raises its event and stops here: it neither replaces the last contact nor
    // throws sparks.
    if (!(events & (kNotifyOnStartTouch | kNotifyOnTouch)))
        return;
    // The pair's normal pushes its first entity away from the second: seen from this car.
    const Vector3 normal = contact.entityB == entity && contact.entityA != entity ? -contact.normal : contact.normal;
    if (simulator)
        simulator->SetLastContact(contact.point, normal);
    // Sparks take the car's velocity at the contact point, or zero if there is no physics actor.
    const PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    StartContactEffect(contact.point, normal, actor ? actor->GetVelocityAtWorldPoint(contact.point) : Vector3{});
}

// Meant to be called repeatedly with the current state: a change to on starts the flames, a change
// to off stops them, and calls in between keep the sound going.
void Car::SetBoosting(bool on)
{
    if (!boosting && on) {
        Sound::Play(boostBeginSound);
        for (int s = 0; s < boostSlotCount; ++s) {
            if (EffectEmitter* flame = boostSlots[s].emitters[0])
                flame->Start();
        }
    } else if (boosting && on) {
        // The sustained sound waits for the opening one to finish, and is started again if it has
        // run out while boosting goes on.
        if (!Sound::IsPlaying(boostBeginSound) && !Sound::IsPlaying(boostSound))
            Sound::Play(boostSound);
    } else if (boosting && !on) {
        Sound::Stop(boostSound);
        Sound::Play(boostEndSound);
        for (int s = 0; s < boostSlotCount; ++s) {
            if (EffectEmitter* flame = boostSlots[s].emitters[0])
                flame->Stop();
        }
    }
    boosting = on ? 1 : 0;
}

void Car::SetBackfire(bool on)
{
    // Fires on the change from off to on only, so a backfire lasting several steps gives one
    // burst. Turning it off stops no emitter; it just readies the next burst.
    if (!backfiring && on) {
        for (int s = 0; s < boostSlotCount; ++s) {
            // Each slot draws its own flame, so two exhausts may differ. The 1 skips the steady
            // boost flame, and kBackfireFlames must fit the three entries after it.
            const int flame = EffectsRandom().RandomIntBelow(0, kBackfireFlames);
            if (EffectEmitter* emitter = boostSlots[s].emitters[1 + flame])
                emitter->Start();
        }
    }
    backfiring = on ? 1 : 0;
}

void Car::PlayBoostEndSound()
{
    Sound::Play(boostEndSound);
}

// ---- After each physics step ----

void Car::OnSimulationStep(int stepMs)
{
    RefreshStateFlags();
    UpdateDriftPoints(stepMs);
    // Without a simulator this passes false, which clears the backfire state.
    SetBackfire(simulator && simulator->GetPresentation().backfire);
}

void Car::RefreshStateFlags()
{
    // Latches a flag that may be set for a single step, so the next frame still sees it after
    // later steps have cleared it.
    if (!blowOffPending && drawnState.effects.effectFlag)
        blowOffPending = 1;
}

void Car::UpdateDriftPoints(int stepMs)
{
    if (!driftPoints || !gDriftCourseLoaded || !simulator)
        return;
    int offTrack = 0;
    for (int i = 0; i < 4; ++i) {
        const int surface = simulator->GetWheel(i)->surface;
        // Surface 0 and numbers outside 1 to 31 never count as off the course; the upper limit
        // also keeps the shift within the 32-bit mask. With mask 0x6, a wheel on surface 3 counts.
        if (surface != 0 && surface > 0 && surface < 32 && !(gDriftSurfaceMask & (1u << surface)))
            ++offTrack;
    }
    driftPoints->Update(simulator.get(), stepMs);
    // Checked after the update, so the reset overrides points gained in this very step. Two wheels
    // off are tolerated, three are not, and a nonzero event code ends the drift regardless of the
    // wheels. The -1 differs from the 0 that ClearDriftPoints leaves.
    if (offTrack >= 3 || simulator->GetPresentation().eventCode != 0) {
        driftPoints->currentPoints = -1.0f;
        driftPoints->driftTime = 0;
    }
}

float Car::GetDriftPoints() const
{
    return driftPoints ? driftPoints->currentPoints : 0.0f;
}

float Car::GetBankedDriftPoints() const
{
    return driftPoints ? driftPoints->totalPoints : 0.0f;
}

void Car::ClearDriftPoints()
{
    if (!driftPoints)
        return;
    // The banked total is left as it is; only the drift in progress is dropped.
    driftPoints->currentPoints = 0.0f;
    driftPoints->driftTime = 0;
}

void Car::SetDriftValue1(float points)
{
    if (driftPoints)
        driftPoints->currentPoints = points;
}

void Car::SetDriftValue2(float points)
{
    if (driftPoints)
        driftPoints->totalPoints = points;
}

void Car::SetDriftEnabled(bool on)
{
    if (!driftPoints)
        return;
    driftPoints->enabled = on ? 1 : 0;
    // Disabling discards the drift in progress but keeps the banked total. Enabling leaves both
    // values alone.
    if (!on) {
        driftPoints->driftTime = 0;
        driftPoints->currentPoints = 0.0f;
    }
}
