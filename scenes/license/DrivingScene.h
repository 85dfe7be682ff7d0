#pragma once
// DrivingScene: a scene that drives one car on a course outside a race (the licence tests), with
// what it shows round that car besides the racing camera: the room mirror ("mirror" key, option
// "roomMirror"), the reflection map of the car's body ("reflectionLevel"), the toy hanging in the
// cockpit view, the drift display whose drifts satisfy the drift conditions, the corner signs, the
// wrong-way warning, the pit-stop window, the chat lines the session hears ("chatList"; the
// player types none here, "chatInput" stays hidden) and the control display of a demonstration. The derived
// scene owns the run and the camera; the driving scene loads the course, builds these once the
// car stands and drives them each frame:
//
//     if (!LoadCourse(courseId)) ...                   // "failed to find course data; courseId=N"
//     BuildHud(car, course.get(), track, racingCamera); // after the car is made
//     ... each frame: UpdateFrame(frameMs, now);       // the run's steps, the views, these aids
//
// Widgets it uses (a missing one is logged once and that aid goes without): "dirSignWin",
// "reverseWarnWin", "reverseWarnText", "licensePitStopWin", "pitStopLabel", "pitStopTimeLabel",
// "inputWin", "steeringWin", "accelMeter", "brakeMeter", and those of the drift display
// (scenes/hud/DriftPointWidgetSet.h). The pieces are the race's (game/RaceRoomMirror.h,
// game/RaceCarViews.h, scenes/hud/). Main thread only.

#include "core/MathGeometry.h"
#include "core/RefPtr.h"
#include "game/session/CommunityListener.h"
#include "scenes/ClientScene.h"
#include "scenes/hud/SteerKnob.h"
#include "scenes/race/RaceChat.h"

#include <cstdint>
#include <memory>
#include <string>

class Camera;
class Car;
class Course;
class CourseTrack;
class DriftPointWidgetSet;
class Entity;
class EnvironmentMap;
class LabelWidget;
class RacingCamera;
class RoomMirror;
class Widget;
class WindowWidget;

class DrivingScene : public ClientScene, public CommunityListener {
public:
    explicit DrivingScene(int flags);
    ~DrivingScene() override;

    void OnViewportChanged() override;
    void DrawOverUi() override;
    // A line of the session's chat, in the colour of its kind, the list scrolled to it.
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override;

    RoomMirror* GetRoomMirror() const { return roomMirror.get(); }
    const EnvironmentMap* GetReflection() const { return reflection.get(); }
    Entity* GetToyEntity() const { return toyEntity; }
    DriftPointWidgetSet* GetDriftDisplay() const { return drift.get(); }

protected:
    static constexpr int kSignShowMs = 2000;       // a corner sign stays so long
    static constexpr int kChatRows = 8;            // the chat list's rows, empty at the start
    static constexpr float kInputSteerScale = 2.5f; // the steering wheel turns so many times the car's wheels
    static constexpr float kInputMeterHeight = 140.0f;   // UI units of a full pedal

    // The course of that id in the game's data ("course" of the ID catalog) becomes the scene's
    // course; false, after "failed to find course data; courseId=N", when there is none.
    bool LoadCourse(int courseId);
    // One frame of the drive, from the derived scene's Update: the run goes on (AdvanceRun), the
    // views follow the car (UpdateViews), then the mirror, the reflection, the toy, the drift
    // (a drift condition done refreshes the condition list) and the display's timers.
    void UpdateFrame(int frameMs, std::uint32_t now);
    // The derived scene's part of the frame: its run's steps and time labels; its views.
    virtual void AdvanceRun(int frameMs) = 0;
    virtual void UpdateViews(int frameMs, std::uint32_t now) = 0;
    // The objective conditions' list, drawn again.
    virtual void RefreshConditionList() = 0;
    // The aids round the car (it and the camera are the derived scene's; not owned).
    void BuildHud(Car* car, Course* shownCourse, CourseTrack* track, RacingCamera* camera);
    // Everything BuildHud made goes (before the car does).
    void ReleaseHud();
    // The reflection maps of the car's body: a dynamic cube map by "reflectionLevel" (1, 2, 3 renew
    // 2, 4, 6 faces a frame), none at 0; another value is logged and gives none.
    void CreateReflection();
    void UpdateReflection();
    // The "mirror" key flips "roomMirror"; the mirror shows with it on, in the views from the car
    // and while "rearview" is not held, placed at the driver looking back.
    void UpdateMirror();
    // The car's toy hangs at the top of the cockpit view and swings with the car.
    void UpdateToy(int frameMs);
    // The drift display with the car's drift; a drift that ended well is offered to the drift
    // conditions. True when one of them became done.
    bool UpdateDrift(int frameMs);
    // The corner sign of a passed gate (its texture), shown kSignShowMs.
    void ShowSign(const std::string& texture);
    void ShowWrongWay(bool show);
    // The pit stop: begun ("Pit In ..."), its time, ended.
    void ShowPitStop(bool stopped, bool left, float seconds);
    // The demonstration's controls: the steering wheel turned, the pedals' meters filled.
    void ShowInputs(float steering, float throttle, float brake);
    // Timers of the display (the corner sign).
    void TickHud(int frameMs);
    bool IsWrongWayShown() const { return wrongWayShown; }

    std::unique_ptr<Course> course;        // LoadCourse's

private:
    void OpenNamed(const char* name);
    void CloseNamed(const char* name);

    Car* hudCar = nullptr;                 // not owned
    Course* hudCourse = nullptr;           // not owned
    CourseTrack* hudTrack = nullptr;       // not owned
    RacingCamera* hudCamera = nullptr;     // not owned
    RefPtr<Camera> mirrorCamera;
    std::unique_ptr<RoomMirror> roomMirror;
    std::unique_ptr<EnvironmentMap> reflection;
    Entity* toyEntity = nullptr;           // the environment's
    bool toyHung = false;
    std::unique_ptr<DriftPointWidgetSet> drift;
    RaceChat chat;
    bool hasChat = false;
    WindowWidget* signWindow = nullptr;
    int signLeftMs = 0;
    bool wrongWayShown = false;
    Widget* steeringWheel = nullptr;
    SteerKnob steerKnob;
    Widget* accelMeter = nullptr;
    Widget* brakeMeter = nullptr;
    LabelWidget* pitStopLabel = nullptr;       // "pitStopLabel": in or out of the pits
    LabelWidget* pitStopTimeLabel = nullptr;   // "pitStopTimeLabel": the seconds stopped
    Rect accelBase;                        // the meters' bounds as the UI data gives them
    Rect brakeBase;
};
