/*
 * Runs the new-parts page of the garage shop: the player browses parts by category, tries them on
 * the preview car, sees price and effect, and buys them. Actions enter through HandleAction and
 * end in SelectPart, SelectDecal or ClickDecalLocation, which update the shared selection (page,
 * partType, partId, wheelMaker, decalPlacements) and then redraw the details from it. A purchase
 * runs in three steps: ConfirmBuyPart checks and opens the dialog, BuyParts sends the request, and
 * OnBuyPartsResult takes the money and refills the lists. Eval must have bound the child widgets
 * before the window is shown, because most methods use them without a null check.
 */
#include "screens/shop/NewPartShopWindow.h"

#include "car/CarGrade.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/Sound.h"
#include "game/CarStats.h"
#include "game/GameDataHelpers.h"
#include "game/GarageWindowRules.h"
#include "game/PartRules.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "game/session/SessionHelpers.h"
#include "screens/GarageHost.h"
#include "screens/PreviewWidget.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/lists/ShopData.h"
#include "screens/shop/NumberDecalWidget.h"
#include "screens/shop/ShopPreviews.h"
#include "ui/ActionTable.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <memory>

namespace {

// The page numbers index kCategoryNames and the three category widget arrays, so the order of the
// names and these values must change together.
constexpr int kPageDressUp = 0;
constexpr int kPageEngine = 1;
constexpr int kPageDriveline = 2;
constexpr int kPageWheel = 3;
constexpr int kPageDecal = 4;
// What an empty decal location shows while decals are placed.
constexpr const char* kBlinkDecalPicture = "Car/Decal/_Ablink.tex";
constexpr int kPageEtc = 5;
constexpr std::size_t kPartPriceUnits = 20;
constexpr std::size_t kDescriptionUnits = 1024;

// Parses an action text into a new node that the caller owns. Null text or a failed parse gives
// nullptr, and the unique_ptr frees the half-built node in that case.
DataNode* ParsePartShopAction(const char* text)
{
    auto node = std::make_unique<DataNode>("__none__");
    if (!text || !node->ParseBuffer(text, std::strlen(text)))
        return nullptr;
    return node.release();
}

// Sets where the escape key leads from a window, by building an action such as "escape
// newPartListWin". A null window or one without an anchor grid is skipped.
void SetEscapeTarget(Widget* window, const char* target)
{
    AnchorGrid* grid = window ? window->GetAnchorGrid() : nullptr;
    if (!grid)
        return;
    DataNode* escape = ParsePartShopAction((std::string("escape ") + target).c_str());
    grid->SetEscape(escape);
    // The node is freed as soon as SetEscape returns, so the grid must not hold on to this
    // pointer. After a failed parse it is null, and deleting null does nothing.
    delete escape;
}

}  // namespace

constexpr const char* NewPartShopWindow::kCategoryNames[kCategories];

// The window owns the horn sound that PlayHorn created last, so it has to be released here.
NewPartShopWindow::~NewPartShopWindow()
{
    if (hornSound)
        Sound::Destroy(hornSound);
}

// Maps a part type to the page that sells it, or to kNoPage when no page does. The range tests
// depend on the numeric order of the part type constants, so a type inserted inside a range joins
// that page without any change here.
int NewPartShopWindow::CategoryOf(int type)
{
    if (type == kPartTire || type == kPartMuffler || (type >= kPartApronBack && type <= kPartPaint))
        return kPageDressUp;
    if (type == kPartEngine || (type >= kPartForcedInduction && type <= kPartIntake) || type == kPartEngineFriction ||
        type == kPartTorqueBoost)
        return kPageEngine;
    if (type == kPartClutch || type == kPartTransmission || type == kPartSuspension || type == kPartAntiRoll ||
        type == kPartBrake || type == kPartFlywheel || type == kPartLsd || (type >= kPartMassHarden40 && type <= kPartInchUp))
        return kPageDriveline;
    if (type == kPartRim)
        return kPageWheel;
    if (type == kPartDecal)
        return kPageDecal;
    if (type == kPartHorn || type == kPartRoomMirror || type == kPartDashboard || IsGlobalPartType(type) || type == kPartToy)
        return kPageEtc;
    return kNoPage;
}

// Gives the type a page opens with when the current type belongs to another page. Wheels and
// decals have no entry because ShowCategory fills those two pages by their own paths.
int NewPartShopWindow::DefaultTypeOf(int p)
{
    switch (p) {
    case kPageDressUp: return 13;
    case kPageEngine: return 5;
    case kPageDriveline: return 11;
    case kPageEtc: return 34;
    default: return kNoPartType;
    }
}

