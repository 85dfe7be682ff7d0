/*
 * Runs the garage's community screen: friends and muted players, the club with its member list and
 * club search, and the mailbox. Action words from the UI definition and the popups enter through
 * HandleAction, whose handlers ask the session's CommunityModel to act or switch a view. Questions
 * and text entry go through the garage host and come back with their word in OnConfirmed and
 * OnInputResult. The model owns the data, and the widgets are refilled from it by RefreshList,
 * FillClubMembers, FillMailList and OnClubList. Eval has to run before the rest, because it
 * resolves the child widgets that the other methods use without testing them.
 */
#include "screens/community/CommunityWindow.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "game/GameDataHelpers.h"
#include "game/session/CommunityModel.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "net/ProtocolFields.h"
#include "screens/GarageHost.h"
#include "screens/PlayerMenu.h"
#include "ui/ActionTable.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/UiContext.h"
#include "ui/WListWidget.h"
#include "ui/WindowManager.h"

#include <cstdlib>
#include <cstring>

namespace {

// How long the host may show its wait notice for a club page or a mail. OnClubList and
// OnMailSendResult take it down earlier when the answer arrives.
constexpr int kWaitMs = 5000;
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
// Characters the edits take (the session cuts what it sends further).
constexpr int kClubNameChars = 21;
// CreateClub sizes its two description buffers from this constant as well, so the edit's limit and
// the buffers change together.
constexpr int kClubDescChars = 81;
constexpr int kMailToChars = 17;
constexpr int kMailSubjectChars = 20;
constexpr int kMailContentChars = 200;
constexpr int kAddUserChars = 17;
constexpr int kClubMessageChars = 64;
// Edit operations of the session's lists.
constexpr int kAdd = 0;
constexpr int kRemove = 1;
// On a club applicant, raising means accepting the request and removing means rejecting it (see
// DoClubMemberList).
constexpr int kRaise = 2;
constexpr int kLower = 3;
// Mail actions.
constexpr int kMarkRead = 0;
// These two go to MailAction, the four above to EditCommunityList. The values overlap (kRemove and
// kDeleteMail are both 1), so a constant from the wrong group compiles and does something else.
constexpr int kDeleteMail = 1;

const float kOnlineColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kOfflineColour[4] = {0.1f, 0.1f, 0.1f, 1.0f};

// Shared by all community windows. Null means the system time.
CommunityWindow::Clock gClock = nullptr;

std::time_t Now()
{
    return gClock ? gClock() : std::time(nullptr);
}

// Gives null for a null item, an id that is not found or a widget that is no label, so callers
// have a single pointer to test.
LabelWidget* ItemLabel(Widget* item, const char* id)
{
    return item ? dynamic_cast<LabelWidget*>(item->FindWidget(id)) : nullptr;
}

void SetItemText(Widget* item, const char* id, const char16_t* text)
{
    if (LabelWidget* label = ItemLabel(item, id))
        label->SetText(text);
}

void SetItemVisible(Widget* item, const char* id, bool shown)
{
    if (Widget* widget = item ? item->FindWidget(id) : nullptr)
        widget->SetVisible(shown);
}

// Copies the text, cut to the given number of characters, with null read as empty. With chars 21,
// a text of 30 characters keeps its first 21.
std::u16string Bounded(const char16_t* text, std::size_t chars)
{
    std::u16string out(text ? text : u"");
    if (out.size() > chars)
        out.resize(chars);
    return out;
}

}  // namespace

CommunityWindow::CommunityWindow() = default;

CommunityWindow::~CommunityWindow()
{
    // A popup still open belongs to the window manager's popup slot until it goes.
    if (WindowManager* manager = GetUiWindowManager()) {
        for (const auto* popup : {&friendsPopup, &clubPopup, &mutesPopup}) {
            // Compared by address, so a popup that another window has opened stays open.
            if (*popup && manager->GetPopup() == popup->get())
                manager->ClosePopup();
        }
    }
}

// The replacement lasts until the next call and changes the days that FillMailList shows. Passing
// null brings the system time back.
void CommunityWindow::SetClock(Clock clock)
{
    gClock = clock;
}

