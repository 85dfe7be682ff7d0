#pragma once
// The game's data for a build-time tool that drives cars on a course without a window: an
// offscreen GL device (Mesa) that only loads the course's meshes, the resource manager on
// "Resource", the ID catalogue, the data root, the material and animation registries and the
// physics SDK. Run in the run directory after the resource build. Everything goes again, in the
// order the engine lets it go, when the object does.
//
//     HeadlessData data("airecord");
//     if (!data.Start()) return 1;                 // one line on stderr says why
//     std::unique_ptr<Course> course(CreateCourse("course.harbourLoop"));

#include <memory>
#include <string>

class RenderDevice;

class HeadlessData {
public:
    explicit HeadlessData(const char* toolName);
    ~HeadlessData();
    HeadlessData(const HeadlessData&) = delete;
    HeadlessData& operator=(const HeadlessData&) = delete;

    bool Start();

private:
    std::string tool;
    std::unique_ptr<RenderDevice> device;
    bool videoStarted = false;
    bool dataMade = false;
    bool physicsMade = false;
};
