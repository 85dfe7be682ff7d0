/*
 * Translates grade names to indices and back through one table: a name's position is its index, so
 * adding a grade means changing kCarGradeCount along with the table.
 */
#include "car/CarGrade.h"

#include <cstring>

namespace {

constexpr const char* kGradeNames[kCarGradeCount] = {"L1", "L2", "L3", "L4", "L5", "F"};

}  // namespace

int CarGradeFromName(const char* name)
{
    if (!name)
        return kNoCarGrade;
    for (int grade = 0; grade < kCarGradeCount; ++grade) {
        if (std::strcmp(kGradeNames[grade], name) == 0)
            return grade;
    }
    return kNoCarGrade;
}

const char* CarGradeName(int grade)
{
    return grade >= 0 && grade < kCarGradeCount ? kGradeNames[grade] : nullptr;
}
