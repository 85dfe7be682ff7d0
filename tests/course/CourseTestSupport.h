#pragma once
// The fixture courses of the course object tests, written as text exports and made into node
// files by the mesh build, in "fixture_res/" of the working directory (the resource prefix while
// the tests run; the data root is tests/course/data/Data).
//
// "course.fixture" (Course/Fixture): a 300 m square of ground that collides as road; 30 gates on
// a circle of 50 m round the origin (gate 1 checkpoint 1); cameras 1 to 5 on a circle of 100 m
// (first gates 0, 10, 20, none, none); a looping sound of 5 m radius at the origin ("sloc1") and
// a sound locator without attributes ("sloc2"); a 10 m trigger line across y = 80 ("strig1") and
// one without attributes; pits 1 to 3; two barrels (a movable object of 50 kg, at "barrel1" and
// "barrel2"); an animated flag at "flag1"; the start lights; a pit stop; one light shining along
// (-0.6, 0, -0.8); no "SunPosition". Its sky has a fixed dome and a turning element.
// "course.fixtureDark" (Course/FixtureDark): ground only, no light, a movable object with two
// locators, one whose text node file is malformed, and an animated object with no locator.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/ResourceManager.h"
#include "device/SoundFile.h"
#include "tools/coursegen/VrtWriter.h"
#include "tools/meshbuild/MeshSourceBuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace course_test {

constexpr const char* kFixtureRoot = "fixture_res";
constexpr int kFixtureGates = 30;
constexpr float kGateRadius = 50.0f;
constexpr float kCameraRadius = 100.0f;
const Vector3 kLightDirection(-0.6f, 0.0f, -0.8f);
const Vector3 kTriggerCentre(0.0f, 80.0f, 0.0f);

// A frame at position facing along forward with z up.
inline Matrix4 Facing(const Vector3& position, const Vector3& forward)
{
    const Vector3 y = forward.Normalized();
    const Vector3 x = Vector3::Cross(y, Vector3(0, 0, 1)).Normalized();
    Matrix4 m = Matrix4::Identity();
    m.SetColumn(0, x);
    m.SetColumn(1, y);
    m.SetColumn(2, Vector3::Cross(x, y));
    m.SetTranslation(position);
    return m;
}

inline Vector3 OnCircle(float radius, float degrees, float z = 0.0f)
{
    const float a = DegToRad(degrees);
    return Vector3(radius * std::cos(a), radius * std::sin(a), z);
}

inline void AddGround(VrtWriter& out)
{
    out.AddQuad(out.Material("material.test.ground"), Vector3(-150, -150, 0), Vector3(150, -150, 0),
                Vector3(150, 150, 0), Vector3(-150, 150, 0));
}

// A small box of the drawn material about the origin, with one locator of that name (or none).
inline VrtWriter Thing(const char* locator, float half)
{
    VrtWriter out;
    out.AddBox(out.Material("material.test.thing"), Matrix4::Translation(Vector3(0, 0, half)),
               Vector3(half, half, half));
    if (locator)
        out.AddLocator(locator, Matrix4::Identity());
    return out;
}

inline VrtWriter FixtureCore()
{
    VrtWriter out;
    AddGround(out);
    for (int k = 0; k < kFixtureGates; ++k) {
        const float degrees = 360.0f * float(k) / kFixtureGates;
        const Vector3 forward = OnCircle(1.0f, degrees + 90.0f);
        const std::string next = "trackpoint" + std::to_string((k + 1) % kFixtureGates + 1);
        out.AddLocator("trackpoint" + std::to_string(k + 1), Facing(OnCircle(kGateRadius, degrees, 0.5f), forward),
                       {"4", "4", k == 0 ? "1" : "0", "0", "0", next});
    }
    const char* firstGates[5] = {"0", "10", "20", nullptr, nullptr};
    for (int k = 0; k < 5; ++k) {
        std::vector<std::string> attributes;
        if (firstGates[k])
            attributes.push_back(firstGates[k]);
        const Vector3 position = OnCircle(kCameraRadius, 72.0f * float(k), 5.0f);
        out.AddLocator("Camera" + std::to_string(k + 1), Matrix4::Translation(position), attributes);
    }
    out.AddLocator("sloc1", Matrix4::Translation(Vector3(0, 0, 1)), {"5", "fixture.hum"});
    out.AddLocator("sloc2", Matrix4::Translation(Vector3(0, -30, 1)));
    out.AddLocator("strig1", Matrix4::Translation(kTriggerCentre), {"10"});
    out.AddLocator("strig2", Matrix4::Translation(Vector3(0, -60, 0)));
    for (int n = 1; n <= 3; ++n)
        out.AddLocator("Pit0" + std::to_string(n), Facing(Vector3(10.0f * float(n), -80.0f, 0.5f), Vector3(1, 0, 0)));
    out.AddLocator("barrel1", Matrix4::Translation(Vector3(20, 20, 0.5f)));
    out.AddLocator("barrel2", Matrix4::Translation(Vector3(30, 20, 0.5f)));
    out.AddLocator("flag1", Matrix4::Translation(Vector3(-20, 20, 0)));
    out.AddLight(kLightDirection);
    return out;
}

