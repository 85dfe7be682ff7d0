#pragma once
// ConsumptionItemWindow: the shop of consumable items ("consumptionItemWin", opened modal from the
// part shop): boosters, premium gas and premium tyres, one category at a time. The player picks a
// category (a button whose action is the part type's name: "rocket", "ecu", "compound"), an item
// in the list ("ItemId <part id>"), sees its price and description, and asks to buy it
// ("askBuyItem"); the garage scene's confirmation sends "buyItem", which the scene hands to
// BuyItem while this window is open, and the answer of the purchase comes back to
// OnBuyItemResult. One purchase brings the item's "repeat" count of uses:
//
//     window->HandleAction(nullptr, "rocket");     // the boosters, for no car in particular
//     window->HandleAction(nullptr, "ItemId 2");   // price, description
//     window->HandleAction(nullptr, "askBuyItem"); // checks, then the confirmation
//
// An unknown action word travels on to the scene. Main thread only.

#include "car/PartCounts.h"
#include "car/PartTypes.h"
#include "ui/WindowWidget.h"

#include <cstdint>

class ButtonWidget;
class GarageHost;
class LabelWidget;
class ListWidget;
class NewPartListWindow;
struct OwnedPart;

class ConsumptionItemWindow : public WindowWidget {
public:
    static constexpr int kFirstCategory = kPartRocket;

    ConsumptionItemWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;

    // The category of that part type: the list of its items for no car. 45 changes nothing and
    // gives false; the category already shown gives true and is not filled again.
    bool SelectCategory(int partType);
    // The item's price and description; the buy button becomes the keyboard's anchor.
    void SelectItem(int partId);
    // The confirmed purchase: one record of the item's "repeat" uses, and the wait for the answer.
    // Missing item data or a "repeat" of 0 sends nothing (logged).
    void BuyItem();
    // The answer: a refusal shows "purchase_failed" and spends nothing; success spends each
    // record's price once, closes the confirmation, fills the list again and shows
    // "purchase_success".
    void OnBuyItemResult(int result, int count, const OwnedPart* parts);

    // The scene found at Eval, or another (a tool, a test).
    void SetHost(GarageHost* garageHost) { host = garageHost; }
    int GetCategory() const { return partType; }
    int GetItem() const { return itemId; }
    NewPartListWindow* GetItemList() const { return itemListWin; }

private:
    void AskBuyItem();
    void Message(const char* key, int flag);

    GarageHost* host = nullptr;
    NewPartListWindow* itemListWin = nullptr;
    ButtonWidget* boosterBtn = nullptr;
    ButtonWidget* premiumGasBtn = nullptr;
    ButtonWidget* premiumTireBtn = nullptr;
    LabelWidget* itemNameLabel = nullptr;
    ListWidget* itemDescList = nullptr;
    LabelWidget* itemMoneyLabel = nullptr;
    LabelWidget* itemCashLabel = nullptr;
    ButtonWidget* askBuyItemBtn = nullptr;
    int partType = kNoPartType;
    int itemId = 0;
};
