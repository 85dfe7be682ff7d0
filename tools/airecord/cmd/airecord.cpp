// airecord <course name> <replay path>
// Records the AI reference line of a course of the data ("course.harbourLoop") as the replay at
// path ("Resource/Course/HarbourLoop/ai01.qvr"): the sample car driven round it by the script of
// ReferenceRecording.h. Run in the run directory, after the resource build (it reads
// "Resource/"); the course is loaded on an offscreen GL device (Mesa), the car on Bullet. Prints
// the lap length and the lap times; exits 1 when nothing was written.

#include "tools/airecord/HeadlessData.h"
#include "tools/airecord/ReferenceRecording.h"

#include "core/IdCatalog.h"
#include "course/Course.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: airecord <course name> <replay path>\n");
        return 2;
    }
    HeadlessData data("airecord");
    bool ok = data.Start();
    const std::string courseName = argv[1];
    const int courseId = IdCatalog::IdOf("course", courseName.c_str());
    std::unique_ptr<Course> course(ok ? CreateCourse(courseName.c_str()) : nullptr);
    if (ok && (!course || courseId < 0)) {
        std::fprintf(stderr, "airecord: no course '%s' in the data\n", courseName.c_str());
        ok = false;
    }
    ReferenceRecording result;
    if (ok)
        ok = RecordReferenceLine(*course, courseId, argv[2], result);
    if (ok) {
        std::printf("%s: %d frames, lap %.0f m, lap times", argv[2], result.frames, result.lapLength);
        for (std::size_t lap = 2; lap < result.lapMs.size(); ++lap)
            std::printf(" %.1f", result.lapMs[lap] / 1000.0);
        std::printf(" s\n");
    }
    course.reset();
    return ok ? 0 : 1;
}
