/*
 * Loads a recorded race, rebuilds its course and cars, and poses the cars each frame from the two
 * records around the clock's position. Load reads, sorts and checks the replay, builds the world,
 * annotates the records and runs one Advance of 0 ms. From then on Advance moves the clock and
 * gives each user to PlaceUser, which fills that user's record in st->live; gauges, camera and
 * many getters read it there. Contact sounds and jump results wait as one-shot values for the Take
 * methods. Crop edits the records in place, so it has to annotate them again.
 */
#include "game/ReplayPlayer.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/CarVisualState.h"
#include "car/ToyChain.h"
#include "core/Clock.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/CarEffectSet.h"
#include "game/Dashboard.h"
#include "game/PitService.h"
#include "game/RaceCarViews.h"
#include "game/RaceSim.h"
#include "game/RaceWorld.h"
#include "game/ReplayPlayback.h"
#include "game/ReplayRebuild.h"
#include "render/AnimationManager.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "net/RecordKinds.h"
#include "render/RaceCamera.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

// The replay, its clock and the world it is shown in. One user index runs through it all: record f
// * users + u of replay.states is user u in frame f, live[u] is the same user now, and car u of
// the world is that user's car.
struct ReplayPlayer::State {
    ReplayData replay;
    ReplayLayouts layouts{};
    ReplayClock clock;
    ReplayRaceResults results;
    RaceWorld world;
    std::unique_ptr<Course> course;
    AnimationManager animations;
    std::uint32_t animationClock = 1;     // replay ms the course's animations have run
    // Borrowed from the caller of Load. It has to outlive the loaded replay, because Advance steps
    // it and PlaceUser casts rays in it.
    SceneEnv* env = nullptr;
    float fogFarDistance = 0.0f;          // above 0: the course's fog, as the race draws it
    std::vector<CarStateRecord> live;     // per user, this frame
    FollowCameraController follow;
    CarEffectSet effects;                 // the cars' sparks and exhaust flames
};

ReplayPlayer::ReplayPlayer() : st(std::make_unique<State>()) {}

ReplayPlayer::~ReplayPlayer()
{
    // Without this call the members would be destroyed in reverse order of declaration, which puts
    // the course before the world that was started with a pointer to it.
    Unload();
}

void ReplayPlayer::Unload()
{
    // The effects were given the world's cars and the world was given a raw pointer to the course,
    // so they are taken down in that order, the course last. Load runs this first as well, so it
    // must also work on a player that holds nothing.
    st->effects.Destroy();
    st->world.Stop();
    st->course.reset();
    st->clock.Clear();
    st->replay.users.clear();
    st->replay.states.clear();
    st->live.clear();
    st->results = ReplayRaceResults{};
    tagEntries.clear();
    tagStates.clear();
    lastSoundFrame.clear();
    dueSounds.clear();
    followed = -1;
    currentJumper = 0;
    jumpResultDue = -1;
    jumpResultShownFor = -1;
}

bool ReplayPlayer::IsLoaded() const
{
    return st->clock.IsLoaded();
}

bool ReplayPlayer::Load(const std::string& path, SceneEnv* env, float fogFarDistance)
{
    Unload();
    loadTimes = LoadTimes{};
    LapTimer timer;
    st->env = env;
    st->fogFarDistance = fogFarDistance;
    st->replay.layoutsOut = &st->layouts;
    if (path.empty() || !ReadReplay(st->replay, path.c_str()))
        return false;
    // The order of the users has to be final before the world is built: grid place, car and record
    // column are all found by the user's index.
    SortReplayUsersBySlot(st->replay);
    if (!CheckReplayForPlayback(st->replay, path.c_str())) {
        Unload();
        return false;
    }
    loadTimes.readMs = timer.Lap();
    if (!BuildWorld(env)) {
        Unload();
        return false;
    }
    loadTimes.worldMs = timer.Lap();
    const int users = int(st->replay.users.size());
    // The check has made sure of at least one user and one whole frame, so this neither divides by
    // zero nor gives 0. The division drops a last frame that is not complete.
    const int frames = int(st->replay.states.size() / std::size_t(users));
    st->live.assign(std::size_t(users), CarStateRecord{});
    // Marked absent, a user is not shown to the getters until PlaceUser has filled the live
    // record.
    for (CarStateRecord& r : st->live) {
        r.Clear();
        r.flags = kRecordAbsent;
    }
    // AnnotateFrames asks the clock for the frame count and Advance returns at once while the
    // clock is empty, so both have to come after this.
    st->clock.SetReplay(frames, st->replay.info.interval);
    AnnotateFrames();
    loadTimes.annotateMs = timer.Lap();
    tagStates.assign(std::size_t(users), NameTagState{});
    tagEntries.reserve(std::size_t(users));
    markerScales.assign(std::size_t(users), 1.0f);
    // Chosen before the first Advance, since PlaceUser gives the followed car its score, its toy's
    // motion and its sound.
    SelectUser(FirstFollowedUser(st->replay));
    // No time passes, but the cars are put at the first frame and the live records filled. If the
    // clock was in its started state, this call uses that up, so the next frame already moves.
    Advance(0, false);
    LogInfo("ReplayPlayer: playing; path=%s users=%d frames=%d", path.c_str(), users, frames);
    return true;
}

