/*
 * Checks that grade indexes and names convert both ways, and that the unknown names and
 * out-of-range indexes tried give kNoCarGrade and a null pointer.
 */
#include "car/CarGrade.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CarGradeTest, NamesAndIndexesMatchBothWays)
{
    // In index order; the loop reads kCarGradeCount entries, so a new grade needs its name here.
    const char* names[] = {"L1", "L2", "L3", "L4", "L5", "F"};
    for (int grade = 0; grade < kCarGradeCount; ++grade) {
        EXPECT_EQ(CarGradeFromName(names[grade]), grade);
        EXPECT_STREQ(CarGradeName(grade), names[grade]);
    }
}

TEST(CarGradeTest, AnythingElseIsNoGrade)
{
    for (const char* name : {"l1", "L6", "F ", "", "LL1", "L"})
        EXPECT_EQ(CarGradeFromName(name), kNoCarGrade) << name;
    EXPECT_EQ(CarGradeFromName(nullptr), kNoCarGrade);
    for (int grade : {-1, 6, 7, 1000})
        EXPECT_EQ(CarGradeName(grade), nullptr) << grade;
}

}  // namespace