// Binds the window to its data. The base Eval runs first, since the children looked up below come
// from the same data; each RequireChild stores its widget in a member that the other methods use
// directly.
void NewPartShopWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    ReadPreviewBounds(node, *this, previewRect);
    for (int i = 0; i < kCategories; ++i) {
        char name[64];
        // Each category needs three widgets whose names share a prefix: the normal button, the
        // button shown while its page is open, and the page window.
        std::snprintf(name, sizeof name, "%sPartBtn", kCategoryNames[i]);
        RequireChild(name, categoryButtons[i]);
        std::snprintf(name, sizeof name, "%sPartSelBtn", kCategoryNames[i]);
        RequireChild(name, categorySelButtons[i]);
        std::snprintf(name, sizeof name, "%sPartWin", kCategoryNames[i]);
        RequireChild(name, categoryWindows[i]);
    }
    RequireChild("wheelList", wheelList);
    RequireChild("newPartListWin", newPartListWin);
    RequireChild("newEngineListWin", newEngineListWin);
    RequireChild("newHangingToyListWin", newHangingToyListWin);
    RequireChild("newPaintListWin", newPaintListWin);
    RequireChild("newWheelListWin", newWheelListWin);
    RequireChild("decalTabbedWin", decalTabbedWin);
    RequireChild("newStripDecalListWin", newStripDecalListWin);
    RequireChild("newSquareDecalListWin", newSquareDecalListWin);
    RequireChild("perPageLabel", perPageLabel);
    // The digits are stored ones first, so that the index is the power of ten UpdateNumberDecal
    // multiplies by and matches the order used in DoShowDigit.
    RequireChild("oneDigit", digits[0]);
    RequireChild("tenDigit", digits[1]);
    RequireChild("hundredDigit", digits[2]);
    RequireChild("numberDecalLabel", numberDecalLabel);
    RequireChild("partDescWin", partDescWin);
    RequireChild("confirmBuyPartBtn", confirmBuyPartBtn);
    RequireChild("partIconLabel", partIconLabel);
    RequireChild("wheelIconLabel", wheelIconLabel);
    RequireChild("partTitleLabel", partTitleLabel);
    RequireChild("carPowerLabel", carPowerLabel);
    RequireChild("carMassLabel", carMassLabel);
    RequireChild("hpLabel", hpLabel);
    RequireChild("kgLabel", kgLabel);
    RequireChild("descPartLabel", descPartLabel);
    RequireChild("partPriceMoneyImageLabel", partPriceMoneyImageLabel);
    RequireChild("partPriceMoneyLabel", partPriceMoneyLabel);
    RequireChild("partPriceCashImageLabel", partPriceCashImageLabel);
    RequireChild("partPriceCashLabel", partPriceCashLabel);
    RequireChild("roomMirrorPreviewWin", roomMirrorPreviewWin);
    RequireChild("dashboardPreviewWin", dashboardPreviewWin);
    RequireChild("roomMirrorPreview", roomMirrorPreview);
    RequireChild("dashboardPreview", dashboardPreview);
    RequireChild("detailPartWin", detailPartWin);
    RequireChild("detailDesc", detailDesc);
    RequireChild("confirmBuyWin", confirmBuyWin);
    RequireChild("confirmMsgLabel", confirmMsgLabel);
    RequireChild("confirmMoneyLabel", confirmMoneyLabel);
    RequireChild("moneyImageLabel", moneyImageLabel);
    RequireChild("cashImageLabel", cashImageLabel);
    RequireChild("confirmOkayBtn", confirmOkayBtn);
    RequireChild("warnClassChangeWin", warnClassChangeWin);
    RequireChild("warnClassChangeLabel", warnClassChangeLabel);
}

// Shows a string-table text through the host. Without a host the message is dropped, so callers
// must not depend on the player having seen it.
void NewPartShopWindow::Message(const char* key, int flag)
{
    if (host)
        host->ShowMessage(LookupString(key), flag);
}

// A string-table text formatted with class names; the text's own conversions are checked against
// the arguments by the typed formatter.
static std::u16string FormatClasses(const char* key, int first, int second, std::size_t units)
{
    // The display texts take wide words; the class names are narrow. Korean puts the particle
    // that fits each name after it.
    const std::u16string from = Utf8ToUtf16(CarGradeName(first));
    const std::u16string to = Utf8ToUtf16(CarGradeName(second));
    // The buffer is zero-filled and the return value is read up to the first zero, so the result
    // is an empty string if the formatter writes nothing. The size in units is the caller's choice
    // and has to leave room for both class names.
    std::vector<char16_t> buffer(units, u'\0');
    SafeSwprintfPositional(buffer.data(), units, LookupString(key), from.c_str(), to.c_str());
    return buffer.data();
}

// Gives the key of the player's own car, which owned parts refer to in parentId. SelectedCarId
// below gives the car's id in the part data instead; two owned cars can share that one, so the two
// values must not be swapped. Both are 0 without a garage model.
std::uint32_t NewPartShopWindow::SelectedCarItem() const
{
    GarageModel* garage = GetGarageModel();
    return garage ? garage->GetSelectedCarItemId() : 0;
}

int NewPartShopWindow::SelectedCarId() const
{
    GarageModel* garage = GetGarageModel();
    return garage ? static_cast<int>(garage->GetSelectedCarId()) : 0;
}

// Returns the decal on trial at a location. 0 stands both for an empty place and for a location
// out of range.
int NewPartShopWindow::GetDecalAt(int location) const
{
    return location >= 0 && location < kDecalLocations ? decalPlacements[location] : 0;
}

// --- Showing ---------------------------------------------------------------------------------------

void NewPartShopWindow::Show()
{
    WindowWidget::Show();
    // Everything tried on an earlier visit is dropped before the request goes out. page has to be
    // kNoPage by then, because ShowCategory ignores a request for the page that is already open
    // and would leave the old contents standing.
    std::fill(std::begin(decalPlacements), std::end(decalPlacements), 0);
    partType = kNoPartType;
    partId = -1;
    wheelMaker = -1;
    page = kNoPage;
    openedCarItemId = SelectedCarItem();
    if (PreviewWidget* shown = TakePreview())
        shown->SetPartShopStage();
    RequestShopItems();
    // Offline the list is answered inside the request; the category may already be open.
    if (page == kNoPage)
        ShowCategory(kPageEngine);
}

void NewPartShopWindow::FillShopItems()
{
    // Opens the engine page when nothing is open yet. If a page is open, ShowCategory sees the
    // same number and returns at once, so a late answer does not disturb what the player has
    // selected.
    ShowCategory(page == kNoPage ? kPageEngine : page);
}

// Redraws the preview for the current car. The page is rebuilt only when the selected car item
// differs from the one the window was opened for, so a repeated notice about the same car keeps
// the player's place.
void NewPartShopWindow::OnCurrentCarChanged()
{
    if (preview)
        ShopShowSetup(*preview, SelectedCarItem(), SelectedCarId(), 0, 0);
    if (SelectedCarItem() != openedCarItemId) {
        // Clearing page makes the next call rebuild even if the engine page was the one open.
        page = kNoPage;
        ShowCategory(kPageEngine);
        openedCarItemId = SelectedCarItem();
    }
}