void ReplayPlayer::AnnotateFrames()
{
    ReplayRebuildInput input;
    // The toys belong to the world's cars, so the rebuild gets their step as a callback. The poses
    // it stores in the records are the ones PlaceUser blends later.
    input.stepToy = [this](int user, CarStateRecord& record) { StepRecordedToy(user, record); };
    if (CourseTrack* track = st->world.GetTrack()) {
        input.forward = &track->GetTrackpoints(false);
        input.reverse = &track->GetTrackpoints(true);
    }
    RebuildReplayRace(st->replay.info, st->replay.users, st->replay.states, st->clock.GetFramesPerUser(), input,
                      st->results);
    if (st->results.refusedStates > 0)
        LogWarning("ReplayPlayer: car states that are no numbers left out of the laps and ranks; states=%d",
                   st->results.refusedStates);
    // Playback starts over: every frame's contacts may be heard, the first jump's end shown.
    lastSoundFrame.assign(st->replay.users.size(), -1);
    dueSounds.assign(st->replay.users.size(), 0u);
    currentJumper = 0;
    jumpResultDue = -1;
    jumpResultShownFor = -1;
}

void ReplayPlayer::StepRecordedToy(int user, CarStateRecord& record)
{
    // Uses the world's own car and leaves its entity at the record's pose; PlaceUser puts the car
    // back at the play position. A user without a car, entity or toy keeps the record as it is.
    Car* car = st->world.GetCar(user);
    ToyChain* toy = car ? car->GetToy() : nullptr;
    Entity* entity = car ? car->GetEntity() : nullptr;
    if (!toy || !entity)
        return;
    // The toy swings with the car as it drove: one recorded interval at the recorded pose.
    entity->SetPosition(record.position);
    entity->SetOrientation(record.orientation);
    entity->SetVelocity(record.velocity);
    // Milliseconds to seconds: an interval of 100 is a step of 0.1. The lower bound of 1 keeps an
    // interval of 0 from giving a step without time.
    toy->Step(float(std::max(st->replay.info.interval, 1)) * 0.001f);
    record.toyPosition = toy->GetToyPosition();
    record.toyOrientation = toy->GetToyOrientation();
}

namespace {

// A recorded user's car with its recorded parts and decals (the car's default set when the
// record holds none), numbered by its grid place; null (logged) when it cannot be loaded.
std::unique_ptr<Car> CreateReplayCar(const ReplayUser& user, int gridPlace)
{
    auto data = std::make_unique<CarPhysicsData>();
    bool anyPart = false;
    // One part or decal that is not 0 is enough to use the recorded set; the default set is loaded
    // only when each of them is 0.
    for (std::int32_t part : user.parts)
        anyPart = anyPart || part != 0;
    for (const DecalEntry& decal : user.decals)
        anyPart = anyPart || decal.partId != 0;
    if (anyPart)
        data->Load(user.carId, user.parts, user.decals);
    else
        data->LoadDefault(user.carId);
    auto car = std::make_unique<Car>();
    car->SetRaceNumber(Car::RaceNumberOfGridPlace(gridPlace));
    // The picture where a GL device runs; the numbers alone elsewhere.
    if (!car->Load(data->installed, true) && !car->CreateForSimulation(data->installed)) {
        LogError("invalid replay file: the car could not be loaded; slot=%d carId=%d", user.slot, user.carId);
        return nullptr;
    }
    return car;
}

}  // namespace

