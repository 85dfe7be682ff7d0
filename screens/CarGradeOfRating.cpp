// Kept apart from the room rules: the car's parameter headers and the network records each
// declare the part and decal counts.
#include "screens/RoomRules.h"

#include "car/CarPhysicsParams.h"
#include "core/DataRoot.h"

int CarGradeOfRating(int rating)
{
    CarGradeTable grades;
    grades.LoadCarGradeThresholds(GetDataRoot());
    return grades.GetCarGrade(rating);
}