void CommunityWindow::Eval(DataNode* node)
{
    // The base class goes first: the RequireChild calls below look up children by id, and those
    // are built from the definition.
    WindowWidget::Eval(node);
    host = FindGarageHost();
    RequireChild("communityTab", communityTab);
    RequireChild("showOnlineOnlyCheck", showOnlineOnlyCheck);
    RequireChild("communityList", communityList);
    RequireChild("communityAddBtn", communityAddBtn);
    RequireChild("clubListWin", clubListWin);
    RequireChild("clubList", clubList);
    RequireChild("joinClubBtn", joinClubBtn);
    RequireChild("createClubBtn", createClubBtn);
    RequireChild("clubMemberWin", clubMemberWin);
    RequireChild("clubNameLabel", clubNameLabel);
    RequireChild("clubMemberList", clubMemberList);
    RequireChild("pageOfClubList", pageOfClubList);
    RequireChild("clubSearchEdit", clubSearchEdit);
    RequireChild("quitClubBtn", quitClubBtn);
    RequireChild("banClubBtn", banClubBtn);
    RequireChild("disbandClubBtn", disbandClubBtn);
    RequireChild("clubShowOnlineOnlyCheck", clubShowOnlineOnlyCheck);
    RequireChild("clubCreateWin", clubCreateWin);
    RequireChild("clubNameEdit", clubNameEdit);
    RequireChild("clubDescEdit", clubDescEdit);
    RequireChild("mailListWin", mailListWin);
    RequireChild("mailList", mailList);
    RequireChild("mailReadWin", mailReadWin);
    RequireChild("mailFromLabel", mailFromLabel);
    RequireChild("mailSubjectLabel", mailSubjectLabel);
    RequireChild("mailContentLabel", mailContentLabel);
    RequireChild("mailWriteWin", mailWriteWin);
    RequireChild("mailToEdit", mailToEdit);
    RequireChild("mailSubjectEdit", mailSubjectEdit);
    RequireChild("mailContentEdit", mailContentEdit);
    // The edits count their terminator.
    clubSearchEdit->SetMaxLength(kClubNameChars + 1);
    clubNameEdit->SetMaxLength(kClubNameChars + 1);
    clubDescEdit->SetMaxLength(kClubDescChars + 1);
    mailToEdit->SetMaxLength(kMailToChars + 1);
    mailSubjectEdit->SetMaxLength(kMailSubjectChars + 1);
    mailContentEdit->SetMaxLength(kMailContentChars + 1);
    const struct {
        const char* id;
        std::unique_ptr<PopupMenuWindow>* popup;
    } popups[] = {{"newFriendsPopup", &friendsPopup}, {"newClubPopup", &clubPopup}, {"newMutesPopup", &mutesPopup}};
    // A popup without a definition is logged and its pointer stays null. GetPopup then returns
    // null and ShowUserPopup does nothing for that tab, while the rest of the window works. The
    // action target sends the words picked in a popup to this window's HandleAction.
    for (const auto& p : popups) {
        DataNode* definition = FindDefinitionById("popupMenuWindow", p.id);
        if (!definition) {
            LogError("CommunityWindow: no popup definition; id=%s", p.id);
            continue;
        }
        *p.popup = std::make_unique<PopupMenuWindow>();
        (*p.popup)->Eval(definition);
        (*p.popup)->SetActionTarget(this);
    }
    FillMailList();
}

void CommunityWindow::Show()
{
    WindowWidget::Show();
    if (SceneManager* manager = GetSceneManager())
        manager->AddUpdatedWidget(this);
    // Showing the window shows its child windows: the mailbox starts on its list.
    ShowView("mail", "list");
    // Comes last because it ends in RefreshList, which does nothing while the window is hidden.
    SetTab("friends");
}

void CommunityWindow::Hide()
{
    WindowWidget::Hide();
    if (SceneManager* manager = GetSceneManager())
        manager->RemoveUpdatedWidget(this);
}

// Carries out the member list rebuild that FillClubMembers put off during a row's own action. The
// flag is no counter: several requests within a frame lead to one rebuild.
void CommunityWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    if (memberRefreshPending) {
        memberRefreshPending = false;
        FillClubMembers();
    }
}

PopupMenuWindow* CommunityWindow::GetPopup(int kind) const
{
    switch (kind) {
    case kFriends: return friendsPopup.get();
    case kMutes: return mutesPopup.get();
    case kClub: return clubPopup.get();
    default: return nullptr;
    }
}

// The list kinds double as tab indices: SetTab passes a kind to SelectTab and this reads it back.
// Reordering the tabs in the UI definition therefore means changing the kinds too.
int CommunityWindow::CurrentKind() const
{
    return communityTab->GetSelectedTab();
}

void CommunityWindow::Message(const char* key)
{
    if (host)
        host->ShowMessage(LookupString(key), 0);
}

// The word in okAction has to be one that OnConfirmed compares against. Without a host no question
// appears and nothing is carried out.
void CommunityWindow::Confirm(const char16_t* text, const char* okAction)
{
    if (host)
        host->OpenConfirmWindow(text, okAction, "closeModal", nullptr);
}

void CommunityWindow::SetTab(const char* name)
{
    const std::string tab = name ? name : "";
    const int kind = tab == "friends" ? kFriends : tab == "mutes" ? kMutes : tab == "club" ? kClub : -1;
    if (kind < 0) {
        LogError("unknown community tab %s", tab.c_str());
        return;
    }
    // Selected before the refresh, because RefreshList ignores a kind that is not the current tab.
    // An unknown name leaves both the tab and the list as they were.
    communityTab->SelectTab(kind);
    RefreshList(kind);
}

// Searches the kind's list from the start, comparing with PlayerName's Matches. The result points
// into the model's own list, so take what you need from it before an edit that can change that
// list. Null covers no session, no list, no name and no match.
const CommunityMember* CommunityWindow::FindMember(int kind, const char16_t* name) const
{
    CommunityModel* community = GetCommunityModel();
    const auto* list = community ? community->GetCommunityList(kind) : nullptr;
    if (!list || !name)
        return nullptr;
    const PlayerName wanted(name);
    for (const auto& entry : *list) {
        if (wanted.Matches(entry.second))
            return &entry.second;
    }
    return nullptr;
}