// Switches to a page: fills its contents, then the details, then swaps the buttons and windows.
// The current page or a number out of range is ignored, so a caller that wants a rebuild must set
// page to kNoPage first.
void NewPartShopWindow::ShowCategory(int p)
{
    if (p == page || p < 0 || p >= kCategories)
        return;
    // page is set before any filling, because SelectPart calls UpdatePartDetails, which picks the
    // kind of details from it.
    page = p;
    if (p == kPageWheel) {
        // The page's window only becomes visible below, which shows no child: the maker list
        // is shown (and builds the makers of the current car's wheels) here.
        wheelList->Show();
        // -1 means no maker has been picked since the window was shown, so the maker list's own
        // selection is used. A maker picked earlier is kept when the player leaves the wheel page
        // and returns.
        int maker = wheelMaker;
        if (maker == -1)
            maker = IdCatalog::IdOf("manufacturer", wheelList->GetSelectedMaker().c_str());
        ShowWheels(maker);
    } else if (p == kPageDecal) {
        ShowDecalPage(true);
    } else {
        // The type chosen last is kept if it belongs to this page. Coming back to the engine page
        // after decals, for example, partType is kPartDecal, so the default engine type is taken.
        SelectPartType(CategoryOf(partType) == p ? partType : DefaultTypeOf(p));
    }
    UpdatePartDetails(false);
    for (int i = 0; i < kCategories; ++i) {
        // Each category shows exactly one of its two buttons: the selected form for the open page,
        // the normal form for the rest.
        categorySelButtons[i]->SetVisible(i == page);
        categoryWindows[i]->SetVisible(i == page);
        categoryButtons[i]->SetVisible(i != page);
    }
    UpdateListVisibility();
}

// Paint, engines and toys have lists of their own and all other types share newPartListWin, so one
// of the four lists is visible at a time. On the wheel and decal pages all four are hidden, as
// those pages use other lists.
void NewPartShopWindow::UpdateListVisibility()
{
    const bool lists = page != kPageWheel && page != kPageDecal;
    newPartListWin->SetVisible(lists && partType != kPartPaint && partType != kPartEngine && partType != kPartToy);
    newPaintListWin->SetVisible(lists && partType == kPartPaint);
    newEngineListWin->SetVisible(lists && partType == kPartEngine);
    newHangingToyListWin->SetVisible(lists && partType == kPartToy);
}

// Makes a part type current, fills the list that shows it and clears the chosen part. The part is
// reset to -1 because an id has meaning only within its type; keeping the old one would offer an
// unrelated part for sale.
void NewPartShopWindow::SelectPartType(int type)
{
    partType = type;
    partId = -1;
    const std::uint32_t item = SelectedCarItem();
    const int category = CategoryOf(type);
    if (type == kPartPaint) {
        newPaintListWin->ShowPaints(item, "selectPart");
    } else if (type == kPartEngine) {
        newEngineListWin->ShowPartsOfType(item, type, "selectPart");
    } else if (type == kPartToy) {
        newHangingToyListWin->ShowPartsOfType(item, type, "selectPart");
    } else if (category == kPageDressUp || category == kPageEngine || category == kPageDriveline ||
               category == kPageEtc) {
        newPartListWin->ShowPartsOfType(item, type, "selectPart");
        // The shared list serves several pages, so its escape target is set again on each fill to
        // lead back to the window of the category in use.
        SetEscapeTarget(newPartListWin, (std::string(kCategoryNames[category]) + "PartWin").c_str());
    }
    // Selecting -1 takes the tried part off the preview, empties the description and hides the
    // class warning.
    SelectPart(type, -1);
    UpdateListVisibility();
}

// Shows one maker's wheels and clears the chosen wheel. The maker is remembered so that
// OnBuyPartsResult can refill the same list after a purchase.
void NewPartShopWindow::ShowWheels(int makerId)
{
    partType = kPartRim;
    partId = -1;
    wheelMaker = makerId;
    newWheelListWin->ShowWheelsOfMakerId(SelectedCarItem(), makerId, "selectWheel");
    SelectPart(kPartRim, -1);
}

// Tells whether the selected car has this part. A part counts only if its parentId is that car's
// item, so the same part on another car of the player does not. Ids of 0 or less mean no choice
// and are not owned.
bool NewPartShopWindow::OwnsPart(int type, int id) const
{
    GarageModel* garage = GetGarageModel();
    if (!garage || id <= 0)
        return false;
    const std::uint32_t item = SelectedCarItem();
    for (const OwnedPart& part : garage->GetOwnedParts()) {
        if (part.parentId == item && static_cast<int>(part.partType) == type && static_cast<int>(part.partId) == id)
            return true;
    }
    return false;
}

void NewPartShopWindow::ShowSetupOnPreview(int type, int id)
{
    if (preview)
        ShopShowSetup(*preview, SelectedCarItem(), SelectedCarId(), type, id);
}

// The central step for trying a part: sounds or previews it, describes the change, and refreshes
// price and warnings. An id of 0 or less means no part is chosen; the same path then clears what
// the last choice left behind.
void NewPartShopWindow::SelectPart(int type, int id)
{
    const bool owned = OwnsPart(type, id);
    // partId must be stored before the window visibility and UpdatePartDetails below, since both
    // read the member and not the parameter.
    partId = id;
    if (type == kPartHorn && id > 0)
        PlayHorn(id);
    if (type == kPartRoomMirror && id > 0)
        roomMirrorPreview->ShowRoomMirror(id);
    if (type == kPartDashboard && id > 0)
        dashboardPreview->ShowDashboard(id);
    // Decals go by location rather than by one part slot, so the preview is built from all the
    // placements instead of from this single id.
    if (type == kPartDecal)
        ShowDecalSlotsOnPreview();
    else
        ShowSetupOnPreview(type, id);
    // Room mirrors and dashboards have a preview window in place of the detail window. With no
    // part chosen, all three stay hidden for those two types.
    detailPartWin->SetVisible(type != kPartRoomMirror && type != kPartDashboard);
    roomMirrorPreviewWin->SetVisible(type == kPartRoomMirror && partId > 0);
    dashboardPreviewWin->SetVisible(type == kPartDashboard && partId > 0);
    detailDesc->Clear();
    GarageModel* garage = GetGarageModel();
    // The type indexes the parts array below, so it must lie in range, and kNoPartType itself is
    // excluded.
    if (garage && id > 0 && type >= 0 && type < kNoPartType) {
        OwnedCarSetup before;
        if (garage->MakeCarSetup(true, SelectedCarItem(), before)) {
            // The change is found by copying the car's setup and replacing one slot, so the two
            // arrays differ in at most the part being tried. Both are passed on, and a line is
            // added only if a description was produced.
            OwnedCarSetup after = before;
            after.parts[type] = static_cast<std::uint32_t>(id);
            char16_t text[kDescriptionUnits] = {};
            if (ShopDescribePartChange(text, kDescriptionUnits, static_cast<int>(before.carId), before.parts,
                                       after.parts, type, id))
                detailDesc->AddItem(text);
        }
    }
    UpdatePartDetails(owned);
    ClassWarning(type, id);
}

