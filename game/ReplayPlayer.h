#pragma once
// ReplayPlayer: one replay played back in a scene's world, behind an interface of plain types (the
// replay scene also listens to the game session, whose protocol records name some things as the
// car data does). It reads and checks the file (game/ReplayPlayback.h), builds the recorded course
// and one kinematic car per user through RaceWorld, rebuilds the race's laps and ranks
// (game/ReplayRebuild.h), and each frame moves the viewer's clock, puts every car at its
// interpolated record (absent cars hidden, skid marks and particles cleared after a jump in time),
// steps the world by the replay time that passed (at most 500 ms) and moves a chase camera.
//
//   ReplayPlayer player;
//   if (!player.Load("save/alice/LastReplay.qvr", env)) ...   // one log line says why
//   ... each frame: player.Advance(frameMs, scrubbing); player.UpdateCamera(camera, frameMs);
//
// Main thread only.

#include "game/NameTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Car;
class Course;
class CourseTrack;
class EffectSystem;
class SceneEnv;
struct CarStateRecord;
struct RaceSimGauges;

constexpr int kReplayCameraModes = 3;   // chase, long chase, helicopter


class ReplayPlayer {
public:
    ReplayPlayer();
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Reads, checks and builds; false (logged, nothing loaded) when the replay cannot be played.
    // env is the scene's world (not owned); the followed user is the recorder's own, else user 0.
    // Above 0, fogFarDistance draws the course's fog as the race does, over that far distance.
    bool Load(const std::string& path, SceneEnv* env, float fogFarDistance = 0.0f);
    // Where the last Load spent its time (ms): reading and checking the file, building the course
    // and cars, rebuilding the laps and ranks.
    struct LoadTimes {
        std::uint32_t readMs = 0;
        std::uint32_t worldMs = 0;
        std::uint32_t annotateMs = 0;
    };
    const LoadTimes& GetLoadTimes() const { return loadTimes; }
    // Forgets the replay, its cars and course.
    void Unload();
    bool IsLoaded() const;

    // --- The clock ---
    void SetSpeedStep(int step);
    int GetSpeedStep() const;
    float GetSpeed() const;
    std::u16string GetSpeedLabel() const;
    // False for a number that is not finite.
    bool SetTimeFactor(float factor);
    void FastForward();
    void Rewind();
    bool SetPlayPosition(float position);
    bool SeekSeconds(float seconds);
    float GetPosition() const;
    float GetTimeMs() const;
    std::int32_t GetDuration() const;
    int GetFramesPerUser() const;
    bool IsAtEnd() const;
    bool IsPaused() const;
    void SetPaused(bool paused);
    void TogglePause();
    // Playing: to 1x and stopped; stopped: back to the start.
    void Stop();
    void SetLoop(bool on);
    bool GetLoop() const;
    // Record to record without interpolation.
    void SetRaw(bool on) { raw = on; }
    bool IsRaw() const { return raw; }

    // One frame of the viewer's clock (frameMs clamped to 0..1000; nothing moves while dragging).
    void Advance(int frameMs, bool dragging);
    // The chase camera on the followed car: mode 0 close, 1 far, 2 helicopter.
    void UpdateCamera(Camera* camera, int frameMs, int mode);
    // The camera jumps to its place on the next update (a seek, a rewind, another car followed,
    // a recorded reset), instead of gliding there from where the view was.
    void SnapCamera()
    {
        cameraPlaced = false;
        snapDue = true;
    }
    // Whether a snap was asked for since the last call: a camera of the scene's own (the racing
    // camera) snaps as the chase camera here does.
    bool TakeCameraSnap()
    {
        const bool due = snapDue;
        snapDue = false;
        return due;
    }
    // The user's car (for the scene's racing camera) and the course's track; null without.
    Car* GetCar(int user) const;
    // The particles of the cars' recorded contacts and exhaust flames; null before a load.
    EffectSystem* GetEffectSystem() const;
    CourseTrack* GetTrack() const;
    // Whether the user's car carries a toy (hung in the cockpit views).
    bool HasToy(int user) const;
    // The recorded course (null before loading).
    const Course* GetCourse() const;
    // The race ran at night: the course is loaded with its night sky, fog, light and lightmaps.
    bool IsNight() const;
    // Where the user's car is this frame and which way it points; false while it is absent.
    bool GetUserPose(int user, Vector3& position, Vector3& forward) const;
    // The dials' readings of the user's car as drawn this frame, with its drift score and the
    // dashboard its parts name; false (out untouched) while the car is absent.
    bool GetUserGauges(int user, RaceSimGauges& out) const;

