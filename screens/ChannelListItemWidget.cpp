/*
 * Fills one cell of the list from a room entry held by the shared room model. Eval finds the child
 * widgets and takes references to the drawables; ShowEntry can then run any number of times,
 * putting those drawables and the entry's texts into the cell, or emptying it when there is no
 * entry. The room shown is remembered by id in channelId, and GetSelectedEntry turns that id back
 * into an index by searching the model. Eval has to come first, because ShowEntry works on the
 * children and looks gathered there.
 */
#include "screens/ChannelListItemWidget.h"

#include "car/CarGrade.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/GameDataHelpers.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "screens/RoomRules.h"
#include "ui/CardWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <string>

namespace {

// The position in this table is the look set's number: 0 is kLookEmpty, 1 kLookNormal, 6
// kLookUnlimited and 7 kLookExercise, so the order is tied to those constants. The strings are
// matched against node names in the UI data and must keep the data's spelling.
const char* const kLookNames[ChannelListItemWidget::kLookSets] = {
    "backgroundItem", "normalItem", "difficultyItem", "easyItem", "overItem", "underItem", "unlimited", "execiseItem"};

// Gives null both when the child is missing and when it is of another type, so callers need only
// one test.
template <class T>
T* FindChildAs(Widget* item, const char* name)
{
    return dynamic_cast<T*>(item->FindWidget(name));
}

// The extra reference keeps the drawable alive while the child's background is cleared or replaced
// by ShowEntry; the destructor gives it back.
WidgetDrawable* TakeBackground(Widget* widget)
{
    WidgetDrawable* look = widget ? widget->GetBackground() : nullptr;
    if (look)
        look->AddRef();
    return look;
}

std::u16string Number(long value)
{
    return Utf8ToUtf16(std::to_string(value));
}

}  // namespace

ChannelListItemWidget::~ChannelListItemWidget()
{
    for (Looks& set : looks) {
        SafeRelease(set.normal);
        SafeRelease(set.select);
        SafeRelease(set.over);
    }
    SafeRelease(lockLook);
    SafeRelease(boosterLook);
    SafeRelease(teamLook);
}

void ChannelListItemWidget::Eval(DataNode* node)
{
    ListItemWidget::Eval(node);
    courseImage = FindWidget("courseImageItem");
    RequireChild("privateKeyImageItem", lockImage);
    RequireChild("boosterImageItem", boosterImage);
    RequireChild("teamImageItem", teamImage);
    titleLabel = FindChildAs<LabelWidget>(this, "titleItem");
    courseLabel = FindChildAs<LabelWidget>(this, "courseItem");
    ownerClass = FindChildAs<CardWidget>(this, "ownerClassItem");
    minLicense = FindChildAs<CardWidget>(this, "minLimitItem");
    maxLicense = FindChildAs<CardWidget>(this, "maxLimitItem");
    // These must be taken before the ShowEntry(-1) below, which clears the same children's
    // backgrounds.
    lockLook = TakeBackground(lockImage);
    boosterLook = TakeBackground(boosterImage);
    teamLook = TakeBackground(teamImage);
    for (int set = 0; set < kLookSets; ++set) {
        DataNode* holder = node ? node->FindChild(kLookNames[set]) : nullptr;
        DataNode* def = holder ? GetWidgetAttribute(holder, "listItemDef") : nullptr;
        // A set without a definition keeps its null drawables, and the remaining sets are still
        // read.
        if (!def)
            continue;
        looks[set].normal = CreateDrawable(def->FindChild("normal"));
        looks[set].over = CreateDrawable(def->FindChild("over"));
        looks[set].select = def->FindChild("select") ? CreateDrawable(def->FindChild("select")) : nullptr;
    }
    ShowEntry(-1);
}

void ChannelListItemWidget::UseLooks(int set)
{
    lookSet = set;
    SetDrawables(looks[set].normal, looks[set].select, looks[set].over);
}

