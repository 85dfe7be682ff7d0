/*
 * Takes a consumable from choice to purchase. HandleAction routes the words, and partType and
 * itemId keep the choice between them. AskBuyItem only checks and opens the confirmation; BuyItem
 * sends the request, and OnBuyItemResult spends the price once the answer is in. BuyItem takes no
 * arguments, so the choice must still stand when it runs.
 */
#include "screens/garage/ConsumptionItemWindow.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/PartRules.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "net/ProtocolRecords.h"
#include "game/session/SessionHelpers.h"
#include "screens/GarageHost.h"
#include "screens/lists/NewListWindow.h"
#include "screens/lists/ShopData.h"
#include "screens/shop/ShopWindow.h"
#include "ui/ButtonWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <string>

namespace {

constexpr int kItemWaitMs = 5000;
constexpr std::size_t kTextUnits = 260;

}  // namespace

void ConsumptionItemWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    RequireChild("itemListWin", itemListWin);
    RequireChild("boosterBtn", boosterBtn);
    RequireChild("premiumGasBtn", premiumGasBtn);
    RequireChild("premiumTireBtn", premiumTireBtn);
    RequireChild("itemNameLabel", itemNameLabel);
    RequireChild("itemDescList", itemDescList);
    RequireChild("itemMoneyLabel", itemMoneyLabel);
    RequireChild("itemCashLabel", itemCashLabel);
    RequireChild("askBuyItemBtn", askBuyItemBtn);
}

void ConsumptionItemWindow::Show()
{
    WindowWidget::Show();
    // Returns early when the first category is already the current one and then leaves the
    // description alone, which is why it is cleared separately below. Resetting itemId makes
    // AskBuyItem refuse until an item is picked again.
    SelectCategory(kFirstCategory);
    itemDescList->Clear();
    itemId = 0;
}

bool ConsumptionItemWindow::SelectCategory(int type)
{
    // The false travels back through HandleAction and marks the word as not handled here.
    if (type == kNoPartType)
        return false;
    // partType starts as kNoPartType, so the first real category gets past this test and fills the
    // list.
    if (type == partType)
        return true;
    partType = type;
    // Car 0 stands for no particular car. "ItemId" is the word HandleAction expects when an item
    // is picked.
    itemListWin->ShowPartsOfType(0, partType, "ItemId");
    itemListWin->SetShown(true);
    const char* typeName = ShopPartTypeName(partType);
    itemNameLabel->SetText(LookupStringf("part_%s", typeName ? typeName : ""));
    itemDescList->Clear();
    return true;
}

void ConsumptionItemWindow::SelectItem(int id)
{
    itemId = id;
    Price price;
    GetPartPrice(0, partType, itemId, price);
    char16_t amount[kTextUnits];
    FormatThousands(amount, kTextUnits, price.money);
    itemMoneyLabel->SetText(amount);
    FormatThousands(amount, kTextUnits, price.cash);
    itemCashLabel->SetText(amount);
    itemDescList->Clear();
    const char* typeName = ShopPartTypeName(partType);
    // Passing null for %s would be undefined, so a missing name becomes "" and the key is then
    // just "_desc".
    const char* name = typeName ? IdCatalog::NameOf(typeName, itemId) : nullptr;
    itemDescList->AddItem(LookupStringf("%s_desc", name ? name : ""));
    if (WindowManager* manager = GetUiWindowManager())
        manager->SetActiveAnchor(askBuyItemBtn, nullptr);
}

void ConsumptionItemWindow::Message(const char* key, int flag)
{
    // Without a host the message is dropped and the caller carries on as usual.
    if (host)
        host->ShowMessage(LookupString(key), flag);
}