int CommunityWindow::ListSize(int kind) const
{
    CommunityModel* community = GetCommunityModel();
    const auto* list = community ? community->GetCommunityList(kind) : nullptr;
    return list ? static_cast<int>(list->size()) : 0;
}

// Reads the name from whichever list is in view: the friends or mutes table, the club search
// results (there it is a club's name) or the club members. The club creation view has no selection
// and gives null, as does an empty text. For the club views the pointer leads into selectedName,
// which the next call overwrites, and for the table into the table's own cell. Callers copy the
// name before doing anything that may refresh a list.
const char16_t* CommunityWindow::GetSelectedName() const
{
    const char16_t* name = nullptr;
    if (CurrentKind() != kClub) {
        name = communityList->GetSelectedCellText(0);
    } else if (clubListWin->IsVisible()) {
        LabelWidget* label = ItemLabel(clubList->GetItem(clubList->GetSelected()), "clubNameLabel");
        if (label) {
            selectedName = label->GetText();
            name = selectedName.c_str();
        }
    } else if (clubMemberWin->IsVisible()) {
        LabelWidget* label = ItemLabel(clubMemberList->GetItem(clubMemberList->GetSelected()), "memberNameLabel");
        if (label) {
            selectedName = label->GetText();
            name = selectedName.c_str();
        }
    }
    return name && name[0] ? name : nullptr;
}

// Redraws one tab from the model and keeps the selected player where possible. Friends and mutes
// share one table. The club tab shows the club search when the player has no club, and otherwise
// the member view with the buttons that fit the player's grade.
void CommunityWindow::RefreshList(int kind)
{
    // A hidden window redraws when it is shown again.
    if (kind != CurrentKind() || !IsVisible())
        return;
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    // Copied before Clear, since the name may point into a cell that Clear removes.
    const std::u16string remembered = Bounded(GetSelectedName(), kPlayerNameSize - 1);
    if (kind == kFriends || kind == kMutes) {
        communityList->Clear();
        if (const auto* list = community->GetCommunityList(kind)) {
            for (const auto& entry : *list) {
                const CommunityMember& member = entry.second;
                // The filter affects only the rows. A selected player who is offline loses the
                // selection when the box is checked, because no row is found for the name below.
                if (showOnlineOnlyCheck->isChecked && member.online == 0)
                    continue;
                char16_t name[kPlayerNameSize];
                SafeWcscpy(name, kPlayerNameSize, member.name);
                const int row = communityList->AddItem(name);
                communityList->SetRowColor(row, member.online != 0 ? kOnlineColour : kOfflineColour);
                communityList->SetCellText(row, 1, StatusText(static_cast<int>(member.online)));
            }
        }
        // Sorting moves the rows, so indices returned by AddItem no longer hold afterwards. The
        // old selection is looked up by name for that reason, and only after the sort.
        communityList->SortByColumn(0);
        if (!remembered.empty()) {
            const int row = communityList->FindRow(remembered.c_str(), 0);
            if (row >= 0)
                communityList->SelectRow(row);
        }
        // Counts the model's list and not the rows shown: a full list keeps the button disabled
        // even when the online filter leaves three rows.
        communityAddBtn->SetEnabled(ListSize(kind) < kMaxListEntries);
        return;
    }
    if (!community->HasClub()) {
        ShowView("club", "list");
        return;
    }
    ShowView("club", "member");
    clubNameLabel->SetText(community->GetClubName());
    // An owner cannot leave the club, only disband it, so the quit button and the two owner
    // buttons are shown in turn and never together.
    const bool owner = community->GetClubGrade() == kGradeOwner;
    quitClubBtn->SetVisible(!owner);
    banClubBtn->SetVisible(owner);
    disbandClubBtn->SetVisible(owner);
    FillClubMembers();
}

// Rebuilds the member rows from the model and selects the same player again by name. Applicants
// get an empty list, and a player without a grade above applicant is treated likewise. A row for
// an applicant carries the accept and reject buttons in place of the status text.
void CommunityWindow::FillClubMembers()
{
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    // The acting row's button is still on the stack: its list is rebuilt in the next frame.
    if (inMemberAction) {
        memberRefreshPending = true;
        return;
    }
    const int grade = static_cast<int>(community->GetClubGrade());
    if (grade <= kGradeApplicant) {
        clubMemberList->DeleteChildren();
        return;
    }
    std::u16string remembered;
    // Read before DeleteChildren, which removes the row that holds the label.
    if (LabelWidget* label = ItemLabel(clubMemberList->GetItem(clubMemberList->GetSelected()), "memberNameLabel"))
        remembered = Bounded(label->GetText().c_str(), kPlayerNameSize - 1);
    clubMemberList->DeleteChildren();
    const auto* list = community->GetCommunityList(kClub);
    if (!list)
        return;
    for (const auto& entry : *list) {
        const CommunityMember& member = entry.second;
        if (clubShowOnlineOnlyCheck->isChecked && member.online == 0)
            continue;
        // Pending requests are for the owner alone, who is the one to accept or reject them.
        if (member.grade == kGradeApplicant && grade != kGradeOwner)
            continue;
        Widget* item = clubMemberList->AddItem();
        if (!item)
            return;
        SetItemVisible(item, "memberOwnerLabel", member.grade == kGradeOwner);
        char16_t name[kPlayerNameSize];
        SafeWcscpy(name, kPlayerNameSize, member.name);
        if (LabelWidget* label = ItemLabel(item, "memberNameLabel")) {
            label->SetText(name);
            label->SetFrontColor(member.online != 0 ? kOnlineColour : kOfflineColour);
        }
        SetItemText(item, "memberStatusLabel", StatusText(static_cast<int>(member.online)));
        SetItemVisible(item, "memberStatusLabel", member.grade != kGradeApplicant);
        SetItemVisible(item, "memberJoinAcceptBtn", member.grade == kGradeApplicant);
        SetItemVisible(item, "memberJoinRejectBtn", member.grade == kGradeApplicant);
        // The new row was added last, so its index is the count less one: with four rows now in
        // the list, row 3 is selected.
        if (!remembered.empty() && remembered == name)
            clubMemberList->Select(clubMemberList->GetItemCount() - 1);
    }
}

