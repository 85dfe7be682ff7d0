#pragma once
// ChannelPlayerWidget ("channelPlayer" cards of the race room): one player seat drawn as a card:
// the player's name, the class image of the seat's car, a win-rate image and the own-car mark,
// lit or drawn black, on a background that marks the room owner's seat. The room window makes
// twelve, one a seat, and fills them from the session's seats; a card reports the pointer and
// the mouse buttons as actions to that window:
//
//     "highlightPlayer %d" / "unHighlightPlayer %d"   the pointer enters / leaves the card
//     "movePlayer %d"                                  left button pressed
//     "popupPlayer %d %f %f"                           right button pressed on a card with a name,
//                                                      with the pointer's screen position
//
// Its definition: "normalBackground" and "ownerBackground" (drawables, both required),
// "openBackground" (optional: an open seat's card), "dimmer" ( normal, over ) (background alphas, 0.5 and 0.7 by default), "name" (a text
// drawable with "bounds"), "myCar" (a drawable with "bounds"), "carClass" ( bounds ), and
// "winRate" ( bounds, item ( start N, image ID )... ); the class images are the registered
// "license1Image".."license6Image". A "bounds" holds x, y, width and height.

#include "ui/Widget.h"

#include <utility>
#include <vector>

class TextDrawable;

class ChannelPlayerWidget : public Widget {
public:
    static constexpr int kClassCount = 6;
    static constexpr int kNoClass = 6;

    ChannelPlayerWidget() = default;
    ~ChannelPlayerWidget() override;

    const char* GetTypeName() const override { return "channelPlayer"; }
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;
    void OnEnter() override;
    void OnLeave() override;

    // An even seat mirrors the own-car mark across the card's vertical centre line.
    void SetSeat(int seat);
    void SetName(const char16_t* name);
    void SetOwner(bool on);
    void SetMyCar(bool on) { showMyCar = on; }
    // The image numbered by the count of starts not above value (counted from the front), at
    // most the last; none without images.
    void SetWinRate(int value);
    void Clear();

    int GetSeat() const { return seat; }
    int GetWinRateIndex() const { return winRateIndex; }
    const std::u16string& GetName() const;
    bool IsOwner() const { return owner; }
    bool ShowsMyCar() const { return showMyCar; }
    const Rect& GetMyCarRect() const { return myCarRect; }
    const Rect& GetNameRect() const { return nameRect; }
    // Whether the name, with its owner or ready mark, is drawn whole in its place.
    bool NameFits() const;

    int classIndex = kNoClass;   // the class (0..5) of the seat's car; 6 none
    bool lit = true;             // images in white; black while the player is not ready

private:
    void ShowBackground();
    WidgetDrawable* CurrentLook() const;
    void Dim(WidgetDrawable* look, float alpha);

    WidgetDrawable* normalLook = nullptr;
    WidgetDrawable* ownerLook = nullptr;
    WidgetDrawable* openLook = nullptr;   // optional: a seat nobody has taken
    float normalColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};   // the data's colours of plain-colour looks
    float ownerColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    WidgetDrawable* classImages[kClassCount] = {};
    std::vector<std::pair<int, WidgetDrawable*>> winRateImages;   // (start, image) in data order
    TextDrawable* nameText = nullptr;
    WidgetDrawable* myCarImage = nullptr;
    Rect classRect, nameRect, winRateRect, myCarRect;
    int seat = -1;
    bool owner = false;
    bool showMyCar = false;
    int winRateIndex = -1;
    float dimmerNormal = 0.5f;
    float dimmerOver = 0.7f;
};