// Warns when fitting the part would move the car to another class, by computing the car's spec
// with the part in place and comparing its class with the current one. Global parts are left out,
// as they are not fitted to one car.
void NewPartShopWindow::ClassWarning(int type, int id)
{
    GarageModel* garage = GetGarageModel();
    const std::uint32_t item = SelectedCarItem();
    if (!garage || item == 0 || IsGlobalPartType(type) || id <= 0) {
        warnClassChangeWin->SetVisible(false);
        return;
    }
    const CarSpec changed(item, true, type, id);
    const int current = static_cast<int>(garage->GetSelectedCarClass());
    // A spec that failed to load has no class to compare, so the warning is hidden rather than
    // shown with a wrong name.
    if (changed.Loaded() && changed.carClass != current) {
        const std::u16string text = FormatClasses("str_warn_car_class_chg", current, changed.carClass, 200);
        warnClassChangeLabel->SetText(text.c_str());
        warnClassChangeWin->SetVisible(true);
    } else {
        warnClassChangeWin->SetVisible(false);
    }
}

// --- Details ---------------------------------------------------------------------------------------

void NewPartShopWindow::UpdatePartDetails(bool owned)
{
    const char* target = nullptr;
    switch (page) {
    case kPageDressUp:
    case kPageEngine:
    case kPageDriveline:
        ShowPartInfo(owned);
        target = "newPartListWin";
        break;
    case kPageWheel:
        ShowWheelInfo(owned);
        target = "newWheelListWin";
        break;
    case kPageDecal:
        ShowDecalInfo();
        target = "decalPartWindow";
        break;
    case kPageEtc:
        ShowSimplePartInfo(owned);
        target = "newPartListWin";
        break;
    default:
        break;
    }
    if (target) {
        SetEscapeTarget(partDescWin, target);
        partDescWin->SetVisible(true);
        confirmBuyPartBtn->SetVisible(true);
    } else {
        // With no page open there is nothing to buy, so the button goes; the description window is
        // left as it is.
        confirmBuyPartBtn->SetVisible(false);
    }
}

// Shows a price in one currency. Any nonzero cash amount selects the cash label, otherwise the
// money label is used: {money 500, cash 0} shows 500 as money, and an empty price shows 0 as
// money.
void NewPartShopWindow::ShowPrice(const Price& price)
{
    char16_t amount[kPartPriceUnits] = {};
    const bool cash = price.cash != 0;
    FormatThousands(amount, kPartPriceUnits, cash ? price.cash : price.money);
    (cash ? partPriceCashLabel : partPriceMoneyLabel)->SetText(amount);
    partPriceCashLabel->SetVisible(cash);
    partPriceCashImageLabel->SetVisible(cash);
    partPriceMoneyLabel->SetVisible(!cash);
    partPriceMoneyImageLabel->SetVisible(!cash);
}

// Builds the icon from a named image, "image ref " plus the type name and "PartImg". If the text
// does not parse or no drawable comes out, the label keeps its earlier background.
void NewPartShopWindow::ShowPartIcon(int type)
{
    const char* name = ShopPartTypeName(type);
    const std::string text = std::string("image ref ") + (name ? name : "") + "PartImg";
    DataNode node("__none__");
    if (node.ParseBuffer(text.c_str(), text.size())) {
        if (WidgetDrawable* icon = CreateDrawable(&node)) {
            partIconLabel->SetBackground(icon);
            // Gives up the reference held here, once the label has been handed the icon. It must
            // come after SetBackground, which still needs the object.
            icon->Release();
        }
    }
    partIconLabel->SetVisible(true);
}

// Fills title, power, mass and price for a car part. A type without a choice, or an owned part,
// shows the car's present figures, the plain type title and an empty price.
void NewPartShopWindow::ShowPartInfo(bool owned)
{
    carPowerLabel->SetVisible(true);
    carMassLabel->SetVisible(true);
    hpLabel->SetVisible(true);
    kgLabel->SetVisible(true);
    descPartLabel->SetVisible(false);
    if (partType == kNoPartType)
        return;
    wheelIconLabel->SetVisible(false);
    ShowPartIcon(partType);
    const char* typeName = ShopPartTypeName(partType);
    std::u16string title = LookupStringf("part_%s", typeName ? typeName : "");
    const bool chosen = !owned && partId > 0;
    const int carId = SelectedCarId();
    if (chosen && ShopPartData(carId, partType, partId)) {
        std::u16string text;
        GetPartDisplayText(carId, typeName, partId, text);
        title += u": " + text;
    }
    partTitleLabel->SetText(title.c_str());
    partTitleLabel->SetVisible(true);
    GarageModel* garage = GetGarageModel();
    const int power = garage ? static_cast<int>(garage->GetSelectedCarPower()) : 0;
    const int mass = garage ? static_cast<int>(garage->GetSelectedCarMass()) : 0;
    int shownPower = power;
    int shownMass = mass;
    if (chosen) {
        // The figures are recomputed for the car with the part fitted. If the car has power 150
        // and the spec gives 165, 165 is shown and coloured by comparison with 150; if the spec
        // does not load, the present figures remain.
        const CarSpec changed(SelectedCarItem(), true, partType, partId);
        if (changed.Loaded()) {
            shownPower = changed.powerInt;
            shownMass = changed.massInt;
        }
    }
    float colour[4];
    carPowerLabel->SetTextF(u"%d", shownPower);
    // Power and mass pass opposite flags, so a rise in one is not coloured like a rise in the
    // other.
    CompareColour(shownPower, power, true, colour);
    carPowerLabel->SetColorRGBA(colour);
    carMassLabel->SetTextF(u"%d", shownMass);
    CompareColour(shownMass, mass, false, colour);
    carMassLabel->SetColorRGBA(colour);
    Price price;
    if (chosen)
        GetPartPrice(carId, partType, partId, price);
    ShowPrice(price);
}

