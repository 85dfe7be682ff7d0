#pragma once
// The cube maps the cars' bodies reflect, shared by the race, the replay and the licence test:
// a static map of the course rendered once at load, which becomes the device's global reflection
// for every body without a map of its own, and the dynamic map that follows the viewed car.
//
//     staticMap = RenderStaticReflection(*course, env->GetLight(), gridPosition, previousCube);
//     carMap = CreateCarReflection(env, GetOption(kOptionReflectionLevel));
//     ... each frame, from outside the car: UpdateCarReflection(carMap.get(), viewedCar);
//     ... at the end: RestoreStaticReflection(staticMap.get(), previousCube);
//
// A race hands its static map to the replay it opens (the course round the start looks the same
// to both), and a replay to the next replay of the same course, so neither renders it again:
//
//     race or replay, going: RestoreStaticReflection(...); KeepStaticReflection(std::move(staticMap), course, reverse);
//     replay, loading:       staticMap = TakeStaticReflection(course, reverse, previousCube);  // else render it

#include "core/RefPtr.h"
#include "core/Vector.h"

#include <memory>
#include <string>
#include <vector>

class Car;
class Course;
class EnvironmentMap;
class Light;
class Node;
class SceneEnv;
class Texture;

// Both maps' faces in pixels and the dynamic map's far plane (m).
constexpr int kCarReflectionSize = 256;
constexpr float kCarReflectionFar = 100.0f;
// The static map's far plane (m): out to the course's distant scenery, which stands hundreds of
// metres away.
constexpr float kStaticReflectionFar = 2000.0f;
// What the static map shows where neither sky nor scenery is (a sky that stops at the horizon,
// over the gap the road leaves in the scenery): the dark grey of a road or a verge in shade.
const Vector3 kStaticReflectionGround{0.2f, 0.21f, 0.2f};
// How far above the car's origin (m, along its up) the dynamic map looks from.
constexpr float kCarReflectionRaise = 0.35f;

// The course's surroundings seen from position with every face at once: a scene of its own that
// holds the course's sky and its distant scenery lit by light (the course's), and nothing of the
// road, the trackside objects or the cars, which a map rendered once would show standing still
// wherever they stood at the start. Its cube becomes the render device's reflection texture and
// previous gets the one it had. Null (nothing changed) without a device or a cube target.
std::unique_ptr<EnvironmentMap> RenderStaticReflection(const Course& course, Light* light, const Vector3& position,
                                                       RefPtr<Texture>& previous);
// That scene: an entity per sky element and one for the distant scenery, lit by light; null
// without a render device. The caller destroys it (SceneEnv::Destroy).
SceneEnv* CreateReflectionScene(const Course& course, Light* light);
// Gives the device back its earlier reflection texture when it still holds the static map's.
void RestoreStaticReflection(const EnvironmentMap* staticMap, RefPtr<Texture>& previous);
// Keeps the static map of the course driven in that direction for the next scene over it (at
// most one map; a newer one replaces it). Nothing without a map or a course.
void KeepStaticReflection(std::unique_ptr<EnvironmentMap> map, const Course* course, bool reverse);
// The kept map when it was kept for the same course and direction, made the device's reflection
// texture as RenderStaticReflection does (previous gets the one it had); null otherwise. A map
// kept for another course is given up.
std::unique_ptr<EnvironmentMap> TakeStaticReflection(const Course* course, bool reverse, RefPtr<Texture>& previous);
// The map round the viewed car by "reflectionLevel": 1, 2 and 3 renew 2, 4 or 6 faces a frame;
// 0 none. Another level is logged and gives none, as does a missing environment or device. At
// the lowest detail (LowDetailPaintChosen) the paint of every car in env reflects the three
// colours of the device's reflection texture in place of the texture (UseLowDetailPaint).
std::unique_ptr<EnvironmentMap> CreateCarReflection(SceneEnv* env, int level);

// The cheaper paint at the lowest detail: "graphicDetail" 0 with no map round the car
// ("reflectionLevel" 0). Its programs ("Shader/ReflectionLow...") blend in, for the reflected
// direction, the horizon's colour turning to the sky's above and the ground's below, worked out
// at the vertices: no cube map read for a pixel of paint.
bool LowDetailPaintChosen(int graphicDetail, int reflectionLevel);
// The low-detail form of a program file ("Shader/Reflection_DC_SC.vfp" gives
// "Shader/ReflectionLow_DC_SC.vfp"); empty for a file that is not a cube reflection's.
std::string LowDetailPaintProgram(const std::string& programFile);
// The three colours those programs read (vertex parameters 28 sky, 29 horizon, 30 ground):
// the mean of the cube's top face, of the middle eighth of its four side faces' rows and of its
// bottom face, level 0. False (nothing set) without shader programs or a readable cube map.
bool SetPaintSurroundings(const Texture* cube);
// Gives every material of node's subtree that reflects the cube map its low-detail programs
// (when both load); returns how many changed.
int UseLowDetailPaint(Node* node);
// Moves the map to the car (kCarReflectionRaise above it) and renews its faces due; nothing
// without a map or a placed car.
void UpdateCarReflection(EnvironmentMap* map, const Car* car);