inline VrtWriter DarkCore()
{
    VrtWriter out;
    AddGround(out);
    out.AddLocator("crate1", Matrix4::Translation(Vector3(5, 5, 0)));
    return out;
}

// A transform animation of two keys over one second: x from 0 to 10.
constexpr const char* kFlagAnimation = "1\n2\n2 0 1\n0\n0 0 0 1\n0 0 0\n1\n0 0 0 1\n10 0 0\n";

// Writes and builds the fixture courses once per test program.
inline void BuildFixtureCourses()
{
    namespace fs = std::filesystem;
    static bool built = false;
    if (built)
        return;
    const std::string root = kFixtureRoot;
    fs::remove_all(root);
    fs::create_directories(root + "/Course/Fixture");
    fs::create_directories(root + "/Course/FixtureDark");
    fs::create_directories(root + "/Sky/Fixture");
    fs::create_directories(root + "/Sound");
    fs::create_directories("fixture_src");

    VrtWriter barrel = Thing("barrel", 0.4f);
    barrel.SetPhysicsShape(50.0f, 0.0f, 1);
    VrtWriter twoLocators = Thing("crate", 0.5f);
    twoLocators.AddLocator("crateToo", Matrix4::Identity());
    VrtWriter signal = Thing(nullptr, 0.3f);
    const struct {
        std::string path;
        VrtWriter writer;
    } files[] = {
        {"Course/Fixture/MergeCore", FixtureCore()},   {"Course/Fixture/barrel", barrel},
        {"Course/Fixture/flag", Thing("flag", 0.5f)},  {"Course/Fixture/pitstop", Thing(nullptr, 1.0f)},
        {"Course/Fixture/Signal_R", signal},           {"Course/Fixture/Signal_Y", signal},
        {"Course/Fixture/Signal_G", signal},           {"Course/FixtureDark/MergeCore", DarkCore()},
        {"Course/FixtureDark/twoLocators", twoLocators}, {"Course/FixtureDark/noLocator", Thing(nullptr, 0.5f)},
        {"Sky/Fixture/dome", Thing(nullptr, 10.0f)},   {"Sky/Fixture/spin", Thing(nullptr, 8.0f)},
    };
    DataNode* data = GetDataRoot();
    ASSERT_NE(data, nullptr) << "the data root holds the materials the mesh build reads";
    for (const auto& file : files) {
        const std::string source = "fixture_src/" + fs::path(file.path).filename().string() + "_" +
                                   fs::path(file.path).parent_path().filename().string() + ".vrt";
        ASSERT_TRUE(file.writer.Save(source));
        ASSERT_TRUE(BuildMeshFile(source.c_str(), (root + "/" + file.path + ".nod").c_str(), data)) << file.path;
    }
    std::ofstream(root + "/Course/Fixture/flag.vra", std::ios::binary) << kFlagAnimation;
    std::ofstream(root + "/Course/FixtureDark/broken.vrt", std::ios::binary) << "3\n0\nnot a count\n";

    // One second of a quiet tone for the positional sound.
    constexpr std::uint32_t kRate = 22050;
    std::vector<unsigned char> sound(SoundFile::kHeaderSize + kRate * 2, 0);
    WriteSoundFileHeader(sound.data(), kRate, 16, 1, kRate * 2);
    for (std::uint32_t i = 0; i < kRate; ++i) {
        const auto sample = static_cast<short>(3000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / kRate));
        std::memcpy(sound.data() + SoundFile::kHeaderSize + 2 * i, &sample, 2);
    }
    std::ofstream(root + "/Sound/hum.snd", std::ios::binary)
        .write(reinterpret_cast<const char*>(sound.data()), std::streamsize(sound.size()));
    built = true;
}

}  // namespace course_test
