/*
 * Takes a hire from the list to the server's answer. A pick stores staffType and staffId, and the
 * price panel, the details window, the confirmation and the hire all work from that pair. Hiring
 * takes two actions: the first checks ownership and funds and opens the dialog, the second sends
 * the request. The answer arrives separately in OnHireResult, which spends the price and rebuilds
 * the list. Eval must run before the rest, because the bound widgets are used without null checks,
 * while host, preview and the garage may be null.
 */
#include "screens/staff/NewAgencyShopWindow.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "game/PartRules.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "net/ProtocolFields.h"
#include "screens/GarageHost.h"
#include "screens/PreviewWidget.h"
#include "screens/garage/GarageWindowText.h"
#include "screens/staff/AgencyListWindow.h"
#include "screens/staff/DriverWindow.h"
#include "ui/ActionTable.h"
#include "ui/AnchorGrid.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextSize = 260;
// Hire results of the server.
constexpr int kHired = 0;
// Results other than these two share the general failure message in OnHireResult.
constexpr int kTooManyStaff = 3;

// Null while there is no scene manager; callers then skip opening or closing the dialog and carry
// on.
WindowManager* AgencyWindowManager()
{
    SceneManager* manager = GetSceneManager();
    return manager ? manager->GetWindowManager() : nullptr;
}

const char* CatalogName(int staffType, int staffId)
{
    const char* typeName = StaffTypeName(staffType);
    return typeName ? IdCatalog::NameOf(typeName, staffId) : nullptr;
}

// The separator goes in front of each item but the first, so no caller has to know whether its
// item is the last: "A: 1", then "A: 1, B: 2".
void AppendItem(std::u16string& text, const std::u16string& item)
{
    if (!text.empty())
        text += u", ";
    text += item;
}

// The node's name picks the label and its value the number: "attraction" with 4 gives the text of
// "str_attraction" followed by ": 4". A node without a value counts as 0, and so does one that
// does not start with a number, since atoi gives 0 for it.
std::u16string SkillValue(const DataNode* skill)
{
    char16_t value[kTextSize];
    SafeSwprintf(value, kTextSize, u"%s: %d", LookupStringf("str_%s", skill->Name()), std::atoi(skill->Value("0")));
    return value;
}

}  // namespace

void NewAgencyShopWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    ReadPreviewBounds(node, *this, previewRect);
    RequireChild("agencyListWin", agencyListWin);
    RequireChild("staffDescWin", staffDescWin);
    RequireChild("staffNameLabel", staffNameLabel);
    RequireChild("staffStatLabel", staffStatLabel);
    RequireChild("staffPriceMoneyImageLabel", staffPriceMoneyImageLabel);
    RequireChild("staffPriceMoneyLabel", staffPriceMoneyLabel);
    RequireChild("staffPriceCashImageLabel", staffPriceCashImageLabel);
    RequireChild("staffPriceCashLabel", staffPriceCashLabel);
    RequireChild("staffInfoWin", staffInfoWin);
    RequireChild("confirmHireStaffWin", confirmHireStaffWin);
    RequireChild("agencyTypeLabel", agencyTypeLabel);
    RequireChild("periodLabel", periodLabel);
    RequireChild("needNameEdit", needNameEdit);
    needNameEdit->SetMaxLength(kStaffNameSize);
}

void NewAgencyShopWindow::Show()
{
    WindowWidget::Show();
    if (PreviewWidget* shown = TakePreview())
        shown->SetAgencyShopStage();
    // The details wait for a pick.
    staffDescWin->SetVisible(staffId >= 1);
    // A false return means no request is under way, so the list is built at once. Otherwise it is
    // left to FillShopItems, which calls the same method.
    if (!RequestShopItems())
        RefreshStaffList();
}

