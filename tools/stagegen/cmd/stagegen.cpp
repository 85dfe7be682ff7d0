// stagegen: the generator of the podium the reward window shows after a race.
//
//     stagegen exports <repository root>   # Asset/Stage/Podium/podium.vrt, Asset/Stage/Staff/*
//
// The export is committed; run this after changing the generator. It writes the same bytes on
// every run. Metres, z up; the camera of "rewardWindow.stage" looks from -y.
//
// The podium: a floor, three steps (gold in the middle and highest, silver on the left, bronze on
// the right) and a back wall. Locators: "carGold", "carSilver", "carBronze" (a car's place, its
// x axis giving the car's heading), "driverGold", "driverSilver", "driverBronze" (where each
// driver stands), the race queens' places "gold1", "gold2", "silver1", "bronze1" on the floor in
// front of the steps, and "trophy" (the point a winner's prop hangs from).
//
// The staff figures (Asset/Stage/Staff/figure.vrt, the driver; queen.vrt, the race queen in a
// skirt with long hair; engineer.vrt, in overalls and a cap): a low-poly person of boxes standing
// at the origin, facing -y, its meshes skinned to five bones ("hips", "chest", "head", "armR",
// "armL") whose bind pose and motions are the .vra files beside it, shared by all three:
// "idle.vra" (breathing, looping) and "wave.vra" (the right arm raised and waved). "hand" on a
// figure names the bone a prop follows; "trophy.vrt" is such a prop, held at its "grip".
//
// The camera's flight (Asset/Stage/Podium/camera.vra, a transform path the reward window plays
// as it opens): from low beside the winner's car out in an arc round the podium's left, rising,
// to the window's own framing, where it stays.

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "tools/coursegen/VrtWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Step {
    const char* car;
    const char* driver;
    float x;        // the step's centre across the podium
    float height;   // its top
    float heading;  // the car's x axis about z, radians: the nose turned towards the camera
};

constexpr float kStepWidth = 5.4f;
constexpr float kStepDepth = 6.0f;
const Step kSteps[] = {
    {"carGold", "driverGold", 0.0f, 0.9f, kPi - 0.35f},
    {"carSilver", "driverSilver", -kStepWidth - 0.2f, 0.6f, kPi - 0.55f},
    {"carBronze", "driverBronze", kStepWidth + 0.2f, 0.3f, kPi + 0.15f},
};

Matrix4 Frame(const Vector3& position, float heading)
{
    return Matrix4::Translation(position) * Matrix4::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, heading);
}

bool WritePodium(const std::string& path)
{
    VrtWriter out;
    const int floor = out.Material("material.stage.floor");
    const int wall = out.Material("material.stage.wall");
    const int gold = out.Material("material.stage.podiumGold");
    const int silver = out.Material("material.stage.podiumSilver");
    const int bronze = out.Material("material.stage.podiumBronze");
    const int stepMaterials[3] = {gold, silver, bronze};
    out.AddBox(floor, Matrix4::Translation(Vector3{0.0f, 0.0f, -0.05f}), Vector3{14.0f, 12.0f, 0.05f});
    out.AddBox(wall, Matrix4::Translation(Vector3{0.0f, 6.0f, 3.0f}), Vector3{14.0f, 0.2f, 3.0f});
    for (int i = 0; i < 3; ++i) {
        const Step& step = kSteps[i];
        out.AddBox(stepMaterials[i], Matrix4::Translation(Vector3{step.x, 0.0f, step.height * 0.5f}),
                   Vector3{kStepWidth * 0.5f, kStepDepth * 0.5f, step.height * 0.5f});
        out.AddLocator(step.car, Frame(Vector3{step.x, 0.4f, step.height}, step.heading));
        out.AddLocator(step.driver, Frame(Vector3{step.x + 1.6f, -2.4f, step.height}, kPi));
    }
    // The race queens stand on the floor before the steps: two by the winner, one by each other.
    out.AddLocator("gold1", Frame(Vector3{-1.6f, -4.0f, 0.0f}, kPi));
    out.AddLocator("gold2", Frame(Vector3{1.6f, -4.0f, 0.0f}, kPi));
    out.AddLocator("silver1", Frame(Vector3{kSteps[1].x, -4.0f, 0.0f}, kPi));
    out.AddLocator("bronze1", Frame(Vector3{kSteps[2].x, -4.0f, 0.0f}, kPi));
    out.AddLocator("trophy", Frame(Vector3{0.0f, -2.4f, 2.6f}, 0.0f));
    out.AddLight(Vector3{-0.4f, 0.5f, -0.77f});
    return out.Save(path);
}