// Makes the course, then one racer per user, then starts the world and attaches what needs its
// cars. A failure on the way leaves things half built, and Load clears them with Unload.
bool ReplayPlayer::BuildWorld(SceneEnv* env)
{
    const ReplayData& replay = st->replay;
    const char* courseName = IdCatalog::NameOf("course", replay.info.courseId);
    // The race's time of day picks the course's sky, fog, light and lightmaps, as it did there.
    const bool night = replay.info.timeOfDay == kRoomValueNight;
    // Set before the course is created, so that the device is already switched when the course
    // loads.
    if (gRenderDevice)
        gRenderDevice->SetNight(night);
    st->course.reset(courseName ? CreateCourse(courseName, night) : nullptr);
    if (!st->course) {
        LogError("invalid replay file: the course could not be made; courseId=%d", replay.info.courseId);
        return false;
    }
    RaceCourse raceCourse;
    raceCourse.course = st->course.get();
    raceCourse.reverse = replay.info.reverseRoute;
    raceCourse.fogFarDistance = st->fogFarDistance;   // as the race draws it
    raceCourse.env = env;
    raceCourse.animations = &st->animations;
    const std::size_t users = replay.users.size();
    std::vector<RacerSetup> racers;
    for (std::size_t u = 0; u < users; ++u) {
        const ReplayUser& user = replay.users[u];
        std::unique_ptr<Car> car = CreateReplayCar(user, int(u));
        if (!car)
            return false;
        // The first frame in which the user is there places the car.
        GridSlot slot;
        // Starting at u and stepping by the number of users stays with one user: with 4 users,
        // user 1 is read at 1, 5, 9 and so on. A user who is absent throughout keeps the default
        // slot.
        for (std::size_t i = u; i < replay.states.size(); i += users) {
            if (!(replay.states[i].flags & kRecordAbsent)) {
                slot.position = replay.states[i].position;
                slot.orientation = replay.states[i].orientation;
                break;
            }
        }
        raceCourse.grid.push_back(slot);
        RacerSetup racer;
        racer.slot = user.slot;
        // With fewer than two teams a racer gets -1, where ReplayUserTeam would answer 0 and put
        // them all in one team.
        racer.team = replay.info.teamCount > 1 ? ReplayUserTeam(replay.info, int(u)) : -1;
        racer.control = kRacerReplay;
        racer.startSlot = int(u);
        // Copied out before the car is moved into the racer two lines on, after which this pointer
        // is null.
        if (car->GetParams())
            racer.params = *car->GetParams();
        racer.car = std::move(car);
        racer.makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddCarBodyBox(entity, params); };
        racers.push_back(std::move(racer));
    }
    if (!st->world.Start(raceCourse, std::move(racers)))
        return false;
    // Cars pass through each other in the replay exactly when they did in the race.
    st->world.SetCollisionGroups(replay.info.roomFlagA, true);
    st->effects.Create(env);
    // The cars were moved into the world with the racers, so from here on they are reached through
    // it.
    for (int i = 0; i < st->world.GetCarCount(); ++i) {
        if (Car* car = st->world.GetCar(i)) {
            if (CourseTrack* track = st->world.GetTrack())
                if (Node* node = track->GetCourseNode())
                    car->AttachSkidMarks(node);
            car->SetUnderShadowEnabled(true);
            st->effects.AddCar(car);
        }
    }
    return true;
}

// --- Frames ------------------------------------------------------------------------------------

void ReplayPlayer::Advance(int frameMs, bool dragging)
{
    if (!st->clock.IsLoaded())
        return;
    // The clock goes first: its step tells everything below how much time passed, which way, and
    // whether it was too far to play through.
    const ReplayClockStep step = st->clock.Advance(frameMs, dragging);
    // The animations only run forwards. Standing still or going back leaves them where they are,
    // and they go on from there.
    if (step.advancedMs > 0) {
        st->animationClock += std::uint32_t(step.advancedMs);
        st->animations.Update(st->animationClock);
    }
    // Back in time: the jumps ahead end again, their results show again.
    if (step.positionChange < 0.0f)
        jumpResultShownFor = -1;
    const ReplayFramePair pair = st->clock.Frames();
    for (int u = 0; u < int(st->replay.users.size()); ++u)
        PlaceUser(u, pair.first, pair.next, pair.fraction, step.advancedMs, step.jumped, step.atEnd);
    // Moving objects of the course cannot be played backwards. After a step back they would still
    // show what happened later, so they are reset instead.
    if (step.positionChange < 0.0f)
        if (CourseTrack* track = st->world.GetTrack())
            track->ResetDynamicObjects();
    // A jump in time leaves no sparks or flames of another moment behind.
    if (step.jumped)
        st->effects.ClearParticles();
    st->effects.Update(step.advancedMs);
    if (SceneEnv* env = st->env) {
        // One frame of 1000 ms at 16x is 16000 ms of replay. The scene gets at most 500 of them
        // and the rest is dropped, so fast playback does not pile up physics steps.
        env->AdvanceTime(std::min(step.advancedMs, kMaxReplayCatchUpMs));
        // One frame may need several steps or none. Interpolation comes after the last of them, so
        // that it works from the newest state.
        while (env->NeedsStep())
            env->StepPhysics();
        env->InterpolateEntities();
    }
}

