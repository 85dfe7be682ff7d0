#pragma once
// The six car grades by name and index: "L1" to "L5" (0 to 4) and "F" (5). Index 6 stands for
// no grade. Courses list the grades they permit by name; the session and the garage work with
// the index.
//
//     int grade = CarGradeFromName("L3");   // 2
//     const char* name = CarGradeName(5);   // "F"

constexpr int kCarGradeCount = 6;
constexpr int kNoCarGrade = 6;

// 0..5 for "L1", "L2", "L3", "L4", "L5", "F" (exact comparison); kNoCarGrade for null or any
// other name.
int CarGradeFromName(const char* name);
// The name of a grade index; null outside 0..5.
const char* CarGradeName(int grade);
