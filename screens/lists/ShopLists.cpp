// The fill routines of the shop and garage lists: which items a list shows, in which order, with
// which picture, lock and mark.

#include "screens/lists/NewListWindow.h"

#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/PartRules.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "screens/lists/ShopData.h"
#include "ui/ButtonWidget.h"
#include "ui/CompositeDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr float kShopRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr int kShopCentred = TextDrawable::kAlignCenter | TextDrawable::kAlignMiddle;

DataNode* Root()
{
    return GetDataRoot();
}

// A drawable from a one-line description ("image ref driverStaffImg1"), one reference or null.
WidgetDrawable* ShopDrawableFromText(const std::string& text)
{
    DataNode node("__none__");
    // Text that does not parse gives null. MakePartPicture passes that on, so the part is left out
    // of the list, and ShowStaff logs it and skips the member.
    if (!node.ParseBuffer(text.c_str(), text.size()))
        return nullptr;
    return CreateDrawable(&node);
}

// The data of a part: a global type's own, else the car's.
const DataNode* PartData(int carId, int partType, int partId)
{
    // The car id is not looked at for a global type, which is why ShowPartsOfType can leave it at
    // 0 for those.
    return IsGlobalPartType(partType) ? FindGlobalPartData(partType, partId) : ShopPartData(carId, partType, partId);
}

// Looks for the car or part among the session's shop items; a match there lifts the "locked" flag
// of the data. A negative partType asks about the car itself and ignores partId, so
// ShowCarsOfMaker passes -1 and 0. Without a garage model nothing counts as unlocked.
bool ShopUnlocks(int carId, int partType, int partId)
{
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return false;
    for (const ItemInfo& item : garage->GetShopItems()) {
        if (partType < 0 ? item.IsCar(carId) : item.IsPart(carId, partType, partId))
            return true;
    }
    return false;
}

// Locked takes three things together: data that exists, its "locked" flag set, and no matching
// shop item. Missing data therefore reads as unlocked, so the callers skip items without data
// before they ask. The second lock state does not come from here.
int ShopLock(const DataNode* data, int carId, int partType, int partId)
{
    return data && data->GetBool("locked", false) && !ShopUnlocks(carId, partType, partId) ? NewListWindow::kLocked
                                                                                           : NewListWindow::kUnlocked;
}

// Finds the car by its owned item id, not by its model id; the catalogue calls need the model id,
// which the callers then take from car->carId. The failure is logged here, so a fill routine only
// has to return on null.
const OwnedCar* FindCar(std::uint32_t carItemId)
{
    GarageModel* garage = GetGarageModel();
    const OwnedCar* car = garage ? garage->FindOwnedCar(carItemId) : nullptr;
    if (!car)
        LogError("There isn't car info[%d] in my cars.", static_cast<int>(carItemId));
    return car;
}

