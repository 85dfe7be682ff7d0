#pragma once
// NewAgencyShopWindow: the staff agency ("newAgencyShopWin" of the garage), where the player hires
// race queens, drivers and engineers for a number of races. The list (AgencyListWindow
// "agencyListWin") shows every member of the staff data by type, the hired ones marked; a pick
// ("selectStaff <type> <id>") shows the member's name, skills and price; "hireStaff" checks and
// opens the confirmation ("confirmHireStaffWin", where a driver gets a name of 1 to 16
// characters), "doHireStaff" hires through the session and the answer comes back through the
// scene (OnHireResult). "openStaffInfoWin" shows the chosen member in the staff details window
// (DriverWindow "staffInfoWin").
//
//     agency->SetPreview(preview);          // once, by the scene
//     agency->OnHireResult(0);              // the scene's staff event: 0 hired, 3 too many
//
// Staff data: "staff.<name>" with "name" (the suffix of "staff_name_<name>"), "period" (races;
// 7 without), "skills", "price"; a member with "isAI" is never offered. Main thread only.

#include "screens/shop/ShopWindow.h"

class AgencyListWindow;
class DriverWindow;
class EditWidget;
class GarageHost;
class LabelWidget;
class PreviewWidget;

class NewAgencyShopWindow : public ShopWindow {
public:
    // A member's hire period without "period" in the data, races.
    static constexpr int kDefaultPeriod = 7;
    // The longest name a driver may be given.
    static constexpr int kMaxDriverName = 16;

    NewAgencyShopWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;

    // The hire's answer: 0 hired (the price is spent), 3 too many staff, others failed.
    void OnHireResult(int result);

    // The list again from the data and the hired staff.
    void RefreshStaffList();
    // Chooses a member and shows its name, price and skills.
    void ShowStaff(int staffType, int staffId);
    // The skill text of a member's "skills": "Attraction: 4, ..." or, for a driver,
    // "Base: Stamina, Merits:  Spirit  Intelligence".
    static std::u16string StaffSkillText(int staffType, const DataNode* skills);

    int GetStaffType() const { return staffType; }
    int GetStaffId() const { return staffId; }
    AgencyListWindow* GetList() const { return agencyListWin; }

private:
    // The action words' handlers.
    bool DoSelectStaff(Widget* source, DataNode* action);
    bool DoOpenStaffInfo(Widget* source, DataNode* action);
    bool DoConfirmHire(Widget* source, DataNode* action);
    bool DoHire(Widget* source, DataNode* action);

    void FillShopItems() override { RefreshStaffList(); }
    void ConfirmHire();
    void Hire();
    // The chosen member's data node, or null (logged "Cannot find staff.<name>").
    DataNode* ChosenNode() const;
    void Message(const char* key);

    int staffType = -1;                 // -1 none
    int staffId = 0;                    // 0 none
    AgencyListWindow* agencyListWin = nullptr;
    WindowWidget* staffDescWin = nullptr;
    LabelWidget* staffNameLabel = nullptr;
    LabelWidget* staffStatLabel = nullptr;
    LabelWidget* staffPriceMoneyImageLabel = nullptr;
    LabelWidget* staffPriceMoneyLabel = nullptr;
    LabelWidget* staffPriceCashImageLabel = nullptr;
    LabelWidget* staffPriceCashLabel = nullptr;
    DriverWindow* staffInfoWin = nullptr;
    WindowWidget* confirmHireStaffWin = nullptr;
    LabelWidget* agencyTypeLabel = nullptr;
    LabelWidget* periodLabel = nullptr;
    EditWidget* needNameEdit = nullptr;
};
