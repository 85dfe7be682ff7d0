/*
 * Fills one staff window from two sources: the member's data node "staff.<name>" and, for a hired
 * one, the garage session's records. Eval has to run first, because the show methods use the bound
 * labels without a null check. Both shows clear, find the node, write the names, then the
 * description and tabs, and end there unless the member is a driver. A driver's figures and skill
 * numbers follow, and the skill colours come last.
 */
#include "screens/staff/DriverWindow.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/PartRules.h"
#include "game/RaceRewards.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/WidgetData.h"

#include <cstring>

namespace {

// The top driver level: its bracket shows its own experience, there is no next one.
constexpr int kTopDriverLevel = 25;
constexpr std::size_t kDriverTextSize = 260;

// The format must hold exactly one int conversion: u"%dCm" with 180 gives "180Cm".
void SetNumber(LabelWidget* label, const char16_t* format, int value)
{
    char16_t text[kDriverTextSize];
    SafeSwprintf(text, kDriverTextSize, format, value);
    label->SetText(text);
}

}  // namespace

// The index ties three things together: this key, skillLabels and the case numbers in
// GetDriverSkill. A reordering here needs the same change in that switch, or labels show another
// skill's number.
const char* const DriverWindow::kSkillKeys[kSkillCount] = {"strength", "stamina",      "condition", "concentration",
                                                           "spirit",   "intelligence", "attraction"};

void DriverWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("driverInfoTab", driverInfoTab);
    RequireChild("driverName", driverName);
    RequireChild("driverName2", driverName2);
    RequireChild("driverPrice", driverPrice);
    RequireChild("driverAge", driverAge);
    RequireChild("driverCountry", driverCountry);
    RequireChild("driverHeight", driverHeight);
    RequireChild("driverWeight", driverWeight);
    RequireChild("driverLevel", driverLevel);
    RequireChild("driverExp", driverExp);
    for (int i = 0; i < kSkillCount; ++i) {
        char name[kDriverTextSize];
        SafeSnprintf(name, sizeof name, "driver%s", kSkillKeys[i]);
        // "driver" fills indices 0 to 5, so index 6 is the key's first letter: "driverstrength"
        // becomes "driverStrength". The arithmetic holds only for keys that start with a to z.
        name[6] = static_cast<char>(name[6] - 'a' + 'A');
        RequireChild(name, skillLabels[i]);
    }
    ReadColor(node, "normalColor", normalColor);
    ReadColor(node, "baseColor", baseColor);
    ReadColor(node, "meritColor", meritColor);
    RequireChild("driverDesc", driverDesc);
}

void DriverWindow::ReadColor(DataNode* node, const char* key, float rgba[4])
{
    // A null node and a missing key both fall back to opaque white, so neither is logged as a bad
    // colour.
    const char* text = node ? node->GetString(key, "#FFFFFFFF") : "#FFFFFFFF";
    if (!ParseColor(text, rgba))
        LogError("DriverWindow: colour does not parse; key=%s value=%s", key, text);
}

void DriverWindow::Clear()
{
    for (LabelWidget* label : {driverName, driverName2, driverPrice, driverAge, driverCountry, driverHeight,
                               driverWeight, driverLevel, driverExp})
        label->SetText(u"");
    for (LabelWidget* label : skillLabels) {
        label->SetText(u"");
        // ColourSkills touches only the base and merit skills, so the other labels depend on this
        // reset to lose a previous driver's colours.
        label->SetFrontColor(normalColor);
    }
    driverDesc->Clear();
}

int DriverWindow::GetDriverSkill(const DriverInfo& info, int skill)
{
    switch (skill) {
    case 0: return info.strength;
    case 1: return info.stamina;
    case 2: return info.condition;
    case 3: return info.concentration;
    case 4: return info.spirit;
    case 5: return info.intelligence;
    case 6: return info.attraction;
    default:
        LogError("unknown skill name %d", skill);
        return 0;
    }
}

// An unknown type, an id without a name or an absent data root each end in null, which both shows
// take as "leave the window cleared".
DataNode* DriverWindow::FindStaffNode(int staffType, int staffId) const
{
    const char* typeName = StaffTypeName(staffType);
    const char* name = typeName ? IdCatalog::NameOf(typeName, staffId) : nullptr;
    DataNode* root = GetDataRoot();
    return name && root ? root->FindPathf("staff.%s", name) : nullptr;
}

bool DriverWindow::ShowDescriptionAndTabs(int staffType, int staffId)
{
    const char* name = IdCatalog::NameOf(StaffTypeName(staffType), staffId);
    driverDesc->AddItem(LookupStringf("%s.desc", name ? name : ""));
    // The first tab is selected before the second may be hidden, so the window does not stay on a
    // tab that this member lacks.
    driverInfoTab->SelectTab(0);
    driverInfoTab->SetTabVisible(1, staffType == kStaffDriver);
    return staffType == kStaffDriver;
}