// Asks for a zero-based page of the club list, or of the search results while searchText is set.
// That is why paging stays inside a search until it is reset. clubPage does not move here:
// OnClubList sets it when the page arrives.
void CommunityWindow::RequestClubPage(int page)
{
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    // The wait starts first: offline the page arrives inside the request and ends it.
    if (host)
        host->ShowWaitResponse(kWaitMs);
    if (searchText.empty())
        community->RequestClubList(page, kClubsPerPage);
    else
        community->SearchClubs(page, kClubsPerPage, searchText.c_str());
}

// Takes over an arrived page: remembers its position for the paging buttons, rebuilds the rows and
// ends the wait, also when there are no clubs. The page is zero-based but shown from one, so page
// 0 of 3 reads "1/3", and no pages at all read "0/0".
void CommunityWindow::OnClubList(int pageCount, int page, int count, const ClubEntry* clubs)
{
    clubPage = page;
    clubPageCount = pageCount;
    char16_t text[32];
    if (pageCount == 0)
        SafeSwprintf(text, 20, u"0/0");
    else
        SafeSwprintf(text, 20, u"%d/%d", page + 1, pageCount);
    pageOfClubList->SetText(text);
    clubList->DeleteChildren();
    for (int i = 0; clubs && i < count; ++i) {
        const ClubEntry& club = clubs[i];
        Widget* item = clubList->AddItem();
        if (!item)
            break;
        // Used in turn for the club name, the description and the master's name, so
        // kClubIntroductionSize has to be at least as large as the other two sizes.
        char16_t value[kClubIntroductionSize];
        if (LabelWidget* label = ItemLabel(item, "clubNameLabel")) {
            SafeWcscpy(value, kClubNameSize, club.clubName);
            label->SetText(value);
            SafeWcscpy(value, kClubIntroductionSize, club.description);
            label->SetTooltipText(value, true, true);
        }
        SafeWcscpy(value, kPlayerNameSize, club.masterName);
        SetItemText(item, "clubMasterLabel", value);
        SafeSwprintf(text, 32, u"%d %s", static_cast<int>(club.memberCount), LookupString("str_player_count"));
        SetItemText(item, "clubNumMemberLabel", text);
        // "YYYYMMDDhhmmss": the date as "YY.MM.DD"; a shorter stamp shows nothing.
        const char* stamp = club.timeStamp;
        text[0] = 0;
        // The length is measured with a bound, as the field may fill its array without a
        // terminator. "20090315120000" gives "09.03.15": characters 2 and 3 are the year, 4 and 5
        // the month, 6 and 7 the day.
        if (strnlen(stamp, kTimeStampSize) >= kTimeStampSize - 1)
            SafeSwprintf(text, 32, u"%c%c.%c%c.%c%c", stamp[2], stamp[3], stamp[4], stamp[5], stamp[6], stamp[7]);
        SetItemText(item, "clubCreateDateLabel", text);
    }
    if (host)
        host->HideWaitResponse();
}

// Rebuilds the rows in the order of the model's mailbox, which ReadMail relies on: it takes a
// clicked row's index as the index of the mail. Sorting or skipping rows here would open the wrong
// mail.
void CommunityWindow::FillMailList()
{
    mailList->DeleteChildren();
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    const std::time_t now = Now();
    for (const MailItem& mail : community->GetMail()) {
        Widget* item = mailList->AddItem();
        if (!item)
            return;
        // One buffer serves all the texts of a row, so kMailTextSize has to cover the largest
        // bound used below.
        char16_t text[kMailTextSize];
        SafeSwprintf(text, 32, u"%d", static_cast<int>(mail.mailId));
        SetItemText(item, "idLabel", text);
        // The id only names the mail for deleting; it is not for the player.
        SetItemVisible(item, "idLabel", false);
        SafeWcscpy(text, kPlayerNameSize, mail.senderName);
        SetItemText(item, "fromLabel", text);
        SafeWcscpy(text, kMailTitleSize, mail.title);
        SetItemText(item, "subjectLabel", text);
        SetItemVisible(item, "newLabel", mail.read == 0);
        // A time that does not parse shows no days (ParseTimestamp logs it).
        text[0] = 0;
        if (const std::time_t sent = ParseTimestamp(mail.timeStamp); sent != 0) {
            // The division drops the part of a day already begun. A mail sent 3 days and 5 hours
            // ago has days 3 and shows kMailDays less 3.
            const std::int64_t days = static_cast<std::int64_t>(now - sent) / kSecondsPerDay;
            SafeSwprintf(text, 64, u"%d %s", static_cast<int>(kMailDays - days), LookupString("str_days"));
        }
        SetItemText(item, "remainDateLabel", text);
    }
}