bool Listed(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// --- Owned parts -----------------------------------------------------------------------------------

void NewListWindow::CollectOwnedParts(const OwnedCar& car, int partType, std::vector<int>& ids, int& stock)
{
    // The stock id is taken from the catalogue before the garage is touched, so it is set even
    // when there is no garage model. A type outside the table gives 0. The ids are appended, so
    // the caller must pass an empty vector to get this type alone.
    std::int32_t defaults[kPartTypeCount] = {};
    ShopDefaultParts(static_cast<int>(car.carId), defaults);
    stock = partType >= 0 && partType < kPartTypeCount ? defaults[partType] : 0;
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return;
    const bool global = IsGlobalPartType(partType);
    for (const OwnedPart& part : garage->GetOwnedParts()) {
        if (static_cast<int>(part.partType) != partType)
            continue;
        // A global part counts whichever car it belongs to, so two records of the same part put
        // its id in the list twice. The stock value is left as it was for these types.
        if (global) {
            ids.push_back(static_cast<int>(part.partId));
        } else if (part.parentId == car.itemId) {
            ids.push_back(static_cast<int>(part.partId));
            // The stock part has a record of its own and is already in ids, so clearing stock
            // keeps it from being treated as the recordless default too. With default 12 and owned
            // 12 and 15, ids hold 12 and 15 and stock is 0; with only 15 owned, stock stays 12.
            if (static_cast<int>(part.partId) == stock)
                stock = 0;
        }
    }
}

void NewListWindow::CollectOwnedGlobalParts(int partType, std::vector<int>& ids)
{
    GarageModel* garage = GetGarageModel();
    // A type that belongs to single cars adds nothing, because there is no car here to check the
    // parent id against.
    if (!garage || !IsGlobalPartType(partType))
        return;
    for (const OwnedPart& part : garage->GetOwnedParts()) {
        if (static_cast<int>(part.partType) == partType)
            ids.push_back(static_cast<int>(part.partId));
    }
}

// --- Cars ------------------------------------------------------------------------------------------

void NewCarListWindow::ShowCarsOfMaker(const char* maker, const char* action)
{
    if (!maker) {
        LogError("Unknown car manufacturer");
        return;
    }
    Clear();
    std::vector<int> ids;
    IdCatalog::GetIds("car", ids);
    DataNode* root = Root();
    for (int carId : ids) {
        const char* name = IdCatalog::NameOf("car", carId);
        const DataNode* car = name && root ? root->FindPath(name) : nullptr;
        // A car without a name or data node is passed over without a log line, just like a hidden
        // one. "visible" defaults to true, so only an explicit false hides a car.
        if (!car || !car->GetBool("visible", true))
            continue;
        const char* manufacturer = car->GetString("manufacturer", nullptr);
        if (!manufacturer || std::strcmp(manufacturer, maker) != 0)
            continue;
        const char* folder = car->GetString("folder", nullptr);
        const char* icon = car->GetString("icon", nullptr);
        if (!folder || !icon) {
            LogError("There aren't folder or icon data in %s.g", name);
            continue;
        }
        // The -1 makes ShopUnlocks look for the car itself instead of a part. Ownership plays no
        // role in this list: a car the player already has is shown like the others, without a
        // mark.
        const int lock = car->GetBool("locked", false) && !ShopUnlocks(carId, -1, 0) ? kLocked : kUnlocked;
        const std::string file = std::string(folder) + "/" + icon;
        AddImageButton(carId, file.c_str(), lock, action, nullptr);
    }
    // The loop only appends buttons. Placing them and setting "prev" and "next" wait until the
    // number of items is final.
    LayoutButtons();
    UpdatePageButtons();
}

// --- Parts -----------------------------------------------------------------------------------------

void NewPartListWindow::Eval(DataNode* node)
{
    NewListWindow::Eval(node);
    // Only the definition node is kept. The fill routines have MakeMark build a drawable from it
    // for each button that needs the mark.
    front = GetWidgetAttribute(node, "front");
}

int NewPartListWindow::BaseInch(int carId)
{
    std::int32_t defaults[kPartTypeCount] = {};
    ShopDefaultParts(carId, defaults);
    // The front wheel diameter of the model's default tyre is the size that inch-up steps are
    // added to. Without tyre data it is 0, and the labels then show the bare step.
    const DataNode* tire = ShopPartData(carId, kPartTire, defaults[kPartTire]);
    return tire ? tire->GetInt("front.wheelDiameter", 0) : 0;
}

// Chooses the picture by part type: inch-ups share one tyre image and differ by label, engines
// name their own icon file, toys build a path from the type and part names, and the rest go
// through their "text" key to an entry of partImages. The label is written for inch-ups only. The
// caller must release the picture it gets.
WidgetDrawable* NewPartListWindow::MakePartPicture(int carId, int partType, int partId, int baseInch,
                                                   std::string& label) const
{
    const DataNode* data = PartData(carId, partType, partId);
    if (!data)
        return nullptr;
    DataNode* root = Root();
    if (partType == kPartInchUp) {
        DataNode* image = root ? root->FindPath("partImages.tire") : nullptr;
        if (!image) {
            LogError("Cannot find part image[partImage..tire]");
            return nullptr;
        }
        // With a default tyre of 17 and an inchUp of 2 the label reads "19".
        label = std::to_string(data->GetInt("inchUp", 0) + baseInch);
        return CreateDrawable(image);
    }
    if (partType == kPartEngine)
        return ShopDrawableFromText(std::string("image file \"") + data->GetString("icon", "") + "\"");
    if (partType == kPartToy) {
        // A node called "horn" under a type called "toy" gives the file "toy/horn_icon.tex".
        const char* typeName = IdCatalog::NameOf("partType", kPartToy);
        return ShopDrawableFromText(std::string("image file \"") + (typeName ? typeName : "") + "/" + data->Name() +
                                "_icon.tex\"");
    }
    const char* text = data->GetString("text", "");
    // A missing "text" reads as empty and ends here, so such a part is left out without a log
    // line. A lone "$" ends here too, as no image name would be left after it.
    if (std::strlen(text) < 2)
        return nullptr;
    // The leading "$" is not part of the image name: "$muffler" looks up partImages.muffler.
    if (text[0] == '$')
        ++text;
    DataNode* image = root ? root->FindPathf("partImages.%s", text) : nullptr;
    if (!image) {
        LogError("Cannot find part image[partImage.%s]", text);
        return nullptr;
    }
    return CreateDrawable(image);
}

// Collects what the player owns, then the candidates of the type, and adds a button for each
// candidate that passes the checks. The list is emptied before the car is looked up, so an unknown
// car leaves it empty, whereas the wheel, decal and paint lists keep their old buttons in that
// case.
void NewPartListWindow::ShowPartsOfType(std::uint32_t carItemId, int partType, const char* action)
{
    Clear();
    std::vector<int> owned;
    int stock = 0;
    int carId = 0;
    int baseInch = 0;
    const bool global = IsGlobalPartType(partType);
    // A global type needs no car: carItemId is ignored, and carId, stock and baseInch stay 0.
    if (global) {
        CollectOwnedGlobalParts(partType, owned);
    } else {
        const OwnedCar* car = FindCar(carItemId);
        if (!car)
            return;
        CollectOwnedParts(*car, partType, owned, stock);
        carId = static_cast<int>(car->carId);
        if (partType == kPartInchUp)
            baseInch = BaseInch(carId);
    }
    std::vector<int> candidates;
    // Engines are tested first, so their candidates come from the compatibility rules whatever
    // IsGlobalPartType says of the type.
    if (partType == kPartEngine)
        CollectCompatibleEngines(carId, candidates);
    else if (global)
        GetGlobalParts(partType, candidates);
    else
        GetAvailableParts(carId, partType, candidates);
    for (int partId : candidates) {
        // The stock part comes with the car and is not offered. If the player holds it as an owned
        // record, CollectOwnedParts has set stock to 0, so it passes this test and appears with
        // the owned mark.
        if (!global && partId == stock)
            continue;
        const DataNode* data = PartData(carId, partType, partId);
        if (!data) {
            LogError("Unknown part data (Id= %d, PartType=%d, PartId=%d)", carId, partType, partId);
            continue;
        }
        const bool isOwned = Listed(owned, partId);
        // Ownership outranks the flags in the data: an owned part stays in the list even when it
        // is hidden, and the next step never locks it.
        if (!isOwned && !data->GetBool("visible", true))
            continue;
        const int lock = isOwned ? kUnlocked : ShopLock(data, global ? 0 : carId, partType, partId);
        std::string label;
        WidgetDrawable* picture = MakePartPicture(carId, partType, partId, baseInch, label);
        if (!picture)
            continue;
        WidgetDrawable* mark = isOwned ? MakeMark(front) : nullptr;
        AddDrawableButton(partId, picture, lock, action, mark, partType == kPartInchUp ? label.c_str() : nullptr);
        SafeRelease(mark);
        picture->Release();
    }
    LayoutButtons();
    UpdatePageButtons();
    // A kind the car takes nothing of says so rather than leaving a blank page.
    if (Widget* empty = FindWidget("emptyLabel"))
        empty->SetVisible(GetItems().empty());
}

// --- Wheels ----------------------------------------------------------------------------------------

void NewWheelListWindow::ShowWheelsOfMaker(std::uint32_t carItemId, const char* maker, const char* action)
{
    // The car is looked up before Clear, so a failed lookup leaves the buttons on screen as they
    // are.
    const OwnedCar* car = FindCar(carItemId);
    if (!car)
        return;
    Clear();
    std::vector<int> owned;
    int stock = 0;
    CollectOwnedParts(*car, kPartRim, owned, stock);
    const int carId = static_cast<int>(car->carId);
    std::vector<int> candidates;
    GetAvailableParts(carId, kPartRim, candidates);
    for (int wheelId : candidates) {
        if (wheelId == stock)
            continue;
        const DataNode* data = ShopPartData(carId, kPartRim, wheelId);
        if (!data) {
            LogError("Cannot get wheel data[%d]", wheelId);
            continue;
        }
        const char* manufacturer = data->GetString("manufacturer", nullptr);
        // A null maker matches no wheel, so the list ends up empty instead of keeping its old
        // buttons. A wheel without a manufacturer appears under no maker.
        if (!maker || !manufacturer || std::strcmp(manufacturer, maker) != 0)
            continue;
        const bool isOwned = Listed(owned, wheelId);
        if (!isOwned && !data->GetBool("visible", true))
            continue;
        const int lock = isOwned ? kUnlocked : ShopLock(data, carId, kPartRim, wheelId);
        WidgetDrawable* mark = isOwned ? MakeMark(front) : nullptr;
        // A meshBase of "Wheel/a01" gives the picture file "Wheel/a01_Icon.tex".
        const std::string file = std::string(data->GetString("meshBase", "")) + "_Icon.tex";
        AddImageButton(wheelId, file.c_str(), lock, action, mark);
        SafeRelease(mark);
    }
    LayoutButtons();
    UpdatePageButtons();
}

// The wheel data stores the maker by name, so the id is turned into a name first. An id without a
// name comes through as null and empties the list.
void NewWheelListWindow::ShowWheelsOfMakerId(std::uint32_t carItemId, int makerId, const char* action)
{
    ShowWheelsOfMaker(carItemId, IdCatalog::NameOf("manufacturer", makerId), action);
}

// --- Decals ----------------------------------------------------------------------------------------

void NewDecalListWindow::ShowDecals(std::uint32_t carItemId, const char* shape, const char* action)
{
    // The strcmp in the loop needs a real string, so a null shape stops here, before Clear, and
    // the old buttons stay.
    if (!shape) {
        LogError("Cannot know decal shape.");
        return;
    }
    const OwnedCar* car = FindCar(carItemId);
    if (!car)
        return;
    Clear();
    const int carId = static_cast<int>(car->carId);
    std::vector<int> candidates;
    GetAvailableParts(carId, kPartDecal, candidates);
    // Walking the candidates backwards puts the highest id first only as long as GetAvailableParts
    // returns them in ascending order.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const DataNode* data = ShopPartData(carId, kPartDecal, *it);
        if (!data) {
            LogError("Cannot get decal data[%d]", *it);
            continue;
        }
        // Owned decals are not collected for this list, so a decal the player has gets no mark and
        // is hidden by its "visible" flag like the rest.
        if (!data->GetBool("visible", true) || std::strcmp(data->GetString("shape", ""), shape) != 0)
            continue;
        const int lock = ShopLock(data, 0, kPartDecal, *it);
        AddImageButton(*it, data->GetString("texture", ""), lock, action, nullptr);
    }
    LayoutButtons();
    UpdatePageButtons();
}