void NewAgencyShopWindow::RefreshStaffList()
{
    // Rows are appended downwards, so the old ones must go first and each type's header must be
    // added before its members.
    agencyListWin->DeleteChildren();
    GarageModel* garage = GetGarageModel();
    DataNode* root = GetDataRoot();
    for (int type = 0; type < kStaffTypeCount; ++type) {
        const char* typeName = StaffTypeName(type);
        agencyListWin->AddTypeHeader(typeName);
        std::vector<std::string> names;
        IdCatalog::GetNames(typeName, names);
        if (names.empty()) {
            agencyListWin->AddNoContentRow();
            continue;
        }
        for (const std::string& name : names) {
            const DataNode* node = root ? root->FindPathf("staff.%s", name.c_str()) : nullptr;
            // A catalog name without data costs only its own row; the loop goes on with the next
            // name.
            if (!node) {
                LogError("cannot find image definition [staff.%s]", name.c_str());
                continue;
            }
            if (node->FindChild("isAI"))
                continue;
            // The id comes from the catalog, not from the loop position, so skipped names do not
            // shift the ids that the rows send back in "selectStaff".
            const int id = IdCatalog::IdOf(typeName, name.c_str());
            // Without a garage the whole list is shown as not hired.
            const bool hired = garage && garage->HasStaff(type, id);
            agencyListWin->AddStaffRow(type, id, LookupStringf("staff_name_%s", node->GetString("name", "")), hired);
        }
    }
    // Runs once after the last row, so that the range covers the finished list.
    agencyListWin->UpdateScrollRange();
    // The keys start on the list, also when it arrives after the window opened.
    if (IsShown())
        FocusFirstEntry(agencyListWin->GetAnchorGrid());
}

// Gives an empty text for a member without "skills". Drivers are described by base and merits, the
// other types by a number for each skill.
std::u16string NewAgencyShopWindow::StaffSkillText(int type, const DataNode* skills)
{
    std::u16string text;
    if (!skills)
        return text;
    if (type != kStaffDriver) {
        for (const DataNode* skill = skills->FirstChild(); skill; skill = skill->Next()) {
            // An engineer's skills come in groups: each group's skills are listed.
            const DataNode* first = skill->FirstChild();
            // Depth tells a group from a skill: an entry is a group when its first child has a
            // child of its own. Only the first child is tested, so a group must not mix plain
            // entries with skills. Group names themselves are not printed.
            if (first && first->FirstChild()) {
                for (const DataNode* inner = first; inner; inner = inner->Next())
                    AppendItem(text, SkillValue(inner));
            } else {
                AppendItem(text, SkillValue(skill));
            }
        }
        return text;
    }
    if (const char* base = skills->GetString("base", nullptr)) {
        char16_t item[kTextSize];
        SafeSwprintf(item, kTextSize, u"%s: %s", LookupString("str_base"), LookupStringf("str_%s", base));
        AppendItem(text, item);
    }
    if (const DataNode* merits = skills->FindChild("merits")) {
        // All merits form a single item with spaces between them, so AppendItem puts its comma
        // only between the base and the merits. An empty "merits" node still gives the heading and
        // its colon.
        std::u16string item = LookupString("str_merits");
        item += u":";
        for (const DataNode* merit = merits->FirstChild(); merit; merit = merit->Next()) {
            item += u" ";
            item += LookupStringf("str_%s", merit->Name());
        }
        AppendItem(text, item);
    }
    return text;
}

