/*
 * Turns a reward record into an icon and a describing text drawn on a button, and stacks such
 * buttons in a scrolling column. Eval prepares the rectangles, backgrounds and text drawable;
 * SetReward then picks the icon and the rectangle it is drawn in by the reward's kind, and
 * DrawContent paints both over the button. Eval therefore has to come before SetReward, as
 * SetRewards does for each widget it creates. The widget holds its drawables by reference count
 * and gives them back in its destructor.
 */
#include "screens/RewardWidget.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "game/session/GameSession.h"
#include "net/ProtocolRecords.h"
#include "net/RecordKinds.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"

#include <cstdio>
#include <cstring>

namespace {

// "x", "y", "width", "height" of the child key as a rectangle; the fallback without the key.
Rect ReadRewardBounds(DataNode* node, const char* key, const Rect& fallback)
{
    // The fallback serves only when the whole key is absent; a field missing from a present key
    // counts as 0. Thus x 72, y 0, width 224, height 40 becomes the corners (72, 0) and (296, 40).
    DataNode* child = node ? node->FindChild(key) : nullptr;
    if (!child)
        return fallback;
    const float x = child->GetFloat("x", 0.0f);
    const float y = child->GetFloat("y", 0.0f);
    return Rect(x, y, x + child->GetFloat("width", 0.0f), y + child->GetFloat("height", 0.0f));
}

// A drawable from a one-line definition such as "image ref moneyImage"; null when the
// definition does not resolve (CreateDrawable logs it).
WidgetDrawable* DrawableFromText(const char* text)
{
    DataNode definition("__reward__");
    if (!definition.ParseBuffer(text, std::strlen(text)))
        return nullptr;
    return CreateDrawable(&definition);
}

// The car's own icon image ("folder"/"icon" of its data node); null when either is missing.
WidgetDrawable* CarIcon(int carId)
{
    // The id leads to a name and the name to the data node; a failure at any step passes null down
    // to the one check below.
    const char* name = IdCatalog::NameOf("car", carId);
    DataNode* root = GetDataRoot();
    DataNode* car = name && root ? root->Find(name) : nullptr;
    const char* folder = car ? car->GetString("folder", nullptr) : nullptr;
    const char* iconName = car ? car->GetString("icon", nullptr) : nullptr;
    if (!folder || !iconName)
        return nullptr;
    char path[260];
    std::snprintf(path, sizeof path, "%s/%s", folder, iconName);
    return new ImageDrawable(path, nullptr, 0, 1.0f);
}

}  // namespace

RewardWidget::~RewardWidget()
{
    SetIcon(nullptr);
    if (normalBg)
        normalBg->Release();
    if (selectedBg)
        selectedBg->Release();
    if (text)
        text->Release();
}

void RewardWidget::Eval(DataNode* node)
{
    ButtonWidget::Eval(node);
    const Rect own(0.0f, 0.0f, GetWidth(), GetHeight());
    imageBounds = ReadRewardBounds(node, "imageBounds", own);
    const float imageWidth = imageBounds.max.x - imageBounds.min.x;
    const float imageHeight = imageBounds.max.y - imageBounds.min.y;
    // The square has the image height as its side and is centred across the width. An image area
    // at x 4, y 4 of 64 by 32 gives squareX = 4 + (64 - 32) / 2 = 20, so the square runs from (20,
    // 4) to (52, 36).
    const float squareX = imageBounds.min.x + (imageWidth - imageHeight) * 0.5f;
    squareImageBounds = Rect(squareX, imageBounds.min.y, squareX + imageHeight, imageBounds.max.y);
    currentImageBounds = imageBounds;
    textBounds = ReadRewardBounds(node, "textBounds", own);
    if (!node)
        return;
    if (DataNode* bg = node->FindChild("normalBg")) {
        if (normalBg)
            normalBg->Release();
        normalBg = CreateDrawable(bg);
        SetBackground(normalBg);
    }
    if (DataNode* bg = node->FindChild("selectedBg")) {
        if (selectedBg)
            selectedBg->Release();
        selectedBg = CreateDrawable(bg);
    }
    // The old text goes before the format is looked up, so a second Eval without a usable format
    // ends with no text instead of a stale one.
    if (text) {
        text->Release();
        text = nullptr;
    }
    DataNode* format = node->FindChild("textFormat");
    if (!format) {
        LogError("reward widget must have text attribute.");
        return;
    }
    // The format is the text drawable's definition, written inline or as its first child.
    DataNode* definition = format->FindChild("font") || !format->FirstChild() ? format : format->FirstChild();
    text = new TextDrawable();
    // A definition that fails leaves text null, which SetReward, GetText and DrawContent each test
    // for.
    if (!text->Eval(definition)) {
        text->Release();
        text = nullptr;
    }
}