// Wheels show their own icon and name in place of power and mass. Without a chosen wheel the
// general rim image and title are used.
void NewPartShopWindow::ShowWheelInfo(bool owned)
{
    carPowerLabel->SetVisible(false);
    carMassLabel->SetVisible(false);
    hpLabel->SetVisible(false);
    kgLabel->SetVisible(false);
    descPartLabel->SetVisible(false);
    partIconLabel->SetVisible(false);
    const int carId = SelectedCarId();
    if (partId > 0) {
        const DataNode* data = ShopPartData(carId, kPartRim, partId);
        if (!data) {
            LogError("Cannot get wheel data[%d]", partId);
            partTitleLabel->SetVisible(false);
        } else {
            // The icon file is named after the wheel's mesh: the meshBase value followed by
            // "_Icon.tex".
            const std::string file = std::string(data->GetString("meshBase", "")) + "_Icon.tex";
            auto* icon = new ImageDrawable(file.c_str(), nullptr, 0, 1.0f);
            wheelIconLabel->SetBackground(icon);
            icon->Release();
            std::u16string text;
            GetPartDisplayText(carId, ShopPartTypeName(kPartRim), partId, text);
            partTitleLabel->SetText(text.c_str());
            wheelIconLabel->SetVisible(true);
            partTitleLabel->SetVisible(true);
        }
    } else {
        DataNode node("__none__");
        const char text[] = "image ref rimPartImg";
        // The array size counts the closing zero, so one is taken off: 21 bytes give the 20
        // characters of the text.
        if (node.ParseBuffer(text, sizeof text - 1)) {
            if (WidgetDrawable* icon = CreateDrawable(&node)) {
                wheelIconLabel->SetBackground(icon);
                icon->Release();
            }
        }
        wheelIconLabel->SetVisible(true);
        partTitleLabel->SetText(LookupString("parts_wheel"));
        partTitleLabel->SetVisible(true);
    }
    Price price;
    if (!owned && partId > 0)
        GetPartPrice(carId, kPartRim, partId, price);
    ShowPrice(price);
}

// Shows what all the placed decals cost together, not the price of the one just picked.
void NewPartShopWindow::ShowDecalInfo()
{
    carPowerLabel->SetVisible(false);
    carMassLabel->SetVisible(false);
    hpLabel->SetVisible(false);
    kgLabel->SetVisible(false);
    descPartLabel->SetVisible(false);
    wheelIconLabel->SetVisible(false);
    ShowPartIcon(kPartDecal);
    partTitleLabel->SetText(LookupString("parts_decal"));
    partTitleLabel->SetVisible(true);
    Price total;
    const int carId = SelectedCarId();
    for (int location = 0; location < kDecalLocations; ++location) {
        // Every filled place is charged, even if the same decal is used more than once: one decal
        // costing 300 on two places adds up to 600.
        if (decalPlacements[location] == 0)
            continue;
        Price price;
        GetPartPrice(carId, kPartDecal, decalPlacements[location], price);
        total.money += price.money;
        total.cash += price.cash;
    }
    ShowPrice(total);
}

// Handles the parts of the last page, which show no power or mass. Global parts get a description
// from the string table instead, under the key made of the part's catalog name and "_desc".
void NewPartShopWindow::ShowSimplePartInfo(bool owned)
{
    wheelIconLabel->SetVisible(false);
    carPowerLabel->SetVisible(false);
    carMassLabel->SetVisible(false);
    hpLabel->SetVisible(false);
    kgLabel->SetVisible(false);
    // The type can still belong to another page, in which case no title or price is drawn for it.
    if (CategoryOf(partType) != kPageEtc)
        return;
    ShowPartIcon(partType);
    const char* typeName = ShopPartTypeName(partType);
    partTitleLabel->SetText(LookupStringf("part_%s", typeName ? typeName : ""));
    partTitleLabel->SetVisible(true);
    const bool chosen = partId > 0;
    if (IsGlobalPartType(partType)) {
        descPartLabel->SetVisible(chosen);
        if (chosen) {
            const char* partName = typeName ? IdCatalog::NameOf(typeName, partId) : nullptr;
            descPartLabel->SetText(LookupStringf("%s_desc", partName ? partName : ""));
        }
    } else {
        descPartLabel->SetVisible(false);
    }
    Price price;
    if (!owned && chosen)
        GetPartPrice(SelectedCarId(), partType, partId, price);
    ShowPrice(price);
}

// --- Buying ----------------------------------------------------------------------------------------

void NewPartShopWindow::ConfirmBuyPart()
{
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return;
    const int carId = SelectedCarId();
    const std::uint32_t item = SelectedCarItem();
    Price price;
    // Decals are summed over all places, and the ownership and lock checks of the other branch do
    // not apply, so a decal can be bought again for another place. One decal without a price
    // refuses the whole purchase.
    if (page == kPageDecal) {
        bool placed = false;
        for (int location = 0; location < kDecalLocations; ++location) {
            if (decalPlacements[location] == 0)
                continue;
            placed = true;
            Price one;
            if (!GetPartPrice(carId, kPartDecal, decalPlacements[location], one)) {
                Message("purchase_failed");   // no price in the data: not for sale
                return;
            }
            price.money += one.money;
            price.cash += one.cash;
        }
        if (!placed) {
            Message("str_dont_select_part");
            return;
        }
    } else {
        if (partId <= 0 || partType == kNoPartType) {
            Message("str_dont_select_part");
            return;
        }
        const bool global = IsGlobalPartType(partType);
        for (const OwnedPart& part : garage->GetOwnedParts()) {
            if (static_cast<int>(part.partType) != partType || static_cast<int>(part.partId) != partId)
                continue;
            // A global part belongs to the player; a per-car part only to its car.
            if (global || part.parentId == item) {
                Message("str_already_bought_part");
                return;
            }
        }
        // Locks on global parts are looked up under car 0, matching the car id that BuyParts gives
        // them.
        if (garage->IsPartLocked(global ? 0 : static_cast<std::uint32_t>(carId), static_cast<std::uint32_t>(partType),
                                  static_cast<std::uint32_t>(partId))) {
            Message("str_cant_buy_locked_part");
            return;
        }
        if (!GetPartPrice(carId, partType, partId, price)) {
            Message("purchase_failed");   // no price in the data: not for sale
            return;
        }
    }
    // Both currencies have to suffice. With 400 money, a price of 500 money is refused however
    // much cash there is.
    if (garage->GetMoney() < price.money || garage->GetCash() < price.cash) {
        Message("str_insufficient_funds");
        return;
    }
    if (page == kPageDecal) {
        OpenConfirmBuy(LookupString("str_confirm_buy_decal"), price, "buyPart");
    } else if (IsGlobalPartType(partType)) {
        OpenConfirmBuy(LookupString("str_confirm_buy_part"), price, "buyPart");
    } else {
        // The class is worked out with and without the part, so that the player is told in the
        // question itself when the purchase would move the car from one class to another. Decals
        // and global parts skip this and get the plain text.
        const CarSpec before(item, true);
        const CarSpec after(item, true, partType, partId);
        if (before.carClass == after.carClass) {
            OpenConfirmBuy(LookupString("str_confirm_buy_part"), price, "buyPart");
        } else {
            const std::u16string text =
                FormatClasses("str_confirm_buy_part_fmt", before.carClass, after.carClass, 260);
            OpenConfirmBuy(text.c_str(), price, "buyPart");
        }
    }
}

