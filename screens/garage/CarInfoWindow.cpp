/*
 * Fills a modal window with one car's details. Open turns its arguments into the pair itemId and
 * carId, and Refresh works from that pair, so calling Refresh again redraws the same car. Eval has
 * to run first, because Refresh uses the bound widgets without null checks.
 */
#include "screens/garage/CarInfoWindow.h"

#include "car/CarGrade.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/PartRules.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "screens/garage/CarFiguresTable.h"
#include "screens/garage/GarageWindowText.h"
#include "ui/CardWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

namespace {

constexpr std::size_t kInfoLifespanChars = 200;

}  // namespace

void CarInfoWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("carSpecTitleLabel", carSpecTitleLabel);
    RequireChild("carHistoryTitleLabel", carHistoryTitleLabel);
    RequireChild("carClassCard", carClassCard);
    RequireChild("carMakerLabel", carMakerLabel);
    RequireChild("carNationLabel", carNationLabel);
    RequireChild("carLifespanLabel", carLifespanLabel);
    RequireChild("carDetailSpecList", carDetailSpecList);
    RequireChild("carDescList", carDescList);
}

void CarInfoWindow::Open(std::uint32_t id, bool isItem)
{
    GarageModel* garage = GetGarageModel();
    if (isItem) {
        // An item id the garage does not know gives carId 0 while itemId keeps the id, so Refresh
        // still takes the owned-car path.
        const OwnedCar* car = garage ? garage->FindOwnedCar(id) : nullptr;
        itemId = id;
        carId = car ? static_cast<int>(car->carId) : 0;
    } else {
        itemId = 0;
        carId = static_cast<int>(id);
    }
    Refresh();
    if (WindowManager* windows = GetUiWindowManager())
        windows->OpenModal(this);
}

void CarInfoWindow::Refresh()
{
    const CarSpec shown = itemId ? CarSpec(itemId, true) : CarSpec(static_cast<std::uint32_t>(carId), false);
    const CarSpec stock(static_cast<std::uint32_t>(carId), false);
    carSpecTitleLabel->SetText(CarDisplayText(carId));
    carHistoryTitleLabel->SetText(CarDisplayText(carId));
    // A car of no class shows no card (ShowCard would leave the last car's).
    if (const char* card = CarGradeName(shown.carClass))
        carClassCard->ShowCard(card);
    else
        carClassCard->ClearBackground();
    // Maker and nation fall back to the stock car when the shown car did not load; the class card
    // above has no such fallback.
    const CarSpec& figures = shown.Loaded() ? shown : stock;
    carMakerLabel->SetText(CatalogText("manufacturer", figures.manufacturer, "manufacturer."));
    carNationLabel->SetText(CatalogText("nation", figures.nation, "nation."));
    // Stays 0 for a car model. For an owned car with a lifespan of 500 and a wear of 0x10064, the
    // low 16 bits are 100 and the label reads "400 Km"; without a garage the wear counts as 0.
    int kilometres = 0;
    if (itemId) {
        GarageModel* garage = GetGarageModel();
        kilometres = KilometresLeft(GetCarLifespan(carId), garage ? garage->FindOwnedCarWear(itemId) : 0);
    }
    char16_t text[kInfoLifespanChars];
    SafeSwprintf(text, kInfoLifespanChars, u"%d Km", kilometres);
    carLifespanLabel->SetText(text);
    // A spec that did not load is passed as null, which empties the column, so the previous car's
    // figures do not stay.
    FillSpecColumn(carDetailSpecList, 1, stock.Loaded() ? &stock : nullptr);
    FillSpecColumn(carDetailSpecList, 2, shown.Loaded() ? &shown : nullptr);
    carDescList->Clear();
    carDescList->AddItem(CatalogText("car", carId, "", ".desc"));
}