// Opens the mail of a clicked row and keeps its id in currentMailId for DoDeleteMail. An index
// outside the mailbox, such as the -1 of an action without one, is logged and the view stays as it
// is.
void CommunityWindow::ReadMail(int index)
{
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    const auto& mails = community->GetMail();
    if (index < 0 || index >= static_cast<int>(mails.size())) {
        LogError("CommunityWindow: no such mail; index=%d count=%d", index, static_cast<int>(mails.size()));
        return;
    }
    ShowView("mail", "read");
    // A copy and not a reference, so the fields below stay valid whatever MailAction does to the
    // mailbox.
    const MailItem mail = mails[static_cast<std::size_t>(index)];
    char16_t text[kMailTextSize];
    SafeWcscpy(text, kPlayerNameSize, mail.senderName);
    mailFromLabel->SetText(text);
    SafeWcscpy(text, kMailTitleSize, mail.title);
    mailSubjectLabel->SetText(text);
    SafeWcscpy(text, kMailTextSize, mail.text);
    mailContentLabel->SetText(text);
    currentMailId = mail.mailId;
    // Only an unread mail is reported. The row's "new" mark goes when the list is next filled.
    if (mail.read == 0)
        community->MailAction(kMarkRead, mail.mailId);
}

void CommunityWindow::DeleteCheckedMails()
{
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    // The ids are collected before the first deletion, so the loop over the rows is over by the
    // time a change of the mailbox could rebuild them.
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < mailList->GetItemCount(); ++i) {
        Widget* item = mailList->GetItem(i);
        auto* check = dynamic_cast<CheckWidget*>(item->FindWidget("mailCheck"));
        LabelWidget* id = ItemLabel(item, "idLabel");
        // The id comes back from the hidden label's text. An id above the int range was printed as
        // negative and still survives: 4294967295 is written as "-1", which strtoul wraps and the
        // cast to 32 bits turns into 4294967295 again.
        if (check && check->isChecked && id)
            ids.push_back(static_cast<std::uint32_t>(std::strtoul(Utf16ToUtf8(id->GetText()).c_str(), nullptr, 10)));
    }
    for (std::uint32_t id : ids)
        community->MailAction(kDeleteMail, id);
    FillMailList();
}

// Result 0 leaves the write form for the list. Result 1 shows its message and keeps the form with
// its text, so the player can correct the recipient. Other results just end the wait.
void CommunityWindow::OnMailSendResult(int result)
{
    if (host)
        host->HideWaitResponse();
    if (result == 0) {
        Message("str_mail_sent_okay");
        ShowView("mail", "list");
    } else if (result == 1) {
        Message("str_not_exist");
    }
}

// Shows one child window of the mailbox or the club tab and hides its siblings. An unknown sub
// name hides all three, and an unknown view changes nothing. Entering a list also loads it, and
// entering a form empties it, so texts meant for a form are set after this call.
void CommunityWindow::ShowView(const char* view, const char* sub)
{
    const std::string v = view ? view : "";
    const std::string s = sub ? sub : "";
    if (v == "mail") {
        mailListWin->SetVisible(s == "list");
        mailReadWin->SetVisible(s == "read");
        mailWriteWin->SetVisible(s == "write");
        if (s == "list") {
            FillMailList();
        } else if (s == "write") {
            mailToEdit->SetText(u"");
            mailSubjectEdit->SetText(u"");
            mailContentEdit->SetText(u"");
            mailToEdit->SetState(Widget::kStatePushed);
        }
    } else if (v == "club") {
        clubListWin->SetVisible(s == "list");
        clubMemberWin->SetVisible(s == "member");
        clubCreateWin->SetVisible(s == "create");
        if (s == "list") {
            // Asks for the page last shown, so returning from club creation keeps the player's
            // place.
            RequestClubPage(clubPage);
        } else if (s == "create") {
            clubNameEdit->SetText(u"");
            clubDescEdit->SetText(u"");
        }
    }
}

void CommunityWindow::ShowUserPopup(float x, float y)
{
    const int kind = CurrentKind();
    PopupMenuWindow* popup = GetPopup(kind);
    if (!popup)
        return;
    // Narrows the friends menu to what the friend's status allows. Removing is possible in each
    // state. With online 0 nothing else is, with 2 whisper and playerInfo are added, and with
    // another value invite and follow as well. The status is compared as displayed text, which
    // works only while StatusText gives different texts for these values.
    if (kind == kFriends) {
        popup->SetAllItemsEnabled(false);
        popup->SetItemEnabled("remove", true);
        const char16_t* status = communityList->GetSelectedCellText(1);
        const std::u16string text = status ? status : u"";
        if (text != StatusText(0)) {
            popup->SetItemEnabled("whisper", true);
            popup->SetItemEnabled("playerInfo", true);
            if (text != StatusText(2)) {
                popup->SetItemEnabled("invite", true);
                popup->SetItemEnabled("follow", true);
            }
        }
    }
    popup->Popup(x, y);
}