// ---- The staff figure ----------------------------------------------------------------------------

struct Bone {
    const char* name;
    int parent;
    Vector3 offset;   // from the parent's pivot (the root's: from the origin)
};
const Bone kBones[] = {
    {"hips", -1, Vector3{0.0f, 0.0f, 0.95f}},
    {"chest", 0, Vector3{0.0f, 0.0f, 0.5f}},
    {"head", 1, Vector3{0.0f, 0.0f, 0.05f}},
    {"armR", 1, Vector3{0.25f, 0.0f, 0.0f}},
    {"armL", 1, Vector3{-0.25f, 0.0f, 0.0f}},
};
constexpr int kBoneCount = 5;

// One box of the figure, all of it on one bone.
struct Part {
    int material;
    int bone;
    Vector3 min;
    Vector3 max;
};

std::string Num(float value)
{
    return FormatNumber(value, 4);
}

std::string Vec(const Vector3& v)
{
    return Num(v.x) + " " + Num(v.y) + " " + Num(v.z);
}

std::string LocatorText(const char* name, const Vector3& at, const char* attribute)
{
    std::string text = std::string(name) + "\n1 0 0 0\n0 1 0 0\n0 0 1 0\n" + Vec(at) + " 1\n";
    text += "1 0 0 0\n0 1 0 0\n0 0 1 0\n" + Vec(Vector3{-at.x, -at.y, -at.z}) + " 1\n";
    text += attribute ? std::string("1\n") + attribute + "\n" : std::string("0\n");
    return text;
}

// The faces of a box, each with its own four vertices so that the normals stay flat.
void BoxMesh(const Part& part, std::string& text, bool skinned)
{
    const Vector3& a = part.min;
    const Vector3& b = part.max;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vector3 corners[6][4] = {
        {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}},
        {{a.x, b.y, a.z}, {a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}},
        {{b.x, b.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}},
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}},
        {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},
        {{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}, {a.x, a.y, a.z}},
    };
    text += std::to_string(part.material) + "\n24\n";
    for (const auto& face : corners)
        for (const Vector3& corner : face)
            text += Vec(corner) + "\n";
    for (const Vector3& normal : normals)
        for (int i = 0; i < 4; ++i)
            text += Vec(normal) + "\n";
    text += "0 ; texture sets\n";
    if (skinned) {
        text += "1 ; influences per vertex\n";
        for (int i = 0; i < 24; ++i)
            text += "1\n" + std::to_string(part.bone) + " 1\n";
    }
    text += "12\n";
    for (int f = 0; f < 6; ++f) {
        const int o = f * 4;
        text += std::to_string(o) + " " + std::to_string(o + 1) + " " + std::to_string(o + 2) + "\n";
        text += std::to_string(o) + " " + std::to_string(o + 2) + " " + std::to_string(o + 3) + "\n";
    }
}

// A figure's look: the materials of its trousers (or skirt), its top and its skin, and what it
// wears besides (a fourth material: hair, a cap).
struct FigureLook {
    const char* file;
    const char* materials[4];
    bool skirt;        // a flared skirt over shorter legs instead of trousers
    bool cap;          // a cap on the head (the fourth material)
    bool hair;         // long hair down the back of the head (the fourth material)
};

const FigureLook kFigureLooks[] = {
    // The driver: dark trousers and a racing suit in the team's blue.
    {"figure.vrt", {"material.stage.staffTrousers", "material.stage.staffSuit", "material.stage.staffSkin", nullptr}, false, false, false},
    // The race queen: the team's white and red, a skirt and long hair.
    {"queen.vrt", {"material.stage.queenSkirt", "material.stage.queenTop", "material.stage.staffSkin", "material.stage.queenHair"}, true, false, true},
    // The engineer: orange overalls and a dark cap.
    {"engineer.vrt", {"material.stage.engineerOveralls", "material.stage.engineerOveralls", "material.stage.staffSkin", "material.stage.engineerCap"}, false, true, false},
};