// --- Paints ----------------------------------------------------------------------------------------

void NewPaintListWindow::Eval(DataNode* node)
{
    NewListWindow::Eval(node);
    paint = GetWidgetAttribute(node, "paint");
    front = GetWidgetAttribute(node, "front");
}

// Builds the swatch from the "paint" attribute, tints its first child with the paint's diffuse
// colour and adds the "front" mark as the last child. Null means the attribute is missing or is
// not a composite, and both callers then skip the paint.
WidgetDrawable* NewPaintListWindow::MakeSwatch(const DataNode* paintData, bool marked) const
{
    WidgetDrawable* swatch = MakeMark(paint);
    auto* composite = dynamic_cast<CompositeDrawable*>(swatch);
    // A drawable of another kind has no children to tint. Its reference is still held here, so it
    // is dropped before returning; SafeRelease also takes the null of a missing attribute.
    if (!composite) {
        SafeRelease(swatch);
        return nullptr;
    }
    if (!composite->GetChildren().empty()) {
        // A channel missing from the data reads as 0, and that includes alpha: paint data without
        // "diffuse.a" sets an alpha of 0.
        const float colour[4] = {paintData->GetFloat("diffuse.r", 0.0f), paintData->GetFloat("diffuse.g", 0.0f),
                                 paintData->GetFloat("diffuse.b", 0.0f), paintData->GetFloat("diffuse.a", 0.0f)};
        composite->GetChildren().front()->SetColor(colour);
    }
    if (marked) {
        WidgetDrawable* mark = MakeMark(front);
        composite->AddChild(mark);
        SafeRelease(mark);
    }
    return composite;
}

