/*
 * Shows the question about entering a room and holds what the answer needs: a copy of the room and
 * the typed password, read back through GetFollowInfo and GetKeyText. The setters use the widgets
 * unchecked, so Eval has to come before them.
 */
#include "screens/garage/FollowWindow.h"

#include "core/StringTable.h"
#include "core/Text.h"
#include "ui/ButtonWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"

void FollowWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("followTitle", followTitle);
    RequireChild("followTarget", followTarget);
    RequireChild("followWhere", followWhere);
    RequireChild("followKeyLabel", followKeyLabel);
    RequireChild("followKeyEdit", followKeyEdit);
    RequireChild("followCancelBtn", followCancelBtn);
    RequireChild("followOkayBtn", followOkayBtn);
    // The edit's capacity counts its terminator.
    followKeyEdit->SetMaxLength(kPasswordChars + 1);
}

void FollowWindow::SetTitle(const char16_t* text)
{
    followTitle->SetText(text ? text : u"");
}

void FollowWindow::SetTarget(const char16_t* text)
{
    followTarget->SetText(text ? text : u"");
}

void FollowWindow::SetButtons(const char* okKey, const char* cancelKey)
{
    followOkayBtn->SetText(LookupString(okKey ? okKey : ""));
    followCancelBtn->SetText(LookupString(cancelKey ? cancelKey : ""));
}

void FollowWindow::SetFollowInfo(const ChannelRef& room)
{
    // Copied before the test, so even a room that is not valid replaces the earlier one in
    // GetFollowInfo.
    info = room;
    if (info.present != 1)
        return;
    // One unit longer than the field, which leaves room for a terminator after a title of full
    // length.
    char16_t title[kRoomTitleSize + 1] = {};
    SafeWcscpy(title, kRoomTitleSize + 1, info.channel.title);
    char16_t line[kLineChars];
    SafeSwprintf(line, kLineChars, u"%s: %s", LookupString("str_title"), title);
    followWhere->SetText(line);
    const bool locked = info.channel.privateRoom != 0;
    followKeyLabel->SetVisible(locked);
    followKeyEdit->SetVisible(locked);
    // Cleared for each valid room, so a password typed for an earlier one is not carried over.
    followKeyEdit->SetText(u"");
}

const char16_t* FollowWindow::GetKeyText() const
{
    return followKeyEdit ? followKeyEdit->GetText() : u"";
}
