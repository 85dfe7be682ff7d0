#include "course/Course.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"

void Course::Load(const DataNode* node)
{
    name = node->PathName();
    folder = node->GetString("folder", "");
    dualMode = node->Find("dualMode") != nullptr;
    maxLaps = node->GetInt("maxLaps", 1);
    for (bool& grade : permitted)
        grade = false;
    if (const DataNode* list = node->FindChild("permitted")) {
        for (const DataNode* child = list->FirstChild(); child; child = child->Next()) {
            const int grade = CarGradeFromName(child->Name());
            if (grade < kCarGradeCount)
                permitted[grade] = true;
        }
    }
}

Course* CreateCourse(const char* path)
{
    DataNode* root = GetDataRoot();
    DataNode* node = root && path ? root->Find(path) : nullptr;
    if (!node)
        return nullptr;
    auto* course = new Course();
    course->Load(node);
    return course;
}

CourseList::CourseList()
{
    IdCatalog::GetNames("course", names);
    if (names.empty()) {
        LogError("CourseList: the ID catalog has no course");
        return;
    }
    firstCourse = CreateCourse(names.front().c_str());
    if (!firstCourse)
        LogError("failed to find course data; courseId=%d", IdCatalog::IdOf("course", names.front().c_str()));
}

CourseList::~CourseList()
{
    delete firstCourse;
}
