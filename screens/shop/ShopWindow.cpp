/*
 * Carries the steps shops share around the preview and the item list. A shop takes the preview
 * when it shows and asks for the list; the answer enters at OnShopItems, which ends the wait and
 * calls the shop's own FillShopItems. The host may be null throughout, and its steps are then
 * skipped.
 */
#include "screens/shop/ShopWindow.h"

#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "screens/GarageHost.h"
#include "screens/PreviewWidget.h"
#include "ui/AnchorGrid.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

void ShopWindow::Hide()
{
    WindowWidget::Hide();
    if (preview)
        preview->StopUpdating();
}

void ShopWindow::SetPreview(PreviewWidget* widget)
{
    AdoptSharedPreview(*this, preview, widget);
}

void ShopWindow::OnShopItems()
{
    if (host)
        host->HideWaitResponse();
    FillShopItems();
}

PreviewWidget* ShopWindow::TakePreview()
{
    if (host)
        host->UnloadGarageCar();
    if (!preview)
        return nullptr;
    // The shared preview is drawn by whichever of its windows is open; its place is this one's.
    preview->MoveInto(this, previewRect);
    return preview;
}

bool ShopWindow::RequestShopItems()
{
    GarageModel* garage = GetGarageModel();
    // False also means the list is already there, in which case no OnShopItems follows from this
    // call.
    if (!garage || garage->IsItemListLoaded())
        return false;
    // The wait must go up before the request: an answer arriving within the request would
    // otherwise hide it first and leave it showing.
    if (host)
        host->ShowWaitResponse(kWaitMs);
    garage->RequestItemList(GetName());
    return true;
}

void ShopWindow::FocusFirstEntry(AnchorGrid* grid)
{
    WindowManager* manager = GetUiWindowManager();
    if (!manager || !grid)
        return;
    if (Widget* entry = grid->FindEntryWidget(AnchorGrid::kNoDirection))
        manager->SetActiveAnchor(entry, grid);
}

bool ParseItemNumber(const std::string& text, int& value)
{
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so stoi cannot throw. Leading
    // zeros pass: "007" gives 7.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    value = std::stoi(text);
    return true;
}