std::string FigureText(const FigureLook& look)
{
    std::vector<Part> parts;
    if (look.skirt) {
        parts.push_back({2, 0, Vector3{-0.13f, -0.08f, 0.0f}, Vector3{0.13f, 0.08f, 0.62f}});   // legs
        parts.push_back({0, 0, Vector3{-0.22f, -0.15f, 0.6f}, Vector3{0.22f, 0.15f, 0.97f}});   // skirt
    } else {
        parts.push_back({0, 0, Vector3{-0.17f, -0.1f, 0.0f}, Vector3{0.17f, 0.1f, 0.95f}});     // legs
    }
    parts.push_back({1, 1, Vector3{-0.2f, -0.12f, 0.95f}, Vector3{0.2f, 0.12f, 1.5f}});          // body
    parts.push_back({2, 2, Vector3{-0.11f, -0.11f, 1.52f}, Vector3{0.11f, 0.11f, 1.78f}});       // head
    parts.push_back({1, 3, Vector3{0.21f, -0.05f, 0.9f}, Vector3{0.31f, 0.05f, 1.47f}});         // right arm
    parts.push_back({1, 4, Vector3{-0.31f, -0.05f, 0.9f}, Vector3{-0.21f, 0.05f, 1.47f}});       // left arm
    if (look.cap) {
        parts.push_back({3, 2, Vector3{-0.12f, -0.12f, 1.74f}, Vector3{0.12f, 0.12f, 1.84f}});   // crown
        parts.push_back({3, 2, Vector3{-0.1f, -0.24f, 1.74f}, Vector3{0.1f, -0.11f, 1.77f}});    // peak, forward
    }
    if (look.hair)
        parts.push_back({3, 2, Vector3{-0.12f, 0.02f, 1.3f}, Vector3{0.12f, 0.13f, 1.8f}});      // down the back
    const int materials = look.materials[3] ? 4 : 3;
    std::string text = "3 ; version\n1 ; skinned\n" + std::to_string(materials) + " ; materials\n";
    for (int m = 0; m < materials; ++m)
        text += std::string("1\n") + look.materials[m] + "\n";
    text += "2 ; locators\n";
    // "root": the figure's own place, which goes onto the stage's locator.
    text += LocatorText("root", Vector3{0.0f, 0.0f, 0.0f}, nullptr);
    text += LocatorText("hand", Vector3{0.26f, 0.0f, 0.9f}, "armR");
    text += std::to_string(parts.size()) + " ; meshes\n";
    for (const Part& part : parts)
        BoxMesh(part, text, true);
    text += "0 ; sub nodes\n0 ; lights\n0 ; physics\n";
    return text;
}

// A motion: key times (seconds) and, per key, each bone's rotation (x y z w).
struct Motion {
    std::vector<float> times;
    std::vector<std::vector<Quaternion>> rotations;   // [key][bone]
};

std::string MotionText(const Motion& motion)
{
    std::string text = "2 ; version\n1 ; bone animation\n" + std::to_string(kBoneCount) + " ; bones\n";
    for (const Bone& bone : kBones) {
        text += std::string(bone.name) + "\n" + std::to_string(bone.parent) + "\n0 0 0 1\n" + Vec(bone.offset) +
                "\n0 0 0 1\n0 0 0 1\n";
    }
    text += std::to_string(motion.times.size()) + " 0 " + Num(motion.times.back()) + " ; keys, start, end\n";
    for (std::size_t k = 0; k < motion.times.size(); ++k) {
        text += Num(motion.times[k]) + "\n";
        for (int b = 0; b < kBoneCount; ++b) {
            const Quaternion& q = motion.rotations[k][std::size_t(b)];
            text += Num(q.x) + " " + Num(q.y) + " " + Num(q.z) + " " + Num(q.w) + "\n" + Vec(kBones[b].offset) + "\n";
        }
    }
    return text;
}

std::vector<Quaternion> Pose(float chestTilt, float rightArm)
{
    std::vector<Quaternion> pose(kBoneCount, Quaternion());
    pose[1] = Quaternion::FromAxisAngle(Vector3{1.0f, 0.0f, 0.0f}, chestTilt);
    pose[3] = Quaternion::FromAxisAngle(Vector3{0.0f, 1.0f, 0.0f}, rightArm);
    return pose;
}

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen((path + ".tmp").c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed && std::rename((path + ".tmp").c_str(), path.c_str()) == 0;
}