// Applies a word from the player menu to the selected player. Without a selection, or when the
// name is not in the current tab's list, it does nothing.
void CommunityWindow::HandleUserAction(const std::string& word)
{
    const int kind = CurrentKind();
    const char16_t* selected = GetSelectedName();
    if (!selected)
        return;
    // Copied because the selected name may sit in a buffer or cell that changes while the action
    // runs.
    const std::u16string name = selected;
    // A member that is found also proves that the session model exists, since FindMember gets its
    // list from there. The calls on community below depend on this early return.
    const CommunityMember* member = FindMember(kind, name.c_str());
    if (!member)
        return;
    CommunityModel* community = GetCommunityModel();
    const GarageModel* garage = GetGarageModel();
    const int grade = community ? static_cast<int>(community->GetClubGrade()) : 0;
    const int memberGrade = static_cast<int>(member->grade);
    const char16_t* own = garage ? garage->GetPlayerName() : nullptr;
    const bool self = own && PlayerName(own).Matches(name.c_str());
    if (word == "remove") {
        ConfirmRemoveUser(kind, name.c_str());
    } else if (word == "promote" || word == "demote") {
        const int limit = word == "promote" ? kGradeAce : kGradeBronze;
        // The player must be at least gold, stand above the member and not act on themselves. A
        // gold member can therefore not change another gold one. Promotion stops at kGradeAce and
        // demotion at kGradeBronze.
        if (kind == kClub && !self && grade >= kGradeGold && grade > memberGrade && memberGrade != limit)
            community->EditCommunityList(kClub, word == "promote" ? kRaise : kLower, name.c_str());
    } else if (word == "invite") {
        community->Invite(name.c_str());
    } else if (word == "follow") {
        community->Follow(name.c_str());
    } else if (HandlePlayerMenuWord(word, name.c_str(), community, host)) {
        // The words every player menu shares.
    } else {
        LogError("unknown community action %s", word.c_str());
    }
}

// Decides by list what removing a player means. A friend needs a confirmation and a muted player
// goes at once. In the club, one's own name turns into quitting, which an owner is refused, and
// another member needs at least gold and a grade above theirs. Confirmed removals are carried out
// in OnConfirmed.
void CommunityWindow::ConfirmRemoveUser(int kind, const char16_t* name)
{
    CommunityModel* community = GetCommunityModel();
    const GarageModel* garage = GetGarageModel();
    if (!community || !garage)
        return;
    char16_t text[1024];
    if (kind == kFriends) {
        SafeSwprintf(text, 1024, LookupString("str_confirm_delete_player"), name);
        Confirm(text, "removeUser");
    } else if (kind == kMutes) {
        community->EditCommunityList(kMutes, kRemove, name);
    } else if (kind == kClub) {
        const int grade = static_cast<int>(community->GetClubGrade());
        const char16_t* own = garage->GetPlayerName();
        if (own && PlayerName(own).Matches(name)) {
            if (grade == kGradeOwner)
                Message("str_owner_cannot_quit_club");
            else
                Confirm(LookupString("str_confirm_quit_club"), "quitClub");
            return;
        }
        const CommunityMember* member = FindMember(kClub, name);
        if (member && grade >= kGradeGold && grade > static_cast<int>(member->grade)) {
            SafeSwprintf(text, 1024, LookupString("str_confirm_club_remove"), name);
            Confirm(text, "removeUser");
        } else {
            Message("str_no_privilege");
        }
    }
}

// Checks a typed name before it goes to the session, and the first failing test decides the
// message. Below silver, adding to the club ends without one. The name's form is tested before the
// list's size and before the search for a duplicate.
void CommunityWindow::AddUser(const char16_t* name)
{
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    const int kind = CurrentKind();
    if (kind == kClub && static_cast<int>(community->GetClubGrade()) < kGradeSilver)
        return;
    if (const int code = ValidatePlayerName(name); code != kNameOk) {
        if (host)
            host->ShowMessage(UserNameErrorText(code), 0);
        return;
    }
    if (ListSize(kind) >= kMaxListEntries) {
        Message("str_cannot_add_anymore");
        return;
    }
    if (FindMember(kind, name)) {
        Message("str_already_exist");
        return;
    }
    community->EditCommunityList(kind, kAdd, name);
}

// The name is trimmed, checked and sent in its trimmed form.
void CommunityWindow::CreateClub()
{
    char16_t name[kClubNameSize + 1];
    SafeWcscpy(name, kClubNameSize + 1, clubNameEdit->GetText());
    WcsTrim(name);
    if (const int code = ValidateClubName(name); code != kNameOk) {
        if (host)
            host->ShowMessage(ClubNameErrorText(code), 0);
        return;
    }
    char16_t description[kClubDescChars + 1];
    SafeWcscpy(description, kClubDescChars + 1, clubDescEdit->GetText());
    // The trimmed copy only tells whether there is any text. Three spaces are refused, while "
    // fast cars " is sent with its outer spaces.
    char16_t trimmed[kClubDescChars + 1];
    SafeWcscpy(trimmed, kClubDescChars + 1, description);
    WcsTrim(trimmed);
    if (!trimmed[0]) {
        Message("str_enter_club_desc");
        return;
    }
    if (CommunityModel* community = GetCommunityModel())
        community->CreateClub(name, description);
}