// Prepares the dialog and opens it last, so that it appears with its text and price already filled
// in. The okay button gets the action that HandleAction later maps to DoBuyPart.
void NewPartShopWindow::OpenConfirmBuy(const char16_t* text, const Price& price, const char* action)
{
    confirmOkayBtn->SetAction(ParsePartShopAction(action));
    confirmMsgLabel->SetText(text ? text : u"");
    // Kept in a member because the "updateBuyWidgets" action redraws the dialog's price later
    // without a price of its own. It is for display only; BuyParts does not read it.
    pendingPrice = price;
    UpdateBuyWidgets();
    if (WindowManager* manager = GetUiWindowManager())
        manager->OpenModal(confirmBuyWin);
}

// Draws pendingPrice with the image of its currency, cash before money. When both are 0, neither
// image is visible and the amount stays empty.
void NewPartShopWindow::UpdateBuyWidgets()
{
    char16_t amount[kPartPriceUnits] = {};
    if (pendingPrice.cash != 0) {
        FormatThousands(amount, kPartPriceUnits, pendingPrice.cash);
        cashImageLabel->SetVisible(true);
        moneyImageLabel->SetVisible(false);
    } else if (pendingPrice.money != 0) {
        FormatThousands(amount, kPartPriceUnits, pendingPrice.money);
        moneyImageLabel->SetVisible(true);
        cashImageLabel->SetVisible(false);
    } else {
        moneyImageLabel->SetVisible(false);
        cashImageLabel->SetVisible(false);
    }
    confirmMoneyLabel->SetText(amount);
}

// Sends the purchase, building the records from the current selection rather than from what the
// dialog showed. The selection must therefore stay unchanged while the dialog is open. Money is
// deducted only when the result arrives.
void NewPartShopWindow::BuyParts()
{
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return;
    const std::uint32_t carId = static_cast<std::uint32_t>(SelectedCarId());
    const std::uint32_t item = SelectedCarItem();
    std::vector<OwnedPart> records;
    std::uint32_t requestCar = carId;
    if (page == kPageDecal) {
        OwnedCarSetup setup;
        garage->MakeCarSetup(true, item, setup);
        for (int location = 0; location < kDecalLocations; ++location) {
            if (decalPlacements[location] == 0)
                continue;
            // A decal sits on some part of the car, and its record has to name that carrier: the
            // car id for the body, otherwise the part fitted in the slot for that location. On the
            // body of car 12 at location 3, the key is ItemKeyMake(12, 3). An unknown location
            // type leaves the carrier at 0.
            std::uint32_t carrier = 0;
            const char* typeName = GetDecalLocationPartType(location);
            if (typeName && std::strcmp(typeName, "body") == 0) {
                // The body is no part type; its id is the car's body.
                carrier = carId;
            } else if (typeName) {
                const int type = PartTypeIdFromName(typeName);
                carrier = type >= 0 && type < kNoPartType ? setup.parts[type] : 0;
            }
            records.push_back(OwnedPart{0, carId, static_cast<std::uint32_t>(kPartDecal),
                                        static_cast<std::uint32_t>(decalPlacements[location]), item,
                                        ItemKeyMake(carrier, static_cast<std::uint32_t>(location)), 0});
        }
        if (records.empty())
            return;
    } else {
        if (partId <= 0)
            return;
        OwnedPart record{0, carId, static_cast<std::uint32_t>(partType), static_cast<std::uint32_t>(partId), item, 0, 0};
        if (IsGlobalPartType(partType)) {
            const DataNode* data = FindGlobalPartData(partType, partId);
            if (!data) {
                LogError("Cannot get booster data[%d].", partId);
                return;
            }
            // A global part is sold with a number of uses, which travels in the record's flag. A
            // count of 0 would sell nothing usable, so it is refused before any request.
            const int repeat = GetPartRepeat(partType, partId);
            if (repeat == 0) {
                LogError("booster's repeat count is 0");
                return;
            }
            record.flag = static_cast<std::uint32_t>(repeat);
            // Global parts belong to the player and not to a car, so the car and parent ids are
            // cleared, and the request goes out for car 0 as well.
            record.carId = 0;
            record.parentId = 0;
            requestCar = 0;
        }
        records.push_back(record);
    }
    garage->BuyParts(requestCar, static_cast<int>(records.size()), records.data());
    if (host)
        host->ShowWaitResponse(kWaitMs);
}

// Finishes a purchase. The wait display is taken down first, for success and failure alike; on
// failure the method then returns with money and selection untouched.
void NewPartShopWindow::OnBuyPartsResult(int result, int count, const OwnedPart* records)
{
    if (host)
        host->HideWaitResponse();
    if (result != 0) {
        Message("purchase_failed");
        return;
    }
    GarageModel* garage = GetGarageModel();
    const int carId = SelectedCarId();
    // The price of each bought record is looked up again and deducted here, so several decals are
    // paid for one by one. Missing records or a missing garage skip the loop.
    for (int n = 0; n < count && records && garage; ++n) {
        Price price;
        GetPartPrice(carId, static_cast<int>(records[n].partType), static_cast<int>(records[n].partId), price);
        garage->SpendMoney(price.money);
        garage->SpendCash(price.cash);
    }
    if (WindowManager* manager = GetUiWindowManager())
        manager->CloseTopModal();
    // The open page is filled again, so that the lists take the new part into account, and the
    // choice is cleared. This also empties the decal placements that have just been bought.
    if (page == kPageWheel) {
        partType = kPartRim;
        partId = -1;
        newWheelListWin->ShowWheelsOfMakerId(SelectedCarItem(), wheelMaker, "selectWheel");
        SelectPart(kPartRim, -1);
    } else if (page == kPageDecal) {
        ShowDecalPage(true);
    } else {
        SelectPartType(partType);
    }
    if (host) {
        host->UpdateMoneyDisplay();
        host->UpdateCurrentCarLabel();
    }
    Message("str_con_purchase", 1);
}