void NewPaintListWindow::ShowPaints(std::uint32_t carItemId, const char* action)
{
    const OwnedCar* car = FindCar(carItemId);
    if (!car)
        return;
    Clear();
    std::vector<int> owned;
    int stock = 0;
    CollectOwnedParts(*car, kPartPaint, owned, stock);
    const int carId = static_cast<int>(car->carId);
    std::vector<int> candidates;
    GetAvailableParts(carId, kPartPaint, candidates);
    for (int paintId : candidates) {
        // As with the other parts, the default paint is left out unless the player owns it as a
        // record, in which case stock is 0 here.
        if (paintId == stock)
            continue;
        const DataNode* data = ShopPartData(carId, kPartPaint, paintId);
        if (!data) {
            LogError("Unknown paint data (CarId= %d, PaintId=%d)", carId, paintId);
            continue;
        }
        const bool isOwned = Listed(owned, paintId);
        if (!isOwned && !data->GetBool("visible", true))
            continue;
        const int lock = ShopLock(data, carId, kPartPaint, paintId);
        // In this list the mark means owned. ShowOwnedPaints uses the same mark for the paint that
        // is on the car.
        WidgetDrawable* swatch = MakeSwatch(data, isOwned);
        if (!swatch)
            continue;
        AddSwatchButton(paintId, swatch, lock != kUnlocked, action);
        swatch->Release();
    }
    LayoutButtons();
    UpdatePageButtons();
}