// Places one user for this frame: picks the two records, deals with finished jumps and absence,
// fills the live record, and passes it on to the entity, the proxy, the visuals and the sound.
// Each early return leaves what follows it as the previous frame set it.
void ReplayPlayer::PlaceUser(int u, int first, int next, float fraction, int advancedMs, bool jumped, bool atEnd)
{
    const std::size_t users = st->replay.users.size();
    // With 4 users, frame 10 of user 2 is record 10 * 4 + 2 = 42.
    const CarStateRecord& a = st->replay.states[std::size_t(first) * users + std::size_t(u)];
    const CarStateRecord& b = st->replay.states[std::size_t(next) * users + std::size_t(u)];
    const std::size_t index = std::size_t(first) * users + std::size_t(u);
    const bool jump = IsJumpReplay();
    if (jump) {
        // The jumper whose attempt this record belongs to: the first whose attempt ends later.
        currentJumper = int(users) - 1;
        // With bounds of 300 and 700, record 450 is not below the first but below the second, so
        // it belongs to jumper 1. A record past the last bound falls to the last user, set above.
        for (std::size_t k = 0; k < users && k < st->results.jumpStarts.size(); ++k) {
            if (index < st->results.jumpStarts[k]) {
                currentJumper = int(k);
                break;
            }
        }
    }
    Car* car = st->world.GetCar(u);
    if (!car)
        return;
    // Tested before the live record is touched, which is why the landing pose stays in it.
    if (jump && (a.flags & kRecordFinish)) {
        // The jump's result record: the jumper's result shows once; the car stays where it landed.
        if (jumpResultShownFor != currentJumper) {
            // The result is due once per jumper. The frames that follow find jumpResultShownFor
            // already set, until another jumper finishes or Advance sees the clock go back.
            jumpResultDue = currentJumper;
            jumpResultShownFor = currentJumper;
        }
        return;
    }
    Entity* entity = car->GetEntity();
    Node* node = entity ? entity->GetSceneNode() : nullptr;
    CarStateRecord& state = st->live[std::size_t(u)];
    // Both records have to be there, since a blend with an absent one would pull the car to a pose
    // that means nothing. A car last recorded in frame 20 is therefore hidden as soon as the pair
    // is 20 and 21.
    if ((a.flags & kRecordAbsent) || (b.flags & kRecordAbsent)) {
        // Not in these frames: not drawn. Only the followed car's going moves the viewer on.
        state.Clear();
        state.flags = kRecordAbsent;
        if (node)
            node->SetVisible(false);
        if (u == followed) {
            // Tries the others in order and wraps round: from user 4 of 6 it asks 5, 0, 1, 2, 3.
            // If nobody is there, the followed user stays.
            for (int k = 1; k < int(users); ++k) {
                const int other = (u + k) % int(users);
                if (!(st->replay.states[std::size_t(first) * users + std::size_t(other)].flags & kRecordAbsent)) {
                    SelectUser(other);
                    break;
                }
            }
        }
        return;
    }
    if (node)
        node->SetVisible(true);
    // A reset moves the car at one stroke. Blending would slide it across the course, so the later
    // record is taken whole, and the skid marks are broken so that no streak joins the two places.
    if (b.flags & kEventReset) {
        state = b;
        car->BreakSkidMarks();
        if (u == followed)
            SnapCamera();
    } else if (first == next || raw) {
        // With raw set the car steps from record to record without blending. On the last frame
        // both records are the same one.
        state = a;
    } else {
        CarStateRecord::Interpolate(state, a, b, fraction);
    }
    // The toy's pose is the annotation's, between the two records.
    const float toyFraction = (b.flags & kEventReset) ? 1.0f : (first == next || raw) ? 0.0f : fraction;
    // Set after the branches above, so it replaces the toy pose they left. A reset uses fraction
    // 1, which takes the later pose whole like the rest of the car.
    state.toyPosition = a.toyPosition + (b.toyPosition - a.toyPosition) * toyFraction;
    state.toyOrientation = Quaternion::Slerp(a.toyOrientation, b.toyOrientation, toyFraction);
    // Each recorded frame's knocks are heard once, when the play position reaches it.
    if (std::size_t(u) < lastSoundFrame.size() && lastSoundFrame[std::size_t(u)] != int(index)) {
        // The index is that of the earlier record, so a frame held over many updates in slow
        // motion gives its sounds once. Frames that fast playback steps over give none.
        lastSoundFrame[std::size_t(u)] = int(index);
        dueSounds[std::size_t(u)] =
            state.flags & (kEventStrongCarContact | kEventWeakCarContact | kEventTerrainContact);
    }
    if (entity) {
        entity->SetPosition(state.position);
        entity->SetOrientation(state.orientation);
        entity->SetVelocity(state.velocity);
    }
    // The followed car carries its recorded drift score; the drift display reads it from the car.
    if (u == followed) {
        car->SetDriftValue1(state.driftPoints);
        car->SetDriftValue2(state.bankedDriftPoints);
    }
    // The copy in the effects scene sweeps the cones aside as the car did in the race; after a
    // jump in time it is put there, knocking nothing on the way.
    st->world.MoveProxy(u, state.position, state.orientation, jumped);
    CarVisualState visual;
    visual.Reset();
    state.ToVisualState(visual);
    // Where the wheels touch: a ray down from the top of each wheel.
    if (const CarPhysicsParams* params = car->GetParams(); params && entity && st->env) {
        const Matrix4& w = entity->GetWorldMatrix();
        // The car's own downward axis, not the world's, so the rays stay in line with the wheels
        // when the body leans.
        const Vector3 down = w.TransformVector(Vector3(0.0f, 0.0f, -1.0f)).Normalized();
        for (int k = 0; k < 4; ++k) {
            // The mount is raised by the recorded compression in the car's own space before it is
            // turned into a world position.
            const Vector3 centre =
                w.TransformPoint(params->suspensionMount[k] + Vector3(0.0f, 0.0f, state.wheels[k].compression));
            const float radius = params->tire[k].radius;
            // Starting a radius above the centre lets the ray find ground that the tyre already
            // sinks into.
            const Vector3 start = centre - down * radius;
            RaycastHit hit{};
            if (st->env->Raycast(start, down, 1.0f, &hit)) {
                visual.contactPoint[k] = start + down * hit.distance;
                visual.contactNormal[k] = hit.normal;
            } else {
                // With no ground found, the lowest point of the wheel and an upward normal stand
                // in, so each wheel has both values filled.
                visual.contactPoint[k] = centre + down * radius;
                visual.contactNormal[k] = Vector3(0.0f, 0.0f, 1.0f);
            }
        }
    }
    car->SetBoosting((state.flags & (kRecordBoost | kRecordEffect2)) != 0);
    car->SetBackfire((state.flags & kRecordBackfire) != 0);
    if (state.flags & (kContactStartEvent | kContactTouchingEvent))
        car->StartContactEffect(visual.lastContactPoint, visual.lastContactNormal, visual.velocity);
    car->SetVisualState(visual);
    // While stopped or after a step back this is 0 ms: the car takes its new visual state, but no
    // time passes for it.
    car->Update(advancedMs);
    // A recorded blow-off is heard with the next update, as the race's step latched it.
    car->RefreshStateFlags();
    // Toys of the other cars are not moved here; when one of those cars is followed, its toy takes
    // up the recorded poses from then on.
    if (u == followed)
        if (ToyChain* toy = car->GetToy())
            toy->FollowPoses(float(advancedMs) * 0.001f, state.toyPosition, state.toyOrientation, 20);
    // Marks laid before a jump in time belong to another stretch of the replay and would lead to a
    // place the car did not come from.
    if (jumped)
        car->ClearSkidMarks();
    const bool ghost = (state.flags & kRecordRaceMark) != 0;
    // Compared with the car's present look, so the mode is switched only when the recorded mark
    // changes, not each frame.
    if (ghost != (car->GetLook() == kLookGhost))
        car->SetGhostMode(ghost, 0);
    // Only the followed car is heard, and nothing at an end or while stopped.
    car->SetSoundEnabled(u == followed && !atEnd && st->clock.GetState() != kReplayStopped &&
                         st->clock.GetSpeed() != 0.0f);
}

