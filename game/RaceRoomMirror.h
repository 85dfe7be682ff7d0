#pragma once
// The race's room mirror over the race's cars, for scenes that never include the car's own
// records (game/RaceSim.h says why): the mirror loaded from a car's mirror record and the course's
// mirror meshes, a car put into it at its drawn place, and the mirror camera placed at the car's
// driver looking back.
//
//     mirror = CreateRoomMirror(camera, env);
//     LoadCarRoomMirror(*mirror, viewedCar, course->GetRoomMirrorMeshes(), track->GetSkyNodes());
//     ... each frame: if (ShowRoomMirror(*mirror, camera, viewedCar, cameraMode, allowed))
//                         for every racer: SetRoomMirrorCar(*mirror, slot, car);

#include "core/RefPtr.h"

#include <memory>
#include <string>
#include <vector>

class Camera;
class Car;
class Node;
class RoomMirror;
class SceneEnv;

// A mirror on a camera of its own (put in camera), lit by the environment's light when there is
// one. The camera starts as a copy of from looking the other way, or at the origin looking along
// -y without from.
std::unique_ptr<RoomMirror> CreateRoomMirror(RefPtr<Camera>& camera, SceneEnv* env, const Camera* from = nullptr);
// The camera modes seen from the driver's seat or just behind the car, which show the mirror:
// all but the helicopter, stationary and orbit views.
bool IsRoomMirrorView(int cameraMode);
// The mirror is enabled when allowed (the scene's own conditions: the option, "rearview" not
// held ...), the camera mode shows it and its camera could be put at the car's driver; the
// result.
bool ShowRoomMirror(RoomMirror& mirror, Camera* camera, const Car* car, int cameraMode, bool allowed);

// The car's mirror record ("mask" and "decoration") with the course's meshes (used by the first
// load only) and the extra nodes (the sky); false without a car or with an invalid record (logged).
bool LoadCarRoomMirror(RoomMirror& mirror, const Car* car, const std::vector<std::string>& courseMeshes,
                       const std::vector<Node*>& extra);
// A mirror record of two node files (the glass and the frame), loaded as a car's would be.
bool LoadRoomMirrorFiles(RoomMirror& mirror, const char* mask, const char* decoration,
                         const std::vector<std::string>& courseMeshes, const std::vector<Node*>& extra);
// The slot's car (its root node, shared with the race's entity) at its drawn pose; nothing
// without a car or its picture.
void SetRoomMirrorCar(RoomMirror& mirror, int slot, const Car* car);
// The eye at the body's "loc_pilot" (else a point behind the driver's seat), looking along the
// car's backward direction with the car's up; false without a car.
bool PlaceRoomMirrorCamera(Camera* camera, const Car* car);