void NewMyPaintListWindow::ShowOwnedPaints(std::uint32_t carItemId, const char* action)
{
    // Without the "paint" attribute MakeSwatch returns null for every paint, so the list is
    // refused here with one log line and the old buttons stay.
    if (!paint) {
        LogError("There isn't paint data.");
        return;
    }
    const OwnedCar* car = FindCar(carItemId);
    if (!car)
        return;
    Clear();
    std::vector<int> owned;
    int stock = 0;
    CollectOwnedParts(*car, kPartPaint, owned, stock);
    const int carId = static_cast<int>(car->carId);
    OwnedCarSetup setup;
    GarageModel* garage = GetGarageModel();
    if (garage)
        garage->MakeCarSetup(true, car->itemId, setup);
    // The paint the car wears now decides both which button gets the mark and which item is
    // selected at the end.
    const int installed = static_cast<int>(setup.parts[kPartPaint]);
    // A stock above 0 means the default paint has no record among the owned ones, so it gets a
    // button of its own ahead of them. If it does have a record, stock is 0 and the loop below
    // shows it as a swatch, which keeps it from appearing twice.
    if (stock > 0) {
        WidgetDrawable* mark = stock == installed ? MakeMark(front) : nullptr;
        DataNode* image = Root() ? Root()->FindPath("partImages.paint_default") : nullptr;
        if (WidgetDrawable* picture = image ? CreateDrawable(image) : nullptr) {
            ButtonWidget* button = AddDrawableButton(stock, picture, kUnlocked, action, mark, nullptr);
            button->SetAlign(kAlignCenter);
            button->SetText(LookupString("str_default_part"));
            picture->Release();
        } else {
            // The default paint has no other entry in this list, so it gets its button even when
            // the picture is missing, with a fixed texture instead.
            AddImageButton(stock, "Decal/c000.tex", kUnlocked, action, mark);
            LogError("Cannot find part image[partImage.paint_default]");
        }
        SafeRelease(mark);
    }
    for (int paintId : owned) {
        const DataNode* data = ShopPartData(carId, kPartPaint, paintId);
        if (!data) {
            LogError("Unknown paint data (CarId= %d, PaintId=%d)", carId, paintId);
            continue;
        }
        WidgetDrawable* swatch = MakeSwatch(data, paintId == installed);
        if (!swatch)
            continue;
        AddSwatchButton(paintId, swatch, false, action);
        swatch->Release();
    }
    // The selection searches the ids added so far, so it has to come after the adds. If the
    // installed paint got no button, the first item is selected.
    SelectItemById(installed);
    LayoutButtons();
    UpdatePageButtons();
}