void DriverWindow::ShowDataFigures(const DataNode* node)
{
    // Without "price" the label stays empty from Clear, while the figures below show 0 when their
    // key is missing.
    if (node->FindChild("price"))
        SetNumber(driverPrice, u"%d", node->GetInt("price.money", 0));
    SetNumber(driverAge, u"%d", node->GetInt("age", 0));
    char16_t text[kDriverTextSize];
    // The data holds a string table key for the country, not the text to show.
    SafeSwprintf(text, kDriverTextSize, u"%s", LookupString(node->GetString("country", "")));
    driverCountry->SetText(text);
    SetNumber(driverHeight, u"%dCm", node->GetInt("height", 0));
    SetNumber(driverWeight, u"%dKg", node->GetInt("weight", 0));
}

void DriverWindow::ColourSkills(const DataNode* node)
{
    const DataNode* skills = node->FindChild("skills");
    if (!skills)
        return;
    // The base skill is given as a value to compare with the keys, whereas the merits below are
    // child nodes whose own names are the keys. A name that matches no key colours nothing.
    if (const char* base = skills->GetString("base", nullptr)) {
        for (int i = 0; i < kSkillCount; ++i) {
            if (std::strcmp(base, kSkillKeys[i]) == 0) {
                skillLabels[i]->SetFrontColor(baseColor);
                break;
            }
        }
    }
    // Merits are applied after the base, so a skill that is both ends in the merit colour.
    const DataNode* merits = skills->FindChild("merits");
    for (const DataNode* merit = merits ? merits->FirstChild() : nullptr; merit; merit = merit->Next()) {
        for (int i = 0; i < kSkillCount; ++i) {
            if (merit->NameString() == kSkillKeys[i]) {
                skillLabels[i]->SetFrontColor(meritColor);
                break;
            }
        }
    }
}

void DriverWindow::ShowAgencyStaff(int staffType, int staffId)
{
    Clear();
    const DataNode* node = FindStaffNode(staffType, staffId);
    if (!node)
        return;
    const char16_t* name = LookupStringf("staff_name_%s", node->GetString("name", ""));
    driverName->SetText(name);
    driverName2->SetText(name);
    if (!ShowDescriptionAndTabs(staffType, staffId))
        return;
    ShowDataFigures(node);
    // An offer has no session record to read, so the starting level and experience are constants.
    SetNumber(driverLevel, u"%d", 1);
    char16_t text[kDriverTextSize];
    SafeSwprintf(text, kDriverTextSize, u"%d(%d)", 0, 0);
    driverExp->SetText(text);
    // Without "skills" the data says nothing of them: the labels stay empty.
    if (const DataNode* skills = node->FindChild("skills")) {
        for (int i = 0; i < kSkillCount; ++i)
            SetNumber(skillLabels[i], u"%d", skills->GetInt(kSkillKeys[i], 0));
    }
    ColourSkills(node);
}

void DriverWindow::ShowHiredStaff(int staffType, int staffId)
{
    Clear();
    const DataNode* node = FindStaffNode(staffType, staffId);
    if (!node)
        return;
    GarageModel* garage = GetGarageModel();
    // Both the data node and the garage's record are needed. If either is missing, the window
    // stays cleared, since no text has been written yet.
    const StaffItem* member = garage ? garage->FindStaff(staffType, staffId) : nullptr;
    if (!member) {
        LogError("Cannot find a staff; type=%d, id=%d", staffType, staffId);
        return;
    }
    char16_t own[kStaffNameSize];
    SafeWcscpy(own, kStaffNameSize, member->name);
    driverName->SetText(own);
    driverName2->SetText(own);
    if (!ShowDescriptionAndTabs(staffType, staffId))
        return;
    // The attributes are looked up by the member's itemId, not by the staffId used for the data.
    // When they are missing, the name and description already stand and only the driver's figures
    // stay empty.
    const DriverInfo* info = garage->GetStaffAttributes(member->itemId);
    if (!info) {
        LogError("Cannot find a driver; type=%d. id=%d", kStaffDriver, staffId);
        return;
    }
    ShowDataFigures(node);
    SetNumber(driverLevel, u"%d", info->level);
    // The bracket shows the experience for the next level: level 12 asks for 13, level 24 for 25.
    // From 25 on it stays at 25, so DriverExpForLevel is not asked beyond the top level.
    const int next = info->level >= kTopDriverLevel ? kTopDriverLevel : info->level + 1;
    char16_t text[kDriverTextSize];
    SafeSwprintf(text, kDriverTextSize, u"%d(%d)", info->experience, DriverExpForLevel(next));
    driverExp->SetText(text);
    for (int i = 0; i < kSkillCount; ++i)
        SetNumber(skillLabels[i], u"%d", GetDriverSkill(*info, i));
    ColourSkills(node);
}