    // --- Recorded events ---
    // The contacts (strong car-to-car, weak car-to-car, car-to-terrain: the race's event bits) the
    // user's recorded frame holds, once per recorded frame reached (again after a seek back);
    // 0 when none are due. The position is where the car is.
    std::uint32_t TakeContactSounds(int user, Vector3& position);
    // A jump contest: the user whose jump ended in the frame just reached (the jump-end record),
    // once per jump; -1 for none.
    int TakeJumpResult();
    // The jumper whose attempt the play position is in (0 outside jump contests).
    int GetCurrentJumper() const { return currentJumper; }
    float GetJumpDistance(int user) const;
    bool GetJumpCollision(int user) const;
    bool GetJumpExpired(int user) const;

    // --- Users ---
    int GetUserCount() const;
    // k modulo the user count (negative from the end); the camera snaps to the new car.
    void SelectUser(int user);
    // The first user whose rank is rank now; false when none.
    bool SelectUserByRank(int rank);
    int GetFollowedUser() const { return followed; }
    std::u16string GetUserName(int user) const;
    int GetUserCarId(int user) const;
    // The room slot the user raced in (-1 outside the users).
    int GetUserSlot(int user) const;
    // Whether the user's slot is the recorder's own (listed as "* ").
    bool IsOwnUser(int user) const;
    bool IsUserShown(int user) const;
    // Now: lap, rank (0 first), lap time, best lap (ms), speed (km/h).
    int GetLap(int user) const;
    int GetRank(int user) const;
    int GetLapTime(int user) const;
    int GetLapBest(int user) const;
    float GetSpeedKmh(int user) const;
    // The user's state this frame as the replay records it (a CarStateRecord's bytes, read
    // with game/TelemetryKeys.h); null outside the users.
    const void* GetLiveRecord(int user) const;
    // The user's record of frame 0 in the frame table and the bytes from one frame's record of a
    // user to the next frame's (a graph samples a value of every frame so); null without one.
    const void* GetFirstRecord(int user) const;
    int GetRecordStride() const;
    // Over the race: rank, best lap, finish (ms; best lap 2147483647 for none).
    int GetFinalRank(int user) const;
    int GetBestLap(int user) const;
    int GetFinishTime(int user) const;
    // The three best laps up to now: time (ms, 0 for none) and user (-1 for none).
    int GetTopLapTime(int place) const;
    int GetTopLapUser(int place) const;

    // --- Name tags ---
    // One frame of the racing users' tags under camera (now: engine ms): the tag point at the top
    // of each car's body, the anchor one metre above it in camera space, visible when a sphere of
    // 2 m round the tag point lies wholly inside the view; aspects[u] is u's label width / height
    // (0: no label).
    void PlaceNameTags(Camera& camera, std::uint32_t now, const std::vector<float>& aspects);
    // The entries of the last update (visible and nearer first) and the tags' states by user.
    const std::vector<NameTagEntry>& GetNameTagEntries() const { return tagEntries; }
    const std::vector<NameTagState>& GetNameTags() const { return tagStates; }

    // --- The replay ---
    int GetVersion() const;
    int GetTotalLaps() const;
    int GetRacingUsers() const;
    int GetTeamCount() const;
    std::int32_t GetRaceStart() const;
    bool IsJumpReplay() const;
    const char* GetGradeName() const;
    const char* GetShapeName() const;

    // Writes the replay in memory as a new file at path (never over another one).
    bool Save(const std::string& path) const;
    // Keeps [from, to] of the replay and rebuilds its race; false (logged) for under 2 frames.
    bool Crop(float from, float to);

private:
    struct State;
    bool BuildWorld(SceneEnv* env);
    void PlaceUser(int user, int first, int next, float fraction, int advancedMs, bool jumped, bool atEnd);
    // Writes the race's bookkeeping into every record (laps, ranks, the toy's pose ...) and the
    // results; after loading and after a crop.
    void AnnotateFrames();
    // The toy of the user's car stepped over one recorded interval at the record's pose.
    void StepRecordedToy(int user, CarStateRecord& record);

    std::unique_ptr<State> st;
    LoadTimes loadTimes;
    std::vector<NameTagEntry> tagEntries;
    std::vector<NameTagState> tagStates;
    std::vector<float> markerScales;
    std::vector<int> lastSoundFrame;      // per user: the frame whose contacts were last heard
    std::vector<std::uint32_t> dueSounds;
    int followed = -1;
    int currentJumper = 0;
    int jumpResultDue = -1;
    int jumpResultShownFor = -1;         // the jumper whose result was shown last
    bool raw = false;
    bool cameraPlaced = false;
    bool snapDue = false;
    int cameraModePlaced = -1;
};
