#pragma once
// FollowWindow: the garage's modal question whether to go to another player's race room
// ("newFollowWin"): an invitation, or the answer to the player's own request to follow someone.
// The garage scene fills it (title, who, the buttons' texts, the room) and opens it only for a
// valid room; OK sends "follow" (the scene joins the room with the typed password), cancel
// "closeModal":
//
//     follow->SetTitle(LookupString("str_invite"));
//     follow->SetTarget(inviterLine);                 // already formatted
//     follow->SetButtons("cmd_accept", "cmd_reject");
//     follow->SetFollowInfo(room);                    // shows the room; the password field for a locked one
//
// The window has no actions of its own. Main thread only.

#include "net/ProtocolRecords.h"
#include "ui/WindowWidget.h"

class ButtonWidget;
class EditWidget;
class LabelWidget;

class FollowWindow : public WindowWidget {
public:
    // Characters of a room password: what the join request carries.
    static constexpr int kPasswordChars = kRoomPasswordSize - 1;
    // Characters of the room line.
    static constexpr std::size_t kLineChars = 256;

    FollowWindow() = default;
    ~FollowWindow() override = default;

    void Eval(DataNode* node) override;

    void SetTitle(const char16_t* text);
    void SetTarget(const char16_t* text);
    // The string-table keys of the OK and cancel buttons' texts.
    void SetButtons(const char* okKey, const char* cancelKey);
    // Keeps a copy; a room that is not valid (present other than 1) changes nothing shown.
    void SetFollowInfo(const ChannelRef& room);
    const ChannelRef* GetFollowInfo() const { return &info; }
    // The password typed.
    const char16_t* GetKeyText() const;

private:
    ChannelRef info;   // the last room given; present 0 until then
    LabelWidget* followTitle = nullptr;
    LabelWidget* followTarget = nullptr;
    LabelWidget* followWhere = nullptr;
    LabelWidget* followKeyLabel = nullptr;
    EditWidget* followKeyEdit = nullptr;
    ButtonWidget* followCancelBtn = nullptr;
    ButtonWidget* followOkayBtn = nullptr;
};