// A negative index, a missing room model and an index without an entry all lead to the same empty,
// disabled cell. There channelId becomes -1, which GetSelectedEntry takes as no room.
void ChannelListItemWidget::ShowEntry(int index)
{
    const RoomModel* room = GetRoomModel();
    const ChannelInfo* entry = room && index >= 0 ? room->GetChannelListEntry(index) : nullptr;
    if (!entry) {
        SetEnabled(false);
        channelId = -1;
        for (Widget* image : {courseImage, lockImage, boosterImage, teamImage})
            if (image)
                image->ClearBackground();
        if (titleLabel)
            titleLabel->SetText(u"");
        if (courseLabel)
            courseLabel->SetText(u"");
        for (CardWidget* card : {ownerClass, minLicense, maxLicense})
            if (card)
                card->ClearBackground();
        UseLooks(kLookEmpty);
        return;
    }
    channelId = static_cast<int>(entry->roomId);
    // An entry with firstFlag 0 still shows all its data, but the disabled cell is never reported
    // by GetSelectedEntry.
    SetEnabled(entry->firstFlag != 0);
    // The course's icon, from its data.
    const char* course = IdCatalog::NameOf("course", static_cast<int>(entry->courseId));
    const DataNode* root = GetDataRoot();
    const DataNode* courseNode = course && root ? root->Find(course) : nullptr;
    if (!courseNode) {
        LogError("failed to find course data; courseId=%d", static_cast<int>(entry->courseId));
    } else if (courseImage) {
        const std::string path = std::string(courseNode->GetString("folder", "")) + "/" + courseNode->GetString("icon", "");
        auto* icon = new ImageDrawable(path.c_str(), nullptr, 0, 1.0f);
        courseImage->SetBackground(icon);
        // Drops the reference held since new; from here on the child's background keeps the icon.
        icon->Release();
    }
    lockImage->SetBackground(entry->privateRoom ? lockLook : nullptr);
    boosterImage->SetBackground(entry->roomFlagD ? boosterLook : nullptr);
    teamImage->SetBackground(entry->teamCount > 0 ? teamLook : nullptr);
    if (titleLabel)
        titleLabel->SetText(entry->title);
    if (courseLabel) {
        // With firstByte 3, playerLimit 8 and laps 2 this reads "3/8", the player count string, "
        // (2", the laps string and ")".
        const std::u16string text = Number(entry->firstByte) + u"/" + Number(entry->playerLimit) +
                                    LookupString("str_player_count") + u" (" + Number(entry->laps) +
                                    LookupString("str_num_laps") + u")";
        courseLabel->SetText(text.substr(0, 256));
    }
    if (ownerClass) {
        // The owner's car grade from the rating the room carries.
        const char* grade = CarGradeName(CarGradeOfRating(static_cast<int>(entry->lastValue)));
        // A rating without a grade name clears the card, so the grade of the room shown before
        // does not stay.
        if (grade)
            ownerClass->ShowCard(grade);
        else
            ownerClass->ClearBackground();
    }
    if (minLicense)
        minLicense->ShowCard(LicenseName(static_cast<int>(entry->roomValueG)));
    if (maxLicense)
        maxLicense->ShowCard(LicenseName(static_cast<int>(entry->roomValueH)));
    // roomFlagA is tested first, so an entry that also has wideRange set gets the exercise look.
    UseLooks(entry->roomFlagA ? kLookExercise : entry->wideRange ? kLookUnlimited : kLookNormal);
}

// Searches by room id instead of keeping an index, so the answer is right even after the model's
// entries have moved: a room now at position 3 gives 3, and one that has left gives -1.
int ChannelListItemWidget::GetSelectedEntry() const
{
    const RoomModel* room = GetRoomModel();
    if (!room || !IsEnabled() || !IsSelected() || channelId < 0)
        return -1;
    for (int i = 0; i < room->GetChannelCount(); ++i) {
        const ChannelInfo* entry = room->GetChannelListEntry(i);
        if (entry && static_cast<int>(entry->roomId) == channelId)
            return i;
    }
    return -1;
}

int ChannelListItemWidget::ClampEntryIndex(int index) const
{
    return ClampIndex(index, GetEntryCount());
}

int ChannelListItemWidget::GetEntryCount() const
{
    const RoomModel* room = GetRoomModel();
    return room ? room->GetChannelCount() : 0;
}
