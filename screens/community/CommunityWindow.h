#pragma once
// CommunityWindow: the player's social lists ("newCommunityWin" of the garage): three tabs
// (friends, mutes, club: the tab index is the community kind) and the mailbox. The club tab shows
// the player's club with its members, or without one the pages of all clubs (seven a page, with a
// search) and the club-creation view; the mailbox has a list, a read and a write view. Every
// change goes through the session: local checks first (name rules, list limits, club grades),
// then the scene's confirmation or input dialog where one is due, then the request; answers come
// back through the scene (RefreshList, OnClubList, OnMailSendResult, FillMailList, OnInputResult,
// OnConfirmed). Right-clicking a row opens the tab's popup ("newFriendsPopup", "newMutesPopup",
// "newClubPopup" of the UI data), whose items act as "user <word>":
//
//     communityWindow ( id newCommunityWin  tabbedWindow ( id communityTab ... ) ... )
//     popupMenuWindow ( id newFriendsPopup  menu ( item ( id remove  action ( user remove ) ) ... ) )
//
// The window keeps no copy of the lists: it redraws from the session's model. Main thread only.

#include "ui/WindowWidget.h"

#include <ctime>
#include <memory>
#include <string>

class ButtonWidget;
class CheckWidget;
class EditWidget;
class GarageHost;
class LabelWidget;
class ListWidget;
class PopupMenuWindow;
class TabbedWindowWidget;
class WListWidget;
struct ClubEntry;
struct CommunityMember;

class CommunityWindow : public WindowWidget {
public:
    // Community kinds, also the tab indices.
    static constexpr int kFriends = 0;
    static constexpr int kMutes = 1;
    static constexpr int kClub = 2;
    // A friends or mutes list holds at most this many.
    static constexpr int kMaxListEntries = 50;
    // Clubs on one page of the club list.
    static constexpr int kClubsPerPage = 7;
    // A mail is kept this many days.
    static constexpr int kMailDays = 30;
    // Club grades.
    static constexpr int kGradeApplicant = 1;
    static constexpr int kGradeBronze = 2;
    static constexpr int kGradeSilver = 3;
    static constexpr int kGradeGold = 4;
    static constexpr int kGradeAce = 5;
    static constexpr int kGradeOwner = 6;

    CommunityWindow();
    ~CommunityWindow() override;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    // Starts on the friends tab and the mail list.
    void Show() override;
    void Hide() override;
    // A member list rebuilt while one of its rows was acting is rebuilt here, in the next frame.
    void Update(std::uint32_t elapsedMs) override;

    // "friends", "mutes" or "club"; another name logs "unknown community tab <name>".
    void SetTab(const char* name);
    // The view of one kind again from the session, when it is the current tab.
    void RefreshList(int kind);
    void FillClubMembers();
    // One page of clubs arrived.
    void OnClubList(int pageCount, int page, int count, const ClubEntry* clubs);
    void FillMailList();
    // A sent mail's answer: 0 sent, 1 no such player.
    void OnMailSendResult(int result);
    // The scene's dialogs come back: "changeClubMessage", "communityAddUser"; "joinClub",
    // "quitClub", "removeUser", "disbandClub".
    void OnInputResult(const char* action, const char16_t* text);
    void OnConfirmed(const char* action);
    // "mail" list / read / write, "club" list / member / create.
    void ShowView(const char* view, const char* sub);
    // The selected player (or, on the club list, club) name; null when none.
    const char16_t* GetSelectedName() const;

    int GetClubPage() const { return clubPage; }
    int GetClubPageCount() const { return clubPageCount; }
    PopupMenuWindow* GetPopup(int kind) const;

    // The clock the mail's days are counted by (tests); null: the system's.
    using Clock = std::time_t (*)();
    static void SetClock(Clock clock);

private:
    int CurrentKind() const;
    void AddUser(const char16_t* name);
    void HandleUserAction(const std::string& word);
    void ConfirmRemoveUser(int kind, const char16_t* name);
    void ShowUserPopup(float x, float y);
    void RequestClubPage(int page);
    void ReadMail(int index);
    void DeleteCheckedMails();
    void CreateClub();
    void SendMail();
    // The member of the kind's list with that name, or null.
    const CommunityMember* FindMember(int kind, const char16_t* name) const;
    int ListSize(int kind) const;
    void Message(const char* key);
    void Confirm(const char16_t* text, const char* okAction);

