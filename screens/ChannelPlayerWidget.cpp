/*
 * Draws the card of one seat: a background that depends on ownership, on an empty name and on the
 * pointer, with the name, class image, win rate image and own-car mark above it. Eval loads the
 * drawables and rectangles, the setters change flags and indices, and DrawContent picks what to
 * draw from them. Background changes run through ShowBackground, which chooses with CurrentLook
 * and sets the strength with Dim. Mouse input is turned into actions carrying the seat number.
 * SetSeat belongs after Eval, since it adjusts a rectangle that Eval reads.
 */
#include "screens/ChannelPlayerWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// "x", "y", "width", "height" of a node's "bounds" as a rectangle; zero without one.
Rect ReadBounds(DataNode* node)
{
    DataNode* bounds = node ? node->FindChild("bounds") : nullptr;
    if (!bounds)
        return Rect();
    const float x = bounds->GetFloat("x", 0.0f), y = bounds->GetFloat("y", 0.0f);
    // The data gives a position and a size, while Rect takes two corners: x 10 with width 30 ends
    // at 40.
    return Rect(x, y, x + bounds->GetFloat("width", 0.0f), y + bounds->GetFloat("height", 0.0f));
}

// The drawable of a definition given as text ("image ( ref license1Image )").
WidgetDrawable* DrawableOfText(const std::string& text)
{
    // CreateDrawable reads a node, so the text is parsed into a holder that lives only for this
    // call. Text that does not parse gives null.
    DataNode holder("drawable");
    if (!holder.ParseBuffer(text.c_str(), text.size()))
        return nullptr;
    return CreateDrawable(&holder);
}

void Release(WidgetDrawable*& drawable)
{
    if (drawable)
        drawable->Release();
    // Cleared through the reference, so that releasing the same pointer again does nothing.
    drawable = nullptr;
}

// GetName returns a reference, so the empty answer needs an object that outlives the call.
const std::u16string kNoName;

}  // namespace

ChannelPlayerWidget::~ChannelPlayerWidget()
{
    Release(normalLook);
    Release(ownerLook);
    Release(openLook);
    for (WidgetDrawable*& image : classImages)
        Release(image);
    for (auto& entry : winRateImages)
        Release(entry.second);
    // Released by hand because a TextDrawable* cannot bind to the WidgetDrawable*& that the helper
    // takes.
    if (nameText)
        nameText->Release();
    Release(myCarImage);
}

void ChannelPlayerWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    dimmerNormal = node->GetFloat("dimmer.normal", 0.5f);
    dimmerOver = node->GetFloat("dimmer.over", 0.7f);
    normalLook = CreateDrawable(GetWidgetAttribute(node, "normalBackground"));
    ownerLook = CreateDrawable(GetWidgetAttribute(node, "ownerBackground"));
    if (!normalLook || !ownerLook)
        LogError("ChannelPlayerWidget: a background is missing; id=%s", GetId().c_str());
    // Dim writes over a plain colour, so the colours from the data are saved here as its starting
    // point. A missing background is null, fails the cast and is passed over.
    for (auto [look, colour] : {std::pair{normalLook, normalColour}, std::pair{ownerLook, ownerColour}})
        if (auto* plain = dynamic_cast<ColorDrawable*>(look))
            std::copy(plain->GetColor(), plain->GetColor() + 4, colour);
    // An open seat's own look (optional): the card of a seat nobody has taken.
    openLook = CreateDrawable(GetWidgetAttribute(node, "openBackground"));
    if (DataNode* name = node->FindChild("name")) {
        nameRect = ReadBounds(name);
        WidgetDrawable* text = CreateDrawable(name);
        // The kind is checked before the static_cast; a drawable of any other kind is released at
        // once and the card goes without a name text.
        nameText = text && text->GetKind() == WidgetDrawable::kText ? static_cast<TextDrawable*>(text) : nullptr;
        if (text && !nameText)
            text->Release();
    }
    if (DataNode* myCar = node->FindChild("myCar")) {
        myCarRect = ReadBounds(myCar);
        myCarImage = CreateDrawable(myCar);
    }
    classRect = ReadBounds(node->FindChild("carClass"));
    // Class indices start at 0 but the image names at 1, so classIndex 0 draws license1Image.
    for (int n = 0; n < kClassCount; ++n)
        classImages[n] = DrawableOfText("image ( ref license" + std::to_string(n + 1) + "Image )");
    if (DataNode* winRate = node->FindChild("winRate")) {
        winRateRect = ReadBounds(winRate);
        // The images keep the order of the data. SetWinRate scans them from the front, so the
        // "start" values need to rise from item to item.
        for (DataNode* item = winRate->FirstChild(); item; item = item->Next()) {
            if (std::strcmp(item->Name(), "item") != 0)
                continue;
            const std::string image = item->GetString("image", "");
            winRateImages.emplace_back(item->GetInt("start", 0), DrawableOfText("image ( ref " + image + " )"));
        }
    }
    ShowBackground();
}

// Ownership wins over an empty name. An unnamed seat gets the open look only if the data defines
// one; otherwise it looks like a taken seat.
WidgetDrawable* ChannelPlayerWidget::CurrentLook() const
{
    if (owner)
        return ownerLook;
    return openLook && GetName().empty() ? openLook : normalLook;
}