// --- The player's parts and staff ------------------------------------------------------------------

void NewMyPartListWindow::ShowOwnedParts(std::uint32_t carItemId, int partType, const char* action)
{
    const OwnedCar* car = FindCar(carItemId);
    if (!car)
        return;
    Clear();
    std::vector<int> owned;
    int stock = 0;
    CollectOwnedParts(*car, partType, owned, stock);
    const int carId = static_cast<int>(car->carId);
    OwnedCarSetup setup;
    if (GarageModel* garage = GetGarageModel())
        garage->MakeCarSetup(true, car->itemId, setup);
    // The range test protects the read of the parts array; a type outside it counts as nothing
    // installed.
    const int installed = partType >= 0 && partType < kPartTypeCount ? static_cast<int>(setup.parts[partType]) : 0;
    const int baseInch = partType == kPartInchUp ? BaseInch(carId) : 0;
    // Global types and decals get no default button. Decals get the remove button below instead.
    if (stock >= 0 && !IsGlobalPartType(partType) && partType != kPartDecal) {
        WidgetDrawable* mark = stock == installed ? MakeMark(front) : nullptr;
        DataNode* image = Root() ? Root()->FindPath("partImages.part_default") : nullptr;
        if (WidgetDrawable* picture = image ? CreateDrawable(image) : nullptr) {
            ButtonWidget* button = AddDrawableButton(stock, picture, kUnlocked, action, mark, nullptr);
            button->SetAlign(kAlignCenter);
            const float black[3] = {0.0f, 0.0f, 0.0f};
            button->SetColor(black);
            button->SetText(LookupString("str_default_part"));
            picture->Release();
        } else {
            AddImageButton(stock, "Decal/c000.tex", kUnlocked, action, mark);
            LogError("Cannot find part image[partImage.part_default]");
        }
        SafeRelease(mark);
    }
    if (partType == kPartDecal) {
        WidgetDrawable* remove = ShopDrawableFromText("image ref removeDecalImage");
        // This button has item id 0 and its own action word, so the host receives "removeDecal 0"
        // rather than the caller's action.
        AddDrawableButton(0, remove, kUnlocked, "removeDecal", nullptr, nullptr);
        SafeRelease(remove);
    }
    for (int partId : owned) {
        // Several records of the same part give equal ids, and only the first gets a button: owned
        // ids 7, 7 and 9 become 7 and 9. The test reads the buttons already in the list, so the
        // ids of the default and remove buttons count as well.
        if (Listed(GetItems(), partId))
            continue;
        const DataNode* data = PartData(carId, partType, partId);
        if (!data) {
            LogError("Unknown part data (Id= %d, PartType=%d, PartId=%d)", carId, partType, partId);
            continue;
        }
        WidgetDrawable* mark = partId == installed ? MakeMark(front) : nullptr;
        // Rims take their picture from the mesh name, as in the wheel shop, because
        // MakePartPicture has no branch for them.
        if (partType == kPartRim) {
            const std::string file = std::string(data->GetString("meshBase", "")) + "_Icon.tex";
            AddImageButton(partId, file.c_str(), kUnlocked, action, mark);
        } else {
            std::string label;
            if (WidgetDrawable* picture = MakePartPicture(carId, partType, partId, baseInch, label)) {
                AddDrawableButton(partId, picture, kUnlocked, action, mark,
                                  partType == kPartInchUp ? label.c_str() : nullptr);
                picture->Release();
            }
        }
        SafeRelease(mark);
    }
    LayoutButtons();
    UpdatePageButtons();
    SelectItemById(installed);
}

