/*
 * Turns the layout names of the car data into indices and back by searching small fixed tables. A
 * name's position in its table is the value stored, so reordering a table changes what the data
 * means. The readers pass the search a default for a null or unknown name, while the two checks
 * pass -1, which no table position can equal.
 */
#include "car/CarDataNames.h"

#include "car/CarPhysicsData.h"
#include "core/Log.h"

#include <cstring>

namespace {

constexpr const char* kDriveTrainNames[] = {"FWD", "RWD", "AWD"};
constexpr const char* kEngineLocationNames[] = {"F", "M", "R"};
constexpr const char* kDriveTypeNames[] = {"FF", "FR", "MR", "4WD"};

constexpr int kDefaultDriveTrain = 1;  // rear-wheel drive
constexpr int kDefaultDriveType = 1;   // FR

bool EqualIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    // At least one string has ended here, so this is true only when both have: "F" does not match
    // "FF".
    return *a == *b;
}

template <int N>
int IndexIgnoringCase(const char* const (&names)[N], const char* name, int fallback)
{
    if (!name)
        return fallback;
    for (int i = 0; i < N; ++i) {
        if (EqualIgnoringCase(names[i], name))
            return i;
    }
    return fallback;
}

}  // namespace

int DriveTrainFromName(const char* name)
{
    return IndexIgnoringCase(kDriveTrainNames, name, kDefaultDriveTrain);
}

int EngineLocationFromName(const char* name)
{
    return IndexIgnoringCase(kEngineLocationNames, name, 0);
}

bool IsDriveTrainName(const char* name)
{
    return IndexIgnoringCase(kDriveTrainNames, name, -1) >= 0;
}

bool IsEngineLocationName(const char* name)
{
    return IndexIgnoringCase(kEngineLocationNames, name, -1) >= 0;
}

int DriveTypeIndexOf(const CarDataSet& data)
{
    switch (data.driveType) {
    case 0:
        // Front-wheel drive gives FF wherever the engine sits; engineLocation counts only for
        // rear-wheel drive.
        return 0;
    case 1:
        return data.engineLocation == 0 ? 1 : 2;
    case 2:
        return 3;
    default:
        LogError("unknown driveType=%d", data.driveType);
        return kDefaultDriveType;
    }
}

const char* DriveTypeName(int index)
{
    // The 4 must stay equal to the number of entries in kDriveTypeNames.
    return index >= 0 && index < 4 ? kDriveTypeNames[index] : kDriveTypeNames[kDefaultDriveType];
}

int DriveTypeFromName(const char* name)
{
    return IndexIgnoringCase(kDriveTypeNames, name, kDefaultDriveType);
}