bool WriteStaff(const std::string& folder)
{
    Motion idle;
    idle.times = {0.0f, 1.2f, 2.4f};
    idle.rotations = {Pose(0.0f, 0.0f), Pose(0.06f, 0.0f), Pose(0.0f, 0.0f)};
    Motion wave;
    const float raised = -2.6f;   // the arm up and out to the right
    wave.times = {0.0f, 0.4f, 0.7f, 1.0f, 1.3f, 1.8f};
    wave.rotations = {Pose(0.0f, 0.0f),    Pose(0.0f, raised),        Pose(0.0f, raised + 0.5f),
                      Pose(0.0f, raised), Pose(0.0f, raised + 0.5f), Pose(0.0f, 0.0f)};
    // The prop: a cup on a stem, held at its "grip".
    VrtWriter trophy;
    const int gold = trophy.Material("material.stage.podiumGold");
    trophy.AddBox(gold, Matrix4::Translation(Vector3{0.0f, 0.0f, 0.04f}), Vector3{0.06f, 0.06f, 0.04f});
    trophy.AddBox(gold, Matrix4::Translation(Vector3{0.0f, 0.0f, 0.16f}), Vector3{0.015f, 0.015f, 0.08f});
    trophy.AddBox(gold, Matrix4::Translation(Vector3{0.0f, 0.0f, 0.32f}), Vector3{0.09f, 0.09f, 0.08f});
    trophy.AddLocator("grip", Matrix4::Translation(Vector3{0.0f, 0.0f, 0.12f}));
    for (const FigureLook& look : kFigureLooks) {
        if (!WriteText(folder + "/" + look.file, FigureText(look)))
            return false;
    }
    return WriteText(folder + "/idle.vra", MotionText(idle)) && WriteText(folder + "/wave.vra", MotionText(wave)) &&
           trophy.Save(folder + "/trophy.vrt");
}

// ---- The camera's flight --------------------------------------------------------------------------

// One key of the flight: when (seconds), where the eye is and the point it looks at.
struct CameraKey {
    float time;
    Vector3 eye;
    Vector3 target;
};

// Ends where "rewardWindow.stage.camera" puts the camera ("pos", "target"), so that the window's
// picture is the same once the flight is over, with or without it.
const CameraKey kFlight[] = {
    {0.0f, Vector3{-7.5f, -6.5f, 1.6f}, Vector3{0.0f, 0.4f, 1.4f}},
    {1.0f, Vector3{-11.0f, -12.0f, 3.2f}, Vector3{0.0f, 0.2f, 1.2f}},
    {2.0f, Vector3{-8.0f, -19.0f, 5.8f}, Vector3{0.0f, 0.0f, 1.0f}},
    {3.2f, Vector3{0.0f, -24.0f, 9.0f}, Vector3{0.0f, 0.0f, 0.8f}},
};

// The camera's placement at a key: it looks down its -z with its y up, the world's z above.
Quaternion CameraTurn(const CameraKey& key)
{
    const Vector3 forward = (key.target - key.eye).Normalized();
    const Vector3 right = Vector3::Cross(forward, Vector3{0.0f, 0.0f, 1.0f}).Normalized();
    const Vector3 up = Vector3::Cross(right, forward);
    Matrix4 turn = Matrix4::Identity();
    turn.SetColumn(0, right);
    turn.SetColumn(1, up);
    turn.SetColumn(2, Vector3{-forward.x, -forward.y, -forward.z});
    return Quaternion::FromMatrix4(turn);
}

std::string FlightText()
{
    const std::size_t count = sizeof kFlight / sizeof kFlight[0];
    std::string text = "2 ; version\n2 ; transform animation\n" + std::to_string(count) + " 0 " +
                       Num(kFlight[count - 1].time) + " ; keys, start, end\n";
    for (const CameraKey& key : kFlight) {
        const Quaternion q = CameraTurn(key);
        text += Num(key.time) + "\n" + Num(q.x) + " " + Num(q.y) + " " + Num(q.z) + " " + Num(q.w) + "\n" +
                Vec(key.eye) + "\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "exports") != 0) {
        std::fprintf(stderr, "usage: stagegen exports <repository root>\n");
        return 2;
    }
    AddLogHandler(new StderrLogHandler());
    const std::string root = argv[2];
    const std::string folder = root + "/Asset/Stage/Podium";
    const std::string staff = root + "/Asset/Stage/Staff";
    const bool ok = MakeDirectory(folder.c_str()) && WritePodium(folder + "/podium.vrt") &&
                    WriteText(folder + "/camera.vra", FlightText()) &&
                    MakeDirectory(staff.c_str()) && WriteStaff(staff);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