void NewAgencyShopWindow::ShowStaff(int type, int id)
{
    // The pair is stored before the lookup because ChosenNode reads these fields and takes no
    // arguments.
    staffType = type;
    staffId = id;
    const DataNode* node = ChosenNode();
    if (!node)
        return;
    staffNameLabel->SetText(LookupStringf("staff_name_%s", node->GetString("name", "")));
    Price price;
    GetStaffPrice(type, id, price);
    char16_t amount[kTextSize];
    FormatThousands(amount, kTextSize, price.money);
    staffPriceMoneyLabel->SetText(amount);
    // A currency that the price does not use disappears together with its picture: 5000 money and
    // 0 cash shows only the money pair.
    staffPriceMoneyLabel->SetVisible(price.money > 0);
    staffPriceMoneyImageLabel->SetVisible(price.money > 0);
    FormatThousands(amount, kTextSize, price.cash);
    staffPriceCashLabel->SetText(amount);
    staffPriceCashLabel->SetVisible(price.cash > 0);
    staffPriceCashImageLabel->SetVisible(price.cash > 0);
    staffDescWin->SetVisible(true);
    if (preview)
        preview->ShowStaffMember(type, id, "shop");
    staffStatLabel->SetText(StaffSkillText(type, node->FindChild("skills")));
}

// The node is looked up anew on each call and not kept, so callers must handle null even after an
// earlier success.
DataNode* NewAgencyShopWindow::ChosenNode() const
{
    const char* name = CatalogName(staffType, staffId);
    DataNode* root = GetDataRoot();
    DataNode* node = name && root ? root->FindPathf("staff.%s", name) : nullptr;
    if (!node)
        LogError("Cannot find staff.%s", name ? name : "");
    return node;
}

void NewAgencyShopWindow::Message(const char* key)
{
    if (host)
        host->ShowMessage(LookupString(key), 0);
}

// The checks run in a fixed order and the first that fails ends the attempt. Ownership comes
// before funds, so a player who already has the member is told that, even when short of money.
void NewAgencyShopWindow::ConfirmHire()
{
    if (staffId < 1)
        return;
    const DataNode* node = ChosenNode();
    if (!node)
        return;
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return;
    if (garage->HasStaff(staffType, staffId)) {
        Message("str_already_owned_staff");
        return;
    }
    Price price;
    GetStaffPrice(staffType, staffId, price);
    // Each currency must cover its own part: with a price of 5000 money and 10 cash, 6000 money
    // and 9 cash is refused. Having exactly the price is enough.
    if (garage->GetMoney() < price.money || garage->GetCash() < price.cash) {
        Message("str_insufficient_funds");
        return;
    }
    agencyTypeLabel->SetText(LookupStringf("staff_%s", StaffTypeName(staffType)));
    // The edit is filled for every type, because Hire takes the member's name from it. For a
    // driver the text is only a suggestion; for the others it is locked.
    needNameEdit->SetText(LookupStringf("staff_name_%s", node->GetString("name", "")));
    needNameEdit->SetReadOnly(staffType != kStaffDriver);
    char16_t period[kTextSize];
    // The string table's text serves as the format here, so each translation must keep exactly one
    // int conversion for the number of races.
    SafeSwprintf(period, kTextSize, LookupString("str_hire_period_format"), node->GetInt("period", kDefaultPeriod));
    periodLabel->SetText(period);
    if (WindowManager* windows = AgencyWindowManager())
        windows->OpenModal(confirmHireStaffWin);
}

void NewAgencyShopWindow::Hire()
{
    // Looked up again, since the dialog was open in between; if the data or the garage is gone,
    // nothing is sent and the dialog stays.
    const DataNode* node = ChosenNode();
    GarageModel* garage = GetGarageModel();
    if (!node || !garage)
        return;
    StaffItem member;
    SafeWcscpy(member.name, kStaffNameSize, needNameEdit->GetText());
    member.staffType = staffType;
    member.staffId = staffId;
    member.itemId = 0;
    member.expirations = node->GetInt("period", kDefaultPeriod);
    member.permanence = 0;
    // A driver is sent as installed, the other types as not installed.
    member.isInstalled = staffType == kStaffDriver ? 1 : 0;
    // The dialog goes and the wait starts before the request: offline the answer (and its
    // message box) comes inside the call, and must not be closed as the dialog.
    if (WindowManager* windows = AgencyWindowManager())
        windows->CloseTopModal();
    if (host)
        host->ShowWaitResponse(kWaitMs);
    // member is a local, so its address is good only for the length of this call.
    garage->HireStaff(1, &member);
}