void ConsumptionItemWindow::AskBuyItem()
{
    if (itemId == 0) {
        Message("str_dont_select_part", 0);
        return;
    }
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return;
    const auto type = static_cast<std::uint32_t>(partType);
    const auto id = static_cast<std::uint32_t>(itemId);
    // The first test that fails gives the only message: a part that is owned and also too
    // expensive is reported as already bought.
    if (garage->OwnsPart(type, id)) {
        Message("str_already_bought_part", 0);
        return;
    }
    const std::uint32_t carId = garage->GetSelectedCarId();
    if (garage->IsPartLocked(carId, type, id)) {
        Message("str_cant_buy_locked_part", 0);
        return;
    }
    Price price;
    // Priced for the selected car, the same way OnBuyItemResult prices what it spends.
    GetPartPrice(static_cast<int>(carId), partType, itemId, price);
    // Money and cash are separate balances and each must cover its own part. An exact match is
    // enough: a price of 500 money and 0 cash passes with 500 money held.
    if (price.money > garage->GetMoney() || price.cash > garage->GetCash()) {
        Message("str_insufficient_funds", 0);
        return;
    }
    const char* typeName = ShopPartTypeName(partType);
    const char* name = typeName ? IdCatalog::NameOf(typeName, itemId) : nullptr;
    char16_t text[kTextUnits];
    // Korean puts the object particle that fits the item's name after it.
    SafeSwprintfPositional(text, kTextUnits, LookupString("str_confirm_buy_fmt"), LookupStringf("%s_desc_short", name ? name : ""));
    // text and price are locals, so the pointers passed here are good only until this function
    // returns.
    if (host)
        host->OpenConfirmWindow(text, "buyItem", "closeModal", &price);
}

bool ConsumptionItemWindow::HandleAction(Widget* source, DataNode* action)
{
    (void)source;
    if (!action)
        return false;
    std::string word, arg1, arg2, arg3;
    SplitActionArgs(action, word, arg1, arg2, arg3);
    if (word == "askBuyItem") {
        AskBuyItem();
        return true;
    }
    if (word == "ItemId") {
        int id = 0;
        if (!ParseItemNumber(arg1, id)) {
            LogError("ConsumptionItemWindow: the item id is no number; ItemId=%s", arg1.c_str());
            // A malformed id still counts as handled, so the action does not travel on to the
            // scene.
            return true;
        }
        SelectItem(id);
        return true;
    }
    // Any other word is tried as a part type's name.
    return SelectCategory(PartTypeIdFromName(word.c_str()));
}

void ConsumptionItemWindow::BuyItem()
{
    const DataNode* data = ShopPartData(0, partType, itemId);
    if (!data) {
        LogError("Cannot get item data[%d:%d].", partType, itemId);
        return;
    }
    const int count = data->GetInt("repeat", 0);
    // Negative counts have to stop here too: the cast to unsigned below would turn -1 into
    // 4294967295 uses.
    if (count <= 0) {
        LogError("booster's repeat count is 0");
        return;
    }
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return;
    OwnedPart record;
    record.partType = static_cast<std::uint32_t>(partType);
    record.partId = static_cast<std::uint32_t>(itemId);
    // flag carries the number of uses: a "repeat" of 5 sends one record with flag 5, not five
    // records.
    record.flag = static_cast<std::uint32_t>(count);
    garage->BuyParts(0, 1, &record);
    if (host)
        host->ShowWaitResponse(kItemWaitMs);
}

void ConsumptionItemWindow::OnBuyItemResult(int result, int count, const OwnedPart* parts)
{
    // Comes before the result is looked at, so the wait display goes away after a refusal as well
    // as after a success.
    if (host)
        host->HideWaitResponse();
    if (result != 0) {
        Message("purchase_failed", 0);
        return;
    }
    GarageModel* garage = GetGarageModel();
    if (garage && parts) {
        const int carId = static_cast<int>(garage->GetSelectedCarId());
        for (int i = 0; i < count; ++i) {
            Price price;
            GetPartPrice(carId, static_cast<int>(parts[i].partType), static_cast<int>(parts[i].partId), price);
            garage->SpendMoney(price.money);
            garage->SpendCash(price.cash);
        }
    }
    // Closes whichever modal is on top, so this relies on the confirmation still being there.
    if (WindowManager* manager = GetUiWindowManager())
        manager->CloseTopModal();
    // SelectCategory would return early for the category already shown, so the list is filled
    // again directly. This and the money display come after the spending so that they follow the
    // new state.
    itemListWin->ShowPartsOfType(garage ? garage->GetSelectedCarItemId() : 0, partType, "ItemId");
    if (host) {
        host->UpdateMoneyDisplay();
        host->UpdateCurrentCarLabel();
    }
    Message("purchase_success", 1);
}
