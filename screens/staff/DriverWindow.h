#pragma once
// DriverWindow: the details of one garage staff member ("driverWindow" in the UI data), held as
// "staffInfoWin" by the garage window (a hired member) and by the staff agency (an offer). It
// shows the name and description and, for a driver, price, age, country, height, weight, level,
// experience and the seven skills, the driver's base skill and merit skills in their own colours:
//
//     driverWindow
//         id staffInfoWin
//         normalColor "#FFFFFFFF"  baseColor "#80C0FFFF"  meritColor "#FFC040FF"
//         tabbedWindow ( id driverInfoTab ... )       // tab 1 shows a driver's figures
//         label ( id driverName ) ... label ( id driverStrength ) ... list ( id driverDesc )
//
//     staffInfoWin->ShowAgencyStaff(1, 2);       // from the staff data "staff.driver2" alone
//     windowManager->OpenModal(staffInfoWin);
//
// The owner opens the window; it has no actions of its own. Each show starts by clearing, so
// an earlier member never shows through. Main thread only.

#include "ui/WindowWidget.h"

class LabelWidget;
class ListWidget;
class TabbedWindowWidget;
struct DriverInfo;

class DriverWindow : public WindowWidget {
public:
    static constexpr int kSkillCount = 7;
    // The skill keys of the data in the window's order; the labels are "driver" + the key with
    // its first letter in upper case.
    static const char* const kSkillKeys[kSkillCount];

    DriverWindow() = default;

    // Finds the tab, the nine information labels, the seven skill labels and the description,
    // and reads the three colours ("#RRGGBBAA"; one that does not parse is logged and black).
    void Eval(DataNode* node) override;

    // Empties every label, gives the skills the normal colour, empties the description.
    void Clear();
    // An offer: everything from the data "staff.<name>"; a driver shows level 1 and "0(0)".
    void ShowAgencyStaff(int staffType, int staffId);
    // A hired member: its own name, a driver's level, experience and skills from the session.
    void ShowHiredStaff(int staffType, int staffId);

    // The window's skill index (0..6, the order of kSkillKeys) in a driver's record; any other
    // index logs "unknown skill name %d" and gives 0.
    static int GetDriverSkill(const DriverInfo& info, int skill);

    LabelWidget* GetSkillLabel(int skill) const { return skill >= 0 && skill < kSkillCount ? skillLabels[skill] : nullptr; }
    const float* GetNormalColor() const { return normalColor; }
    const float* GetBaseColor() const { return baseColor; }
    const float* GetMeritColor() const { return meritColor; }

private:
    // Steps shared by both shows: the catalog name and data node, or null.
    DataNode* FindStaffNode(int staffType, int staffId) const;
    // The description row and the tabs; false for a member that is not a driver.
    bool ShowDescriptionAndTabs(int staffType, int staffId);
    // Price, age, country, height and weight from the data.
    void ShowDataFigures(const DataNode* node);
    // The base skill's and the merits' colours.
    void ColourSkills(const DataNode* node);
    void ReadColor(DataNode* node, const char* key, float rgba[4]);

    TabbedWindowWidget* driverInfoTab = nullptr;
    LabelWidget* driverName = nullptr;
    LabelWidget* driverName2 = nullptr;
    LabelWidget* driverPrice = nullptr;
    LabelWidget* driverAge = nullptr;
    LabelWidget* driverCountry = nullptr;
    LabelWidget* driverHeight = nullptr;
    LabelWidget* driverWeight = nullptr;
    LabelWidget* driverLevel = nullptr;
    LabelWidget* driverExp = nullptr;
    LabelWidget* skillLabels[kSkillCount] = {};
    float normalColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float baseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float meritColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ListWidget* driverDesc = nullptr;
};
