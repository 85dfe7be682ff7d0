/*
 * Answers yes-or-no questions about a car's picture, shadow and skid marks from its getters, and
 * writes a minimal replay file.
 */
#include "tests/app/CarLooksProbe.h"

#include "car/Car.h"
#include "car/ReplayFile.h"
#include "car/looks/SkidMarks.h"
#include "render/Node.h"

namespace car_probe {

bool HasPicture(const Car* car)
{
    return car && car->GetRootNode();
}

bool CastsShadow(const Car* car)
{
    return car && car->GetUnderShadow();
}

// Wheels without marks are skipped, but one mark that is not a direct child of holder fails the
// whole check. No marks at all also gives false.
bool SkidMarksUnder(const Car* car, const Node* holder)
{
    if (!car || !holder)
        return false;
    int found = 0;
    for (int w = 0; w < 4; ++w) {
        const Node* marks = car->GetSkidMarks(w);
        if (!marks)
            continue;
        bool under = false;
        for (int i = 0; i < holder->GetChildCount(); ++i)
            under = under || holder->GetChild(i) == marks;
        if (!under)
            return false;
        ++found;
    }
    return found > 0;
}

bool WriteReplayWithoutStates(const char* path)
{
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path);
    if (!file)
        return false;
    ReplayInfo info{};
    info.interval = 250;
    // The counts match what follows: one user record.
    info.userCount = 1;
    info.carCount = 1;
    file->WriteHeader();
    file->WriteInfo(info);
    ReplayUser user{};
    file->WriteUser(user);
    return ReplayFile::Close(file);
}

}  // namespace car_probe