void ChannelPlayerWidget::Dim(WidgetDrawable* look, float alpha)
{
    // The open seat's look keeps its own colours; a plain colour keeps its hue and takes the
    // alpha; any other drawable is tinted white with it.
    if (!look || look == openLook)
        return;
    if (auto* plain = dynamic_cast<ColorDrawable*>(look)) {
        // Starts from the saved colour, not the current one: an alpha of 0.8 with a dimmer of 0.5
        // gives 0.4 however often this runs, where scaling the current value would give 0.2 the
        // second time.
        const float* own = look == ownerLook ? ownerColour : normalColour;
        const float rgba[4] = {own[0], own[1], own[2], own[3] * alpha};
        plain->SetColor(rgba);
        return;
    }
    const float rgba[4] = {1.0f, 1.0f, 1.0f, alpha};
    look->SetColor(rgba);
}

// Must follow each change of the name or the owner flag, as CurrentLook depends on both. Reading
// the state here lets a look that is swapped in under the pointer appear at once with the stronger
// dimmer.
void ChannelPlayerWidget::ShowBackground()
{
    WidgetDrawable* look = CurrentLook();
    Dim(look, GetState() == kStateNormal ? dimmerNormal : dimmerOver);
    SetBackground(look);
}

// Returns false even after sending an action, so the press is not claimed by the card. A left
// press is sent for an empty seat too, while the popup needs a name.
bool ChannelPlayerWidget::HandleMouse(const InputEvent& event)
{
    if (event.type != InputEvent::kButtonDown)
        return false;
    if (event.button == InputEvent::kLeft) {
        SendAction("movePlayer %d", seat);
    } else if (event.button == InputEvent::kRight && !GetName().empty()) {
        float x = 0.0f, y = 0.0f;
        // The event's position is shifted by the parent's origin before it is sent: x 20 with an
        // origin at 300 goes out as 320.
        GetParentOrigin(x, y);
        SendAction("popupPlayer %d %f %f", seat, event.x + x, event.y + y);
    }
    return false;
}

void ChannelPlayerWidget::DrawContent()
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The range test also covers the values that stand for no image. The colour is set at each
    // draw, so a change of lit shows without any other call.
    if (classIndex >= 0 && classIndex < kClassCount && classImages[classIndex]) {
        classImages[classIndex]->SetColor(lit ? white : black);
        classImages[classIndex]->Draw(classRect);
    }
    if (nameText)
        nameText->Draw(nameRect);
    if (winRateIndex >= 0 && winRateIndex < static_cast<int>(winRateImages.size()) && winRateImages[winRateIndex].second) {
        winRateImages[winRateIndex].second->SetColor(lit ? white : black);
        winRateImages[winRateIndex].second->Draw(winRateRect);
    }
    if (showMyCar && myCarImage)
        myCarImage->Draw(myCarRect);
}

void ChannelPlayerWidget::OnEnter()
{
    Widget::OnEnter();
    // Only the colour changes on entering and leaving, since the look itself does not depend on
    // the pointer; the dimmer is named directly instead of being read from the state.
    Dim(CurrentLook(), dimmerOver);
    SendAction("highlightPlayer %d", seat);
}

void ChannelPlayerWidget::OnLeave()
{
    Widget::OnLeave();
    Dim(CurrentLook(), dimmerNormal);
    SendAction("unHighlightPlayer %d", seat);
}

void ChannelPlayerWidget::SetSeat(int index)
{
    seat = index;
    // Even seats have the own-car mark mirrored across the card: at width 200, a rectangle from 10
    // to 40 moves to 160 to 190. The old left edge is saved because it is overwritten before the
    // right edge is worked out. Each even call mirrors the current rectangle, so the seat is meant
    // to be set once.
    if (index % 2 == 0) {
        const float w = GetWidth();
        const float left = myCarRect.min.x;
        myCarRect.min.x = w - myCarRect.max.x;
        myCarRect.max.x = w - left;
    }
}

void ChannelPlayerWidget::SetName(const char16_t* name)
{
    if (nameText)
        nameText->SetText(name);
    // Going from an empty name to a filled one, or back, can switch between the open and the
    // normal look.
    ShowBackground();
}

const std::u16string& ChannelPlayerWidget::GetName() const
{
    return nameText ? nameText->GetText() : kNoName;
}

// A card without a name text counts as fitting, and so does a name exactly as wide as its
// rectangle.
bool ChannelPlayerWidget::NameFits() const
{
    if (!nameText)
        return true;
    float size[2] = {};
    nameText->Measure(size);
    return size[0] <= nameRect.Width();
}

void ChannelPlayerWidget::SetOwner(bool on)
{
    owner = on;
    ShowBackground();
}

void ChannelPlayerWidget::SetWinRate(int value)
{
    const int count = static_cast<int>(winRateImages.size());
    if (count == 0) {
        winRateIndex = -1;
        return;
    }
    int index = 0;
    // Stops at the first start above the value, which is why the starts have to be in rising
    // order.
    while (index < count && winRateImages[index].first <= value)
        ++index;
    // The count of starts not above the value names the image, but never past the last.
    winRateIndex = index < count ? index : count - 1;
}

void ChannelPlayerWidget::Clear()
{
    SetName(u"");
    classIndex = kNoClass;
    owner = false;
    // Needed although SetName has already refreshed the background: the owner flag was still set
    // then, so the owner's look would stay.
    ShowBackground();
    winRateIndex = -1;
    showMyCar = false;
}