void CommunityWindow::SendMail()
{
    const char16_t* to = mailToEdit->GetText();
    const char16_t* subject = mailSubjectEdit->GetText();
    const char16_t* content = mailContentEdit->GetText();
    if (!to[0]) {
        Message("str_enter_player_name");
        return;
    }
    if (!subject[0]) {
        Message("str_enter_subject");
        return;
    }
    if (!content[0]) {
        Message("str_enter_content");
        return;
    }
    // The wait starts before the request, so a result that arrives inside SendMail can still end
    // it.
    if (host)
        host->ShowWaitResponse(kWaitMs);
    if (CommunityModel* community = GetCommunityModel())
        community->SendMail(to, subject, content);
}

// Receives the text typed in the host's input window, under the word that DoAddUser or
// DoChangeClubMessage gave it. Empty text is dropped, so the club message cannot be cleared this
// way.
void CommunityWindow::OnInputResult(const char* action, const char16_t* text)
{
    if (!action || !text || !text[0])
        return;
    const std::string word = action;
    if (word == "changeClubMessage") {
        if (CommunityModel* community = GetCommunityModel())
            community->SetClubDescription(text);
    } else if (word == "communityAddUser") {
        AddUser(text);
    }
}

// Carries out what the player agreed to in a Confirm question. Only the word comes back, so the
// club to join or the player to remove is read again from the current selection.
void CommunityWindow::OnConfirmed(const char* action)
{
    CommunityModel* community = GetCommunityModel();
    if (!action || !community)
        return;
    const std::string word = action;
    if (word == "joinClub") {
        if (LabelWidget* label = ItemLabel(clubList->GetItem(clubList->GetSelected()), "clubNameLabel"))
            community->JoinClub(label->GetText().c_str());
    } else if (word == "quitClub") {
        community->LeaveClub();
    } else if (word == "removeUser") {
        if (const char16_t* name = GetSelectedName()) {
            // EditCommunityList may refresh the list that the name points into, so it gets a copy.
            const std::u16string copy = name;
            community->EditCommunityList(CurrentKind(), kRemove, copy.c_str());
        }
    } else if (word == "disbandClub") {
        // Tested again here, because the club or the player's grade can change while the question
        // is open.
        if (community->HasClub() && community->GetClubGrade() == kGradeOwner) {
            community->DisbandClub();
            banClubBtn->SetVisible(false);
            disbandClubBtn->SetVisible(false);
        }
    }
}

bool CommunityWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = CommunityWindow;
    // Built once and shared by all instances, so it holds member pointers and no window state.
    // Words that the table does not handle go to the base class.
    static const ActionTable<Self> kActions = {
        {"setCommunityTab", &Self::DoSetCommunityTab},
        {"user", &Self::DoUser},
        {"createClub", &Self::DoCreateClub},
        {"joinClub", &Self::DoJoinClub},
        {"quitClub", &Self::DoQuitClub},
        {"disbandClub", &Self::DoDisbandClub},
        {"addUser", &Self::DoAddUser},
        {"changeClubMessage", &Self::DoChangeClubMessage},
        {"toggleOnlineOnly", &Self::DoToggleOnlineOnly},
        {"popup", &Self::DoPopup},
        {"view", &Self::DoView},
        {"clubMemberList", &Self::DoClubMemberList},
        {"mailList", &Self::DoMailList},
        {"sendMail", &Self::DoSendMail},
        {"replyMail", &Self::DoReplyMail},
        {"deleteMail", &Self::DoDeleteMail},
        {"deleteCheckedMails", &Self::DoDeleteCheckedMails},
        {"showPrevClub", &Self::DoShowPrevClub},
        {"showNextClub", &Self::DoShowNextClub},
        {"searchClub", &Self::DoSearchClub},
        {"searchClubReset", &Self::DoSearchClubReset},
    };
    if (!action)
        return false;
    if (kActions.Run(*this, source, action))
        return true;
    return WindowWidget::HandleAction(source, action);
}

bool CommunityWindow::DoSetCommunityTab(Widget*, DataNode* action)
{
    SetTab(ActionWord(action, 0));
    return true;
}

bool CommunityWindow::DoUser(Widget*, DataNode* action)
{
    HandleUserAction(ActionWord(action, 0));
    return true;
}

bool CommunityWindow::DoCreateClub(Widget*, DataNode*)
{
    CreateClub();
    return true;
}

bool CommunityWindow::DoJoinClub(Widget*, DataNode*)
{
    // With no club selected there is no label, and no question is opened.
    LabelWidget* label = ItemLabel(clubList->GetItem(clubList->GetSelected()), "clubNameLabel");
    if (label) {
        char16_t text[200];
        SafeSwprintf(text, 200, LookupString("str_confirm_join_club"), label->GetText().c_str());
        Confirm(text, "joinClub");
    }
    return true;
}