void NewAgencyShopWindow::OnHireResult(int result)
{
    // The wait ends first, whatever the result, so that it does not stand over the message shown
    // below.
    if (host)
        host->HideWaitResponse();
    if (result == kHired) {
        Price price;
        GetStaffPrice(staffType, staffId, price);
        if (GarageModel* garage = GetGarageModel()) {
            // The local balances drop only here, on success, so a refused hire costs nothing. This
            // has to come before UpdateMoneyDisplay, which would otherwise show the old amounts.
            garage->SpendMoney(price.money);
            garage->SpendCash(price.cash);
        }
        if (host) {
            host->UpdateMoneyDisplay();
            host->UpdateCurrentCarLabel();
        }
        Message("str_hire_success");
        // Rebuilding reads HasStaff again for each row, which is how a hired member's row changes
        // its look.
        RefreshStaffList();
    } else if (result == kTooManyStaff) {
        Message("str_hire_failure_overflow");
    } else {
        Message("str_hire_failure");
    }
}

bool NewAgencyShopWindow::HandleAction(Widget* source, DataNode* action)
{
    // The table is static and shared by all instances, so it holds member pointers and Run gets
    // the object. Words it does not handle go on to WindowWidget.
    static const ActionTable<NewAgencyShopWindow> kActions = {
        {"selectStaff", &NewAgencyShopWindow::DoSelectStaff},
        {"focusStaff", &NewAgencyShopWindow::DoSelectStaff},
        {"openStaffInfoWin", &NewAgencyShopWindow::DoOpenStaffInfo},
        {"hireStaff", &NewAgencyShopWindow::DoConfirmHire},
        {"doHireStaff", &NewAgencyShopWindow::DoHire},
    };
    return kActions.Run(*this, source, action) || WindowWidget::HandleAction(source, action);
}

bool NewAgencyShopWindow::DoSelectStaff(Widget*, DataNode* action)
{
    std::string word, a1, a2, a3;
    SplitActionArgs(action, word, a1, a2, a3);
    // Both numbers whole, or the pick is no pick: "3x" is not staff 3.
    int type = 0, id = 0;
    // "selectStaff 1 2" arrives as a1 "1" and a2 "2" and becomes ShowStaff(1, 2). A refused pick
    // leaves the previous choice and its panel as they were.
    if (ParseActionNumber(a1.c_str(), type) && ParseActionNumber(a2.c_str(), id))
        ShowStaff(type, id);
    else
        LogError("NewAgencyShopWindow: %s refused, not two numbers; args=%s %s", word.c_str(), a1.c_str(), a2.c_str());
    return true;
}

bool NewAgencyShopWindow::DoOpenStaffInfo(Widget*, DataNode*)
{
    // Without a pick the action still counts as handled and nothing opens. With one, the window is
    // filled before it is opened.
    if (staffId >= 1) {
        staffInfoWin->ShowAgencyStaff(staffType, staffId);
        if (WindowManager* windows = AgencyWindowManager())
            windows->OpenModal(staffInfoWin);
    }
    return true;
}

bool NewAgencyShopWindow::DoConfirmHire(Widget*, DataNode*)
{
    ConfirmHire();
    return true;
}

// A driver needs a name of 1 to 16 characters before the hire goes out.
bool NewAgencyShopWindow::DoHire(Widget*, DataNode*)
{
    // Only a driver's name can be edited, so only that one is checked. A refusal returns before
    // Hire closes the dialog, and the player can correct the name there.
    if (staffType == kStaffDriver) {
        const std::size_t length = WcsLength(needNameEdit->GetText());
        if (length < 1 || length > static_cast<std::size_t>(kMaxDriverName)) {
            Message("str_need_drivername");
            return true;
        }
    }
    Hire();
    return true;
}