void ReplayPlayer::UpdateCamera(Camera* camera, int frameMs, int mode)
{
    if (!camera || followed < 0)
        return;
    Car* car = st->world.GetCar(followed);
    Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return;
    const Vector3 position = entity->GetPosition();
    // Local +Y is the car's forward axis, as in GetUserPose.
    const Vector3 heading = entity->GetOrientation().RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    // This view is worked out from the pose alone, 18 back along the heading and 22 up, so it
    // needs neither elapsed time nor a reset.
    if (mode == 2) {
        // Helicopter: high behind the car, looking down on it.
        const Vector3 eye = position - heading * 18.0f + Vector3(0.0f, 0.0f, 22.0f);
        camera->SetPosition(eye);
        camera->SetDirection((position - eye).Normalized());
        camera->SetUp(Vector3(0.0f, 0.0f, 1.0f));
        return;
    }
    // The follow camera eases from where it was. After a change of mode, or when it has not been
    // placed yet, it is put behind the car at once instead of travelling there.
    if (!cameraPlaced || cameraModePlaced != mode) {
        st->follow.Reset(mode == 1 ? 12.0f : 7.0f, mode == 1 ? 3.5f : 2.0f, 6.0f, 1.0f, position, heading);
        cameraPlaced = true;
        cameraModePlaced = mode;
    }
    // The camera runs on real frame time, not on replay time, so it follows at the same pace in
    // slow motion. Stopped, it gets 0 ms and does not drift on the recorded velocity of a standing
    // car.
    const int cameraMs = st->clock.GetState() == kReplayStopped ? 0 : std::max(frameMs, 0);
    st->follow.Update(camera, cameraMs, position, heading, st->live[std::size_t(followed)].velocity, 0.0f, false);
}

// --- Name tags ---------------------------------------------------------------------------------