bool CommunityWindow::DoQuitClub(Widget*, DataNode*)
{
    Confirm(LookupString("str_confirm_quit_club"), "quitClub");
    return true;
}

// Asks without looking at the grade. OnConfirmed tests for the owner when the answer comes.
bool CommunityWindow::DoDisbandClub(Widget*, DataNode*)
{
    Confirm(LookupString("str_confirm_disband_club"), "disbandClub");
    return true;
}

bool CommunityWindow::DoAddUser(Widget*, DataNode*)
{
    if (host)
        host->OpenInputWindow(LookupString("str_enter_player_name"), kAddUserChars, "communityAddUser", "closeModal");
    return true;
}

bool CommunityWindow::DoChangeClubMessage(Widget*, DataNode*)
{
    if (host)
        host->OpenInputWindow(LookupString("str_enter_club_message"), kClubMessageChars, "changeClubMessage",
                              "closeModal");
    return true;
}

bool CommunityWindow::DoToggleOnlineOnly(Widget*, DataNode*)
{
    RefreshList(CurrentKind());
    return true;
}

bool CommunityWindow::DoPopup(Widget*, DataNode* action)
{
    ShowUserPopup(action->GetFloat("x", 0.0f), action->GetFloat("y", 0.0f));
    return true;
}

bool CommunityWindow::DoView(Widget*, DataNode* action)
{
    ShowView(ActionWord(action, 0), ActionWord(action, 1));
    return true;
}

bool CommunityWindow::DoClubMemberList(Widget*, DataNode* action)
{
    // Other events of the list, such as a plain selection, count as handled and need nothing more.
    if (std::strcmp(action->GetString("type", ""), "childAction") != 0)
        return true;
    const int index = action->GetInt("index", -1);
    LabelWidget* label = ItemLabel(clubMemberList->GetItem(index), "memberNameLabel");
    if (!label) {
        LogError("CommunityWindow: no such member row; index=%d count=%d", index, clubMemberList->GetItemCount());
        return true;
    }
    // Copied before the edit, as the row that owns the label may be rebuilt.
    const std::u16string name = label->GetText();
    const std::string what = action->GetString("action", "");
    if (CommunityModel* community = GetCommunityModel()) {
        // While this is set, FillClubMembers only notes that a rebuild is due and Update does it
        // later. Without it, an answer arriving inside EditCommunityList would delete the row
        // whose button is still handling the click.
        inMemberAction = true;
        if (what == "acceptJoin")
            community->EditCommunityList(kClub, kRaise, name.c_str());
        else if (what == "rejectJoin")
            community->EditCommunityList(kClub, kRemove, name.c_str());
        inMemberAction = false;
    }
    return true;
}

bool CommunityWindow::DoMailList(Widget*, DataNode* action)
{
    if (std::strcmp(action->GetString("type", ""), "click") == 0)
        ReadMail(action->GetInt("index", -1));
    return true;
}

bool CommunityWindow::DoSendMail(Widget*, DataNode*)
{
    SendMail();
    return true;
}

bool CommunityWindow::DoReplyMail(Widget*, DataNode*)
{
    // Comes first because it empties the edits. It also leaves the recipient edit pushed, so the
    // two state changes below move that to the subject, the next thing to fill in. The recipient
    // is the sender label that ReadMail filled.
    ShowView("mail", "write");
    mailToEdit->SetText(mailFromLabel->GetText().c_str());
    mailToEdit->SetState(Widget::kStateNormal);
    mailSubjectEdit->SetState(Widget::kStatePushed);
    return true;
}

bool CommunityWindow::DoDeleteMail(Widget*, DataNode*)
{
    // Deletes before returning to the list, because ShowView fills the list from the mailbox as it
    // stands then.
    if (CommunityModel* community = GetCommunityModel())
        community->MailAction(kDeleteMail, currentMailId);
    ShowView("mail", "list");
    return true;
}

bool CommunityWindow::DoDeleteCheckedMails(Widget*, DataNode*)
{
    DeleteCheckedMails();
    return true;
}

bool CommunityWindow::DoShowPrevClub(Widget*, DataNode*)
{
    if (clubPage > 0)
        RequestClubPage(clubPage - 1);
    return true;
}

bool CommunityWindow::DoShowNextClub(Widget*, DataNode*)
{
    // Pages count from zero: with 3 pages, page 2 is the last, as 2 + 1 is not below 3. With no
    // pages the test fails too.
    if (clubPage + 1 < clubPageCount)
        RequestClubPage(clubPage + 1);
    return true;
}

bool CommunityWindow::DoSearchClub(Widget*, DataNode*)
{
    // An empty edit leaves searchText empty, and RequestClubPage then asks for the plain list.
    // Both ways start at page 0, since the old page number may lie beyond the new results.
    searchText = Bounded(clubSearchEdit->GetText(), kClubNameChars);
    RequestClubPage(0);
    return true;
}

bool CommunityWindow::DoSearchClubReset(Widget*, DataNode*)
{
    // Cleared before the request, which chooses between search and plain list by this text.
    searchText.clear();
    clubSearchEdit->SetText(u"");
    RequestClubPage(0);
    return true;
}