void RewardWidget::SetIcon(WidgetDrawable* drawable)
{
    if (icon)
        icon->Release();
    icon = drawable;
}

void RewardWidget::SetReward(const RewardRecord& reward, std::int32_t selectableValue)
{
    // Cleared first because some cases below set no icon; without this the previous reward's icon
    // would stay.
    SetIcon(nullptr);
    selectable = selectableValue;
    char definition[160];
    switch (reward.kind) {
    case kRewardMoney:
        SetIcon(DrawableFromText("image ref moneyImage"));
        currentImageBounds = squareImageBounds;
        break;
    case kRewardLicense:
        // The first payload value is the number in the image name: 3 gives "image ref
        // license3Image".
        std::snprintf(definition, sizeof definition, "image ref license%dImage", reward.payload[0]);
        SetIcon(DrawableFromText(definition));
        currentImageBounds = squareImageBounds;
        break;
    case kRewardCar:
    case kRewardCarUnlock:
        SetIcon(CarIcon(reward.payload[0]));
        currentImageBounds = imageBounds;
        break;
    case kRewardPart:
    case kRewardPartUnlock: {
        // For parts the third payload value is the part type. A type without a name gets no icon,
        // but its text is still set below.
        const char* type = IdCatalog::NameOf("partType", reward.payload[2]);
        if (type) {
            std::snprintf(definition, sizeof definition, "image ref %sPartImg", type);
            SetIcon(DrawableFromText(definition));
        }
        currentImageBounds = imageBounds;
        break;
    }
    default:
        // Quest rewards, extension points and unknown kinds have no icon.
        currentImageBounds = imageBounds;
        break;
    }
    if (text) {
        const GameSession* session = GetGameSession();
        text->SetText(session ? session->DescribeReward(reward) : std::u16string());
    }
}

void RewardWidget::SetSelected(bool on)
{
    selected = on;
    SetBackground(on ? selectedBg : normalBg);
}

std::u16string RewardWidget::GetText() const
{
    return text ? text->GetText() : std::u16string();
}

void RewardWidget::DrawContent()
{
    ButtonWidget::DrawContent();
    if (icon)
        icon->Draw(currentImageBounds);
    if (text)
        text->Draw(textBounds);
}

RewardListWidget::RewardListWidget() = default;
RewardListWidget::~RewardListWidget() = default;

void RewardListWidget::Eval(DataNode* node)
{
    ScrollWindowWidget::Eval(node);
    DataNode* templateNode = node ? node->FindChild("template") : nullptr;
    if (!templateNode) {
        LogError("RewardListWidget(%s) does not have template field.", GetName());
        return;
    }
    // The list keeps its own copy because SetRewards evaluates it again for every widget, long
    // after this call.
    rewardTemplate.reset(templateNode->Clone());
    gap = node->GetFloat("gab", 2.0f);
    Show();
}

void RewardListWidget::SetRewards(int count, const RewardRecord* rewards)
{
    DeleteChildren();
    float y = 0.0f;
    // Runs from the last reward to the first while y grows. Three rewards of height 40 with gap 2
    // put reward 2 at y 0, reward 1 at 42 and reward 0 at 84. A count of 0 or a null array just
    // leaves the column empty.
    for (int i = count - 1; i >= 0 && rewards; --i) {
        auto* widget = new RewardWidget();
        widget->Eval(rewardTemplate.get());
        widget->SetReward(rewards[i], 0);
        const Rect& b = widget->GetBounds();
        const float height = b.max.y - b.min.y;
        // Only the vertical place changes; the left and right edges and the height stay as the
        // template gave them.
        widget->SetBounds(b.min.x, y, b.max.x, y + height);
        widget->SetVisible(true);
        AddChild(widget, false);
        y += height + gap;
    }
    UpdateScrollRange();
}