void ReplayPlayer::PlaceNameTags(Camera& camera, std::uint32_t now, const std::vector<float>& aspects)
{
    // The entries are built anew on each call, while tagStates lasts from call to call and is
    // indexed by user.
    tagEntries.clear();
    const Matrix4& view = camera.GetViewMatrix();
    for (int u = 0; u < GetUserCount(); ++u) {
        Car* car = st->world.GetCar(u);
        Entity* entity = car ? car->GetEntity() : nullptr;
        if (!entity || !IsUserShown(u)) {
            // A car that is away has left the view: back, its tag shows afresh.
            if (std::size_t(u) < tagStates.size())
                tagStates[std::size_t(u)] = NameTagState{};
            continue;
        }
        // The tag point: the top of the body (the car data names no point of its own).
        const float top = car->GetParams() ? car->GetParams()->bodySize.z : 1.4f;
        const Vector3 point = entity->GetWorldMatrix().TransformPoint(Vector3(0.0f, 0.0f, top));
        NameTagEntry entry;
        entry.user = u;
        // The anchor sits 1 above the roof point and is in view space, where the camera is the
        // origin, so its length is the distance to the camera.
        entry.anchor = view.TransformPoint(point + Vector3(0.0f, 0.0f, 1.0f));
        entry.distance = entry.anchor.Length();
        // Only a sphere reported as inside counts, so a tag goes once its car comes close to the
        // edge of the view.
        entry.visible = camera.GetFrustum().TestSphere(Sphere{view.TransformPoint(point), 2.0f}) == kFrustumInside;
        tagEntries.push_back(entry);
    }
    // Sorting breaks the link between an entry's place and its user, which is why each entry
    // carries the user's index.
    SortNameTagEntries(tagEntries);
    RunNameTagPass(tagEntries, tagStates, std::clamp(st->replay.info.carCount, 0, GetUserCount()), camera.GetProjection(),
                   now, aspects, markerScales);
}

EffectSystem* ReplayPlayer::GetEffectSystem() const
{
    return st->effects.GetSystem();
}

Car* ReplayPlayer::GetCar(int user) const
{
    return st->world.GetCar(user);
}

bool ReplayPlayer::HasToy(int user) const
{
    const Car* car = st->world.GetCar(user);
    return car && car->GetToy();
}

CourseTrack* ReplayPlayer::GetTrack() const
{
    return st->world.GetTrack();
}

const Course* ReplayPlayer::GetCourse() const
{
    return st->course.get();
}

bool ReplayPlayer::IsNight() const
{
    return st->course && st->course->IsNight();
}

bool ReplayPlayer::GetUserGauges(int user, RaceSimGauges& out) const
{
    Car* car = st->world.GetCar(user);
    if (!IsUserShown(user) || !ReadCarGauges(car, out))
        return false;
    // The followed car holds its recorded score (PlaceUser); the others' is in their records.
    if (user != followed || !car->GetDriftCounter()) {
        const CarStateRecord& live = st->live[std::size_t(user)];
        out.driftTotal = live.bankedDriftPoints;
        out.driftCurrent = live.driftPoints;
    }
    if (std::size_t(user) < st->replay.users.size()) {
        const ReplayUser& recorded = st->replay.users[std::size_t(user)];
        out.dashboard = CarDashboardName(recorded.carId, recorded.parts);
    }
    return true;
}

bool ReplayPlayer::GetUserPose(int user, Vector3& position, Vector3& forward) const
{
    if (!IsUserShown(user))
        return false;
    // Read from the live record, so it is the pose that the last Advance worked out.
    const CarStateRecord& live = st->live[std::size_t(user)];
    position = live.position;
    forward = live.orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    return true;
}

// --- The clock ---------------------------------------------------------------------------------

void ReplayPlayer::SetSpeedStep(int step) { st->clock.SetSpeedStep(step); }
int ReplayPlayer::GetSpeedStep() const { return st->clock.GetSpeedStep(); }
float ReplayPlayer::GetSpeed() const { return st->clock.GetSpeed(); }
std::u16string ReplayPlayer::GetSpeedLabel() const { return ReplaySpeedLabel(st->clock.GetSpeedStep()); }
bool ReplayPlayer::SetTimeFactor(float factor) { return st->clock.SetTimeFactor(factor); }
void ReplayPlayer::FastForward() { st->clock.FastForward(); }
void ReplayPlayer::Rewind() { st->clock.Rewind(); }
float ReplayPlayer::GetPosition() const { return st->clock.GetPosition(); }
float ReplayPlayer::GetTimeMs() const { return st->clock.GetTimeMs(); }
std::int32_t ReplayPlayer::GetDuration() const { return st->clock.GetDuration(); }
int ReplayPlayer::GetFramesPerUser() const { return st->clock.GetFramesPerUser(); }
bool ReplayPlayer::IsAtEnd() const { return st->clock.IsAtEnd(); }
bool ReplayPlayer::IsPaused() const { return st->clock.GetState() == kReplayStopped; }
void ReplayPlayer::SetPaused(bool paused) { st->clock.SetPaused(paused); }
void ReplayPlayer::TogglePause() { st->clock.TogglePause(); }
void ReplayPlayer::SetLoop(bool on) { st->clock.SetLoop(on); }
bool ReplayPlayer::GetLoop() const { return st->clock.GetLoop(); }

