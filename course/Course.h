#pragma once
// Course: one race course as the data root describes it ("course.<name>" in Data/course.g): its
// folder, its lap count, the car grades it permits and whether it is driven from both ends
// (dual mode). It is read once and stays unchanged.
//
//     Course* course = CreateCourse("course.harbourLoop");
//     int laps = course->GetMaxLaps();
//     delete course;
//
// CourseList (made at start-up) holds every course name of the ID catalog and the first course
// loaded. Main thread only.

#include "core/CarGrade.h"

#include <string>
#include <vector>

class DataNode;

class Course {
public:
    Course() = default;
    virtual ~Course() = default;
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    // Fills the course from its data section; never fails (missing keys take their defaults).
    virtual void Load(const DataNode* node);

    const char* GetName() const { return name.c_str(); }
    const char* GetFolder() const { return folder.c_str(); }
    bool IsDualMode() const { return dualMode; }
    int GetMaxLaps() const { return maxLaps; }
    // Whether the course permits the grade (CarGradeFromName); false outside 0..5.
    bool IsPermitted(int grade) const { return grade >= 0 && grade < kCarGradeCount && permitted[grade]; }

private:
    std::string name;     // the section's dotted path
    std::string folder;   // the course's resource folder
    bool dualMode = false;
    int maxLaps = 1;
    bool permitted[kCarGradeCount] = {};
};

// The course at the dotted path of the data root, loaded; null when the path is not there.
Course* CreateCourse(const char* path);

// Every course name of the ID catalog in id order, and the first of them loaded.
class CourseList {
public:
    CourseList();
    ~CourseList();
    CourseList(const CourseList&) = delete;
    CourseList& operator=(const CourseList&) = delete;

    const std::vector<std::string>& GetNames() const { return names; }
    // The first course; null when the catalog has no course or its data is missing.
    Course* GetFirstCourse() const { return firstCourse; }

private:
    std::vector<std::string> names;
    Course* firstCourse = nullptr;
};