// --- Decals ----------------------------------------------------------------------------------------

void NewPartShopWindow::ShowDecalPage(bool reset)
{
    partType = kPartDecal;
    // The chosen decal is cleared on each tab change, so a click on the car places nothing until a
    // decal of the new tab is picked. The number tab picks one at once through UpdateNumberDecal.
    partId = -1;
    if (reset) {
        std::fill(std::begin(decalPlacements), std::end(decalPlacements), 0);
        SelectPart(kPartDecal, -1);
    }
    const std::uint32_t item = SelectedCarItem();
    switch (decalTabbedWin->GetSelectedTab()) {
    case 0:
        newStripDecalListWin->ShowDecals(item, "strip", "selectDecal");
        if (preview)
            preview->SetDecalHighlightTexture("");
        UpdatePageLabel();
        break;
    case 1:
        newSquareDecalListWin->ShowDecals(item, "square", "selectDecal");
        if (preview)
            preview->SetDecalHighlightTexture("");
        UpdatePageLabel();
        break;
    case 2:
        for (int i = 0; i < 3; ++i) {
            // The ones digit starts as the active one, the same state that the action "show one"
            // produces.
            digits[i]->SetState(i == 0 ? kStateOver : kStateNormal);
            digits[i]->RefreshButtons();
        }
        UpdateNumberDecal();
        UpdatePageLabel();
        break;
    default:
        LogError("Invalid active page");
        break;
    }
}

// Shows the page as current/total, such as 2/5, for whichever decal list is on screen. On the
// number tab neither list is shown, so the label is hidden.
void NewPartShopWindow::UpdatePageLabel()
{
    NewListWindow* shown = newStripDecalListWin->IsShown()    ? static_cast<NewListWindow*>(newStripDecalListWin)
                           : newSquareDecalListWin->IsShown() ? static_cast<NewListWindow*>(newSquareDecalListWin)
                                                              : nullptr;
    if (!shown) {
        perPageLabel->SetVisible(false);
        return;
    }
    perPageLabel->SetTextF(u"%d/%d", shown->GetCurrentPage(), shown->GetPageCount());
    perPageLabel->SetVisible(true);
}

// Picks the decal that later clicks on the car will place; it changes no placement and no price by
// itself. A car whose preview has no decal nodes is refused, since there would be nowhere to
// click.
void NewPartShopWindow::SelectDecal(int id)
{
    if (preview && !preview->HasDecalNodes()) {
        Message("str_no_decal_location", 0);
        return;
    }
    partId = id;
    const DataNode* data = ShopPartData(SelectedCarId(), kPartDecal, id);
    if (preview)
        preview->SetDecalHighlightTexture(data ? data->GetString("texture", "") : "");
    UpdatePartDetails(false);
}

// Shows the car as it would look with the trial decals: the setup it already has, with each
// nonempty placement laid over it. Empty placements leave the car's own decal in view.
void NewPartShopWindow::ShowDecalSlotsOnPreview()
{
    if (!preview)
        return;
    int carId = SelectedCarId();
    std::int32_t parts[kPartTypeCount] = {};
    std::uint32_t decals[kDecalSlotCount][2] = {};
    const std::uint32_t item = SelectedCarItem();
    // The lookup takes carId as an output, so after a failure it is read again in case it was
    // changed.
    if (item != 0 && !GetOwnedCarSetup(item, carId, parts, decals))
        carId = SelectedCarId();
    for (int location = 0; location < kDecalLocations; ++location) {
        // Only the first value of the pair, the decal id, is replaced. The location indexes both
        // arrays, so kDecalLocations must not exceed kDecalSlotCount.
        if (decalPlacements[location] != 0)
            decals[location][0] = static_cast<std::uint32_t>(decalPlacements[location]);
    }
    preview->ShowCarWithDecalSlots(carId, parts, decals, kBlinkDecalPicture);
}

// Places the chosen decal or takes it off again. With decal 7 chosen, a click on an empty place,
// or on one holding 5, sets 7, and a second click sets 0. The preview and the total price are then
// redrawn.
void NewPartShopWindow::ClickDecalLocation(int location)
{
    if (location < 0 || location >= kDecalLocations) {
        LogError("NewPartShopWindow: decal location %d refused", location);
        return;
    }
    if (partId < 1) {
        LogInfo("First, select decal!");
        return;
    }
    decalPlacements[location] = decalPlacements[location] == partId ? 0 : partId;
    LogInfo("NewPartShopWindow: decal place clicked; location=%d decal=%d", location, decalPlacements[location]);
    ShowDecalSlotsOnPreview();
    UpdatePartDetails(false);
}

void NewPartShopWindow::UpdateNumberDecal()
{
    // Digits of 3 ones, 4 tens and 2 hundreds make 243, and the decal id is that number plus
    // kNumberDecalBase.
    const int number = digits[0]->GetValue() + 10 * digits[1]->GetValue() + 100 * digits[2]->GetValue();
    const int id = number + kNumberDecalBase;
    const DataNode* data = ShopPartData(SelectedCarId(), kPartDecal, id);
    // A number without data leaves the earlier choice and picture in place.
    if (!data) {
        LogError("NewPartShopWindow: no number decal %d", id);
        return;
    }
    partId = id;
    auto* image = new ImageDrawable(data->GetString("texture", ""), nullptr, 0, 1.0f);
    numberDecalLabel->SetBackground(image);
    image->Release();
    if (preview)
        preview->SetDecalHighlightTexture(data->GetString("texture", ""));
}

// Plays a horn as a sample when it is selected. The number is padded to two digits in the data
// path, so id 3 reads part.horn.horn03.
void NewPartShopWindow::PlayHorn(int id)
{
    DataNode* root = GetDataRoot();
    const DataNode* node = root ? root->FindPathf("part.horn.horn%02d", id) : nullptr;
    const char* sound = node ? node->GetString("sound", nullptr) : nullptr;
    if (!sound) {
        LogError("NewPartShopWindow: no sound of horn %d", id);
        return;
    }
    // The last sound is destroyed before its pointer is replaced; otherwise it would leak, and two
    // horns could sound together. This comes after the lookup, so a horn without a sound leaves
    // the earlier one alone.
    if (hornSound) {
        Sound::Destroy(hornSound);
        hornSound = nullptr;
    }
    char spec[128];
    std::snprintf(spec, sizeof spec, "sound.%s", sound);
    hornSound = Sound::CreateFromSpec(spec);
    if (hornSound)
        Sound::Play(hornSound);
}