bool ReplayPlayer::SetPlayPosition(float position)
{
    // A seek can carry the car far away, so the camera is placed anew. The cars themselves move
    // with the next Advance.
    SnapCamera();
    return st->clock.SetPlayPosition(position);
}

bool ReplayPlayer::SeekSeconds(float seconds)
{
    SnapCamera();
    return st->clock.SeekSeconds(seconds);
}

void ReplayPlayer::Stop()
{
    // The first press only halts and the view stays. The camera is placed anew only when the
    // second press has gone back to the start.
    if (st->clock.Stop())
        SnapCamera();
}

// --- Recorded events -----------------------------------------------------------------------------

std::uint32_t ReplayPlayer::TakeContactSounds(int user, Vector3& position)
{
    // Reading clears the value, so a second call before the next recorded frame gives 0. For a
    // user who is not shown nothing is taken and position is left as it was.
    if (user < 0 || std::size_t(user) >= dueSounds.size() || !IsUserShown(user))
        return 0;
    const std::uint32_t due = dueSounds[std::size_t(user)];
    dueSounds[std::size_t(user)] = 0;
    position = st->live[std::size_t(user)].position;
    return due;
}

int ReplayPlayer::TakeJumpResult()
{
    // Handed out once; -1 means that no result is due.
    const int due = jumpResultDue;
    jumpResultDue = -1;
    return due;
}

float ReplayPlayer::GetJumpDistance(int user) const
{
    return user >= 0 && user < int(st->results.users.size()) ? st->results.users[std::size_t(user)].jumpDistance : 0.0f;
}

bool ReplayPlayer::GetJumpCollision(int user) const
{
    return user >= 0 && user < int(st->results.users.size()) && st->results.users[std::size_t(user)].jumpCollision;
}

bool ReplayPlayer::GetJumpExpired(int user) const
{
    return user >= 0 && user < int(st->results.users.size()) && st->results.users[std::size_t(user)].jumpExpired;
}

// --- Users -------------------------------------------------------------------------------------

int ReplayPlayer::GetUserCount() const
{
    return int(st->replay.users.size());
}

void ReplayPlayer::SelectUser(int user)
{
    const int count = GetUserCount();
    if (count == 0)
        return;
    // The remainder keeps the sign: with 6 users, -1 stays -1 and becomes 5, while 6 becomes 0. A
    // caller can step one past either end.
    user %= count;
    if (user < 0)
        user += count;
    followed = user;
    // The newly followed car's score shows at once, not from the next frame on.
    if (Car* car = st->world.GetCar(user); car && std::size_t(user) < st->live.size()) {
        car->SetDriftValue1(st->live[std::size_t(user)].driftPoints);
        car->SetDriftValue2(st->live[std::size_t(user)].bankedDriftPoints);
    }
    SnapCamera();
}

bool ReplayPlayer::SelectUserByRank(int rank)
{
    // Goes by the rank at the play position, not the final one. If no shown user holds it, the
    // followed user stays and the answer is false.
    for (int u = 0; u < int(st->live.size()); ++u) {
        const CarStateRecord& l = st->live[std::size_t(u)];
        if (l.rank == rank && !(l.flags & kRecordAbsent)) {
            SelectUser(u);
            return true;
        }
    }
    return false;
}

std::u16string ReplayPlayer::GetUserName(int user) const
{
    return user >= 0 && user < GetUserCount() ? std::u16string(st->replay.users[std::size_t(user)].name) : u"";
}

int ReplayPlayer::GetUserCarId(int user) const
{
    return user >= 0 && user < GetUserCount() ? st->replay.users[std::size_t(user)].carId : 0;
}

int ReplayPlayer::GetUserSlot(int user) const
{
    return user >= 0 && user < GetUserCount() ? st->replay.users[std::size_t(user)].slot : -1;
}

bool ReplayPlayer::IsOwnUser(int user) const
{
    return user >= 0 && user < GetUserCount() && st->replay.users[std::size_t(user)].slot == st->replay.info.recorderSlot;
}

bool ReplayPlayer::IsUserShown(int user) const
{
    return user >= 0 && user < int(st->live.size()) && !(st->live[std::size_t(user)].flags & kRecordAbsent);
}

int ReplayPlayer::GetLap(int user) const
{
    // The lap is read from eventCode and, below, the lap time from raceValue. A user who is not
    // shown gives 0 for these, as for rank and best lap.
    return IsUserShown(user) ? st->live[std::size_t(user)].eventCode : 0;
}

int ReplayPlayer::GetRank(int user) const
{
    return IsUserShown(user) ? st->live[std::size_t(user)].rank : 0;
}

int ReplayPlayer::GetLapTime(int user) const
{
    return IsUserShown(user) ? st->live[std::size_t(user)].raceValue : 0;
}

int ReplayPlayer::GetLapBest(int user) const
{
    return IsUserShown(user) ? st->live[std::size_t(user)].bestLap : 0;
}

