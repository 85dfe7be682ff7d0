#pragma once
// The race's room mirror over the race's cars, for scenes that never include the car's own
// records (game/RaceSim.h says why): the mirror loaded from a car's mirror record and the course's
// mirror meshes, a car put into it at its drawn place, and the mirror camera placed at the car's
// driver looking back.
//
//     LoadCarRoomMirror(mirror, viewedCar, course->GetRoomMirrorMeshes(), track->GetSkyNodes());
//     ... each frame: PlaceRoomMirrorCamera(camera, viewedCar);
//                     for every racer: SetRoomMirrorCar(mirror, slot, car);

#include <string>
#include <vector>

class Camera;
class Car;
class Node;
class RoomMirror;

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