// --- Actions ---------------------------------------------------------------------------------------

bool NewPartShopWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = NewPartShopWindow;
    static const ActionTable<Self> kActions = {
        {"partType", &Self::DoPartType},
        {"selectPart", &Self::DoSelectPart},
        {"focusPart", &Self::DoSelectPart},
        {"selectWheel", &Self::DoSelectWheel},
        {"focusWheel", &Self::DoSelectWheel},
        {"selectDecal", &Self::DoSelectDecal},
        {"prevMaker", &Self::DoPrevMaker},
        {"nextMaker", &Self::DoNextMaker},
        {"selectMaker", &Self::DoSelectMaker},
        {"focusMaker", &Self::DoSelectMaker},
        {"confirmBuyPart", &Self::DoConfirmBuyPart},
        {"buyPart", &Self::DoBuyPart},
        {"prev", &Self::DoTurnPage},
        {"next", &Self::DoTurnPage},
        {"clickDecal", &Self::DoClickDecal},
        {"show", &Self::DoShowDigit},
        {"updateBuyWidgets", &Self::DoUpdateBuyWidgets},
        {"updateNumber", &Self::DoUpdateNumber},
    };
    for (int i = 0; i < kCategories; ++i) {
        if (source && (source == categoryButtons[i] || source == categorySelButtons[i])) {
            ShowCategory(i);
            return true;
        }
    }
    if (source && (source->GetId() == "stripTab" || source->GetId() == "squareTab" || source->GetId() == "numberTab")) {
        ShowDecalPage(false);
        // A tab refreshes the decal page but is not reported as handled, unlike a category button.
        return false;
    }
    return kActions.Run(*this, source, action);
}

// Reads the first word of an action as an item number. A bad word is logged and gives false;
// callers then change nothing but still report the action as handled.
bool NewPartShopWindow::ItemNumberOf(DataNode* action, int& value)
{
    const char* text = ActionWord(action, 0);
    if (ParseItemNumber(text, value))
        return true;
    LogError("NewPartShopWindow: %s \"%s\" refused", action->Name(), text);
    return false;
}

bool NewPartShopWindow::DoPartType(Widget*, DataNode* action)
{
    SelectPartType(PartTypeIdFromName(ActionWord(action, 0)));
    return true;
}

bool NewPartShopWindow::DoSelectPart(Widget*, DataNode* action)
{
    int value = 0;
    if (!ItemNumberOf(action, value))
        return true;
    // The action carries only the part's number, so its type is the one SelectPartType made
    // current. The lists must therefore be filled through that method.
    SelectPart(partType, value);
    if (std::strcmp(action->Name(), "selectPart") == 0)
        partDescWin->SetVisible(true);
    return true;
}

bool NewPartShopWindow::DoSelectWheel(Widget*, DataNode* action)
{
    int value = 0;
    if (!ItemNumberOf(action, value))
        return true;
    SelectPart(kPartRim, value);
    if (std::strcmp(action->Name(), "focusWheel") == 0)
        partDescWin->SetVisible(true);
    return true;
}

bool NewPartShopWindow::DoSelectDecal(Widget*, DataNode* action)
{
    int value = 0;
    if (!ItemNumberOf(action, value))
        return true;
    SelectDecal(value);
    partDescWin->SetVisible(true);
    return true;
}

bool NewPartShopWindow::DoPrevMaker(Widget*, DataNode*)
{
    wheelList->SelectPrevMaker();
    return true;
}

bool NewPartShopWindow::DoNextMaker(Widget*, DataNode*)
{
    wheelList->SelectNextMaker();
    return true;
}

// Changes the maker on the wheel page. wheelMaker is updated along with the list, so that a
// purchase or a return to the page shows the same maker again.
bool NewPartShopWindow::DoSelectMaker(Widget*, DataNode* action)
{
    const char* maker = ActionWord(action, 0);
    wheelMaker = IdCatalog::IdOf("manufacturer", maker);
    newWheelListWin->ShowWheelsOfMaker(SelectedCarItem(), maker, "focusWheel");
    // Sends the action of the wheel selected in the refilled list, so the details do not stay on a
    // wheel of the previous maker.
    newWheelListWin->SendSelectedItemAction("selectWheel");
    if (std::strcmp(action->Name(), "focusMaker") == 0)
        FocusFirstEntry(newWheelListWin->GetAnchorGrid());
    return true;
}

bool NewPartShopWindow::DoConfirmBuyPart(Widget*, DataNode*)
{
    ConfirmBuyPart();
    return true;
}

bool NewPartShopWindow::DoBuyPart(Widget*, DataNode*)
{
    BuyParts();
    return true;
}

// Only brings the page label up to date; no page is turned here.
bool NewPartShopWindow::DoTurnPage(Widget*, DataNode*)
{
    UpdatePageLabel();
    return true;
}

bool NewPartShopWindow::DoClickDecal(Widget*, DataNode* action)
{
    int value = 0;
    if (ItemNumberOf(action, value))
        ClickDecalLocation(value);
    return true;
}

bool NewPartShopWindow::DoShowDigit(Widget*, DataNode* action)
{
    // The number decal's digit buttons: "show one", "show ten", "show hundred".
    const std::string_view place = ActionWord(action, 0);
    const int digit = place == "one" ? 0 : place == "ten" ? 1 : place == "hundred" ? 2 : -1;
    // An unknown word is not handled and leaves the digit buttons as they were.
    if (digit < 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        // Exactly one digit is marked active, so the states of all three are set on each change.
        digits[i]->SetState(i == digit ? kStateOver : kStateNormal);
        digits[i]->RefreshButtons();
    }
    return true;
}

bool NewPartShopWindow::DoUpdateBuyWidgets(Widget*, DataNode*)
{
    UpdateBuyWidgets();
    return true;
}

bool NewPartShopWindow::DoUpdateNumber(Widget*, DataNode*)
{
    UpdateNumberDecal();
    return true;
}