const void* ReplayPlayer::GetLiveRecord(int user) const
{
    // Points into st->live, so what it shows changes with each Advance, and it must not be kept
    // across a Load or Unload.
    return user >= 0 && user < int(st->live.size()) ? &st->live[std::size_t(user)] : nullptr;
}

const void* ReplayPlayer::GetFirstRecord(int user) const
{
    if (user < 0 || user >= GetUserCount() || st->replay.states.size() < std::size_t(GetUserCount()))
        return nullptr;
    // The user's record in frame 0. Adding GetRecordStride bytes leads to the same user in the
    // next frame, up to the frame count; Crop moves the records, so the pointer has to be fetched
    // again after it.
    return &st->replay.states[std::size_t(user)];
}

int ReplayPlayer::GetRecordStride() const
{
    // Counted in bytes, not records: one whole frame lies between two records of the same user.
    return GetUserCount() * int(sizeof(CarStateRecord));
}

float ReplayPlayer::GetSpeedKmh(int user) const
{
    // Metres per second to kilometres per hour: 10 becomes 36.
    return IsUserShown(user) ? st->live[std::size_t(user)].velocity.Length() * 3.6f : 0.0f;
}

int ReplayPlayer::GetFinalRank(int user) const
{
    // Comes from the results rebuilt over the whole recording, so unlike GetRank it does not
    // change with the play position.
    return user >= 0 && user < int(st->results.users.size()) ? st->results.users[std::size_t(user)].rank : 0;
}

int ReplayPlayer::GetBestLap(int user) const
{
    return user >= 0 && user < int(st->results.users.size()) ? st->results.users[std::size_t(user)].bestLap : 0;
}

int ReplayPlayer::GetFinishTime(int user) const
{
    return user >= 0 && user < int(st->results.users.size()) ? st->results.users[std::size_t(user)].finishTime : 0;
}

int ReplayPlayer::GetTopLapTime(int place) const
{
    // The list is kept per recorded frame, so the answer is the standing at the play position.
    // Without a replay the frame is 0 and the empty list is caught by the size test.
    const std::size_t frame = std::size_t(st->clock.Frames().first);
    if (place < 0 || place > 2 || frame >= st->results.bestLaps.size())
        return 0;
    return st->results.bestLaps[frame].times[place];
}

int ReplayPlayer::GetTopLapUser(int place) const
{
    const std::size_t frame = std::size_t(st->clock.Frames().first);
    if (place < 0 || place > 2 || frame >= st->results.bestLaps.size())
        return -1;
    return st->results.bestLaps[frame].users[place];
}

// --- The replay --------------------------------------------------------------------------------

int ReplayPlayer::GetVersion() const { return st->replay.version; }
int ReplayPlayer::GetTotalLaps() const { return st->replay.info.lapCount; }
int ReplayPlayer::GetRacingUsers() const { return st->replay.info.carCount; }
int ReplayPlayer::GetTeamCount() const { return st->replay.info.teamCount; }
// The race start is kept in field67Value; Crop moves it when frames are cut off the front.
std::int32_t ReplayPlayer::GetRaceStart() const { return st->replay.info.field67Value; }
bool ReplayPlayer::IsJumpReplay() const { return st->replay.info.singleCar; }
const char* ReplayPlayer::GetGradeName() const { return ClampMethodName(st->replay.info.clampMethod); }
const char* ReplayPlayer::GetShapeName() const { return CollisionShapeName(st->replay.info.collisionShape); }

bool ReplayPlayer::Save(const std::string& path) const
{
    if (!IsLoaded()) {
        LogError("No replay in memory to save");
        return false;
    }
    // Writes the states as they are in memory, so a crop made earlier is part of the copy.
    return WriteReplayCopy(path.c_str(), st->replay.info, st->replay.users, st->replay.states,
                           st->clock.GetFramesPerUser());
}

bool ReplayPlayer::Crop(float from, float to)
{
    if (!IsLoaded())
        return false;
    // Frame count and race start are worked on as copies and stored only after the crop succeeds,
    // so a refused window leaves the replay as it was.
    int frames = st->clock.GetFramesPerUser();
    std::int32_t raceStart = st->replay.info.field67Value;
    if (!CropReplayFrames(st->replay.states, GetUserCount(), frames, from, to, raceStart, st->replay.info.interval))
        return false;
    st->replay.info.field67Value = raceStart;
    // The clock needs the new count before AnnotateFrames reads it. This also puts the position
    // back to 0, as the old one referred to the longer recording.
    st->clock.SetReplay(frames, st->replay.info.interval);
    // Laps, ranks and the best-lap list go by frame number, and the cut has shifted those numbers.
    AnnotateFrames();
    SnapCamera();
    // The live records still hold a moment of the old recording; this fills them from the new
    // first frame.
    Advance(0, false);
    return true;
}
