// stagegen: the generator of the podium the reward window shows after a race.
//
//     stagegen exports <repository root>   # Asset/Stage/Podium/podium.vrt
//
// The export is committed; run this after changing the generator. It writes the same bytes on
// every run. Metres, z up; the camera of "rewardWindow.stage" looks from -y.
//
// The podium: a floor, three steps (gold in the middle and highest, silver on the left, bronze on
// the right) and a back wall. Locators: "carGold", "carSilver", "carBronze" (a car's place, its
// x axis giving the car's heading), "driverGold", "driverSilver", "driverBronze" (where each
// driver stands), the race queens' places "gold1", "gold2", "silver1", "bronze1" on the floor in
// front of the steps, and "trophy" (the point a winner's prop hangs from).

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "tools/coursegen/VrtWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class ConsoleLog : public LogHandler {
public:
    ConsoleLog() : LogHandler(LOG_WARNING) {}
    void Write(int, const char*, int, const char* text) override { std::fputs(text, stderr); }
};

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "exports") != 0) {
        std::fprintf(stderr, "usage: stagegen exports <repository root>\n");
        return 2;
    }
    AddLogHandler(new ConsoleLog());
    const std::string root = argv[2];
    const std::string folder = root + "/Asset/Stage/Podium";
    const bool ok = MakeDirectory(folder.c_str()) && WritePodium(folder + "/podium.vrt");
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