// Lists the hired staff with the installed driver first. All staff types share one list, so the
// item ids are encoded and the host must decode what it receives: driver 3 is sent as 3, race
// queen 3 as 103 and engineer 3 as 1003.
void NewMyPartListWindow::ShowStaff(const char* action)
{
    GarageModel* garage = GetGarageModel();
    if (!garage)
        return;
    const std::vector<StaffItem>& staff = garage->GetStaffList();
    int driverId = 0;
    for (const StaffItem& member : staff) {
        // The first installed driver found is the one that counts. A driverId of 0 stands for
        // none, so a driver whose id is 0 gets no button in either pass below.
        if (member.staffType == kStaffDriver && member.isInstalled) {
            driverId = member.staffId;
            break;
        }
    }
    Clear();
    auto expiredMark = [this](const StaffItem& member) -> WidgetDrawable* {
        // A permanent member never shows as expired, whatever expirations holds. Any other member
        // gets the red text once expirations is 0 or less.
        if (member.permanence || member.expirations > 0)
            return nullptr;
        return new TextDrawable(GetFont(), kShopRed, LookupString("str_expired"), kShopCentred);
    };
    auto addMember = [&](const StaffItem& member, const char* picture) {
        const int itemId = EncodeStaffItemId(member.staffType, member.staffId);
        // An id that does not fit the range of its type comes back as -1, and the member is left
        // out instead of getting a button whose id could not be decoded.
        if (itemId < 0)
            return false;
        WidgetDrawable* drawable = ShopDrawableFromText(std::string("image ref ") + picture);
        if (!drawable) {
            LogError("Cannot create WidgetDrawable for button");
            return false;
        }
        WidgetDrawable* mark = expiredMark(member);
        AddDrawableButton(itemId, drawable, kUnlocked, action, mark, nullptr);
        SafeRelease(mark);
        drawable->Release();
        return true;
    };
    if (driverId != 0) {
        for (const StaffItem& member : staff) {
            if (member.staffType == kStaffDriver && member.staffId == driverId) {
                // The driver is selected only if the button was really made. It is the first one
                // added after Clear, so the selection lands on position 0.
                if (addMember(member, "driverStaffImg1"))
                    SelectItemById(EncodeStaffItemId(kStaffDriver, driverId));
                break;
            }
        }
    }
    for (const StaffItem& member : staff) {
        // The installed driver was handled above and would otherwise be listed twice. The
        // remaining members follow in the order of the garage's staff list, and types other than
        // the three below are passed over.
        if (member.staffType == kStaffDriver && member.staffId == driverId)
            continue;
        if (member.staffType == kStaffDriver && member.staffId != 0)
            addMember(member, "driverStaffImg1");
        else if (member.staffType == kStaffRaceQueen)
            addMember(member, "raceQueenStaffImg1");
        else if (member.staffType == kStaffEngineer)
            addMember(member, "engineerStaffImg1");
    }
    LayoutButtons();
    UpdatePageButtons();
}
