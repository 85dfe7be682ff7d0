// The staff figures of the preview's stage: the hired staff in the garage, one figure in the
// agency. Apart from PreviewWidget.cpp so the session's records and the car's data never meet in
// one file.

#include "screens/PreviewWidget.h"

#include "core/Log.h"
#include "engine/SceneManager.h"
#include "game/PartRules.h"
#include "game/ShowroomStage.h"
#include "game/Staff.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "net/RecordKinds.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <cstdio>

void PreviewWidget::RemoveStaff()
{
    const ShowroomStage stage(env);
    for (Staff* figure : staffFigures) {
        stage.TakeFigureOff(*figure);
        figure->Release();
    }
    staffFigures.clear();
}

bool PreviewWidget::AddStaffFigure(int staffType, int staffId, const char* set, const char* locatorName)
{
    Locator* place = stageNode ? stageNode->FindLocator(locatorName) : nullptr;
    if (!env || !place)
        return false;
    SceneManager* scenes = GetSceneManager();
    Staff* figure = ShowroomStage(env).PutFigure(scenes ? scenes->GetAnimationManager() : nullptr,
                                                 StaffTypeName(staffType), staffId, set, *place);
    if (!figure)
        return false;
    staffFigures.push_back(figure);
    return true;
}

void PreviewWidget::ShowStaff(const char* place)
{
    RemoveStaff();
    const GarageModel* garage = GetGarageModel();
    if (!garage || !place)
        return;
    // Each kind fills its own row of places in the order hired.
    static const char* const kPlaceFormats[3] = {"racing_girl%02d", "driver%02d", "engineer%02d"};
    int used[3] = {};
    for (const StaffItem& member : garage->GetStaffList()) {
        if (member.staffType < 0 || member.staffType >= kStaffTypeCount)
            continue;
        char locator[32];
        std::snprintf(locator, sizeof locator, kPlaceFormats[member.staffType], ++used[member.staffType]);
        AddStaffFigure(int(member.staffType), int(member.staffId), place, locator);
    }
}

void PreviewWidget::ShowStaffMember(int staffType, int staffId, const char* place)
{
    RemoveStaff();
    AddStaffFigure(staffType, staffId, place, "Staff01");
}