    // The handlers of the window's action table (HandleAction); each takes the action.
    bool DoSetCommunityTab(Widget* source, DataNode* action);
    bool DoUser(Widget* source, DataNode* action);
    bool DoCreateClub(Widget* source, DataNode* action);
    bool DoJoinClub(Widget* source, DataNode* action);
    bool DoQuitClub(Widget* source, DataNode* action);
    bool DoDisbandClub(Widget* source, DataNode* action);
    bool DoAddUser(Widget* source, DataNode* action);
    bool DoChangeClubMessage(Widget* source, DataNode* action);
    bool DoToggleOnlineOnly(Widget* source, DataNode* action);
    bool DoPopup(Widget* source, DataNode* action);
    bool DoView(Widget* source, DataNode* action);
    bool DoClubMemberList(Widget* source, DataNode* action);
    bool DoMailList(Widget* source, DataNode* action);
    bool DoSendMail(Widget* source, DataNode* action);
    bool DoReplyMail(Widget* source, DataNode* action);
    bool DoDeleteMail(Widget* source, DataNode* action);
    bool DoDeleteCheckedMails(Widget* source, DataNode* action);
    bool DoShowPrevClub(Widget* source, DataNode* action);
    bool DoShowNextClub(Widget* source, DataNode* action);
    bool DoSearchClub(Widget* source, DataNode* action);
    bool DoSearchClubReset(Widget* source, DataNode* action);

    GarageHost* host = nullptr;         // the scene at Eval; may be null
    TabbedWindowWidget* communityTab = nullptr;
    CheckWidget* showOnlineOnlyCheck = nullptr;
    ListWidget* communityList = nullptr;
    Widget* communityAddBtn = nullptr;
    WindowWidget* clubListWin = nullptr;
    WListWidget* clubList = nullptr;
    Widget* joinClubBtn = nullptr;
    Widget* createClubBtn = nullptr;
    WindowWidget* clubMemberWin = nullptr;
    LabelWidget* clubNameLabel = nullptr;
    WListWidget* clubMemberList = nullptr;
    LabelWidget* pageOfClubList = nullptr;
    EditWidget* clubSearchEdit = nullptr;
    Widget* quitClubBtn = nullptr;
    Widget* banClubBtn = nullptr;
    Widget* disbandClubBtn = nullptr;
    CheckWidget* clubShowOnlineOnlyCheck = nullptr;
    WindowWidget* clubCreateWin = nullptr;
    EditWidget* clubNameEdit = nullptr;
    EditWidget* clubDescEdit = nullptr;
    WindowWidget* mailListWin = nullptr;
    WListWidget* mailList = nullptr;
    WindowWidget* mailReadWin = nullptr;
    LabelWidget* mailFromLabel = nullptr;
    LabelWidget* mailSubjectLabel = nullptr;
    EditWidget* mailContentLabel = nullptr;
    WindowWidget* mailWriteWin = nullptr;
    EditWidget* mailToEdit = nullptr;
    EditWidget* mailSubjectEdit = nullptr;
    EditWidget* mailContentEdit = nullptr;
    std::unique_ptr<PopupMenuWindow> friendsPopup;   // null when the data has none
    std::unique_ptr<PopupMenuWindow> clubPopup;
    std::unique_ptr<PopupMenuWindow> mutesPopup;
    std::u16string searchText;          // the club search in force; empty: the plain list
    int clubPage = 0;
    int clubPageCount = 0;
    std::uint32_t currentMailId = 0;
    mutable std::u16string selectedName; // what GetSelectedName returns
    bool inMemberAction = false;        // a row of clubMemberList is acting
    bool memberRefreshPending = false;  // FillClubMembers waits for the next Update
};
