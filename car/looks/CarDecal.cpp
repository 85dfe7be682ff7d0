/*
 * Builds race-number and sponsor pictures and paints them into a car's body image. A factory map
 * turns a kind number into an empty decal; Load then finds the picture and the rectangle in the
 * data tree, and Blend checks them and hands a picture to the shared Paint. Painting works on an
 * rgba copy, so the loaded picture is not altered and can be blended again. A sponsor's value must
 * be set before Load, because the id picks the picture there, while a race number is first read in
 * Blend.
 */
#include "car/looks/CarDecal.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/MappedFile.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "render/Image.h"

#include <cstring>

namespace {

// Held as a plain pointer: installing another map does not delete the one before it.
DecalFactoryMap* gDecalFactoryMap = nullptr;

// Gives every kind a creator of the same signature, so their addresses fit in one map.
template <class T>
CarDecal* CreateDecal()
{
    return new T();
}

void LogNoPicture(const char* carName)
{
    LogError("Can't blend car decal because of no base texture or decal texture for %s", carName ? carName : "");
}

// The picture as rgba, the form compositing reads; false (logged) when it cannot be converted.
bool ToRgba(const Image& source, Image& out)
{
    try {
        out.ConvertFormat(source, IF_RGBA);
    } catch (const Error& e) {
        LogError("CarDecal: cannot use the decal picture %s; %s", source.name.c_str(), e.Message());
        return false;
    }
    return true;
}

}  // namespace

CarDecal::~CarDecal() = default;

void CarDecal::SetRect(int l, int t, int w, int h)
{
    left = l;
    top = t;
    width = w;
    height = h;
}

void CarDecal::SetImage(Image* picture)
{
    image = RefPtr<Image>(picture);
}

void CarDecal::LoadLayout(const DataNode* car, const DataNode* decal)
{
    if (!car || !decal)
        return;
    // A car with layout "sampleLayout" and a decal node "number" leads to
    // "decalLayout.sampleLayout.number".
    const char* layout = car->GetString("decalLayout", nullptr);
    const DataNode* root = GetDataRoot();
    const DataNode* entry = layout && root ? root->FindPathf("decalLayout.%s.%s", layout, decal->Name()) : nullptr;
    if (!entry)
        return;
    left = entry->GetInt("left", 0);
    top = entry->GetInt("top", 0);
    // The data holds edges, the class holds sizes: left 112 and right 144 give a width of 32. An
    // entry with left 112 but no right gives 1 - 112 = -111, which Paint refuses.
    width = entry->GetInt("right", 1) - left;
    height = entry->GetInt("bottom", 1) - top;
}

bool CarDecal::Paint(Image& base, const Image& picture, const char* carName) const
{
    const int baseWidth = base.info.width;
    const int baseHeight = base.info.height;
    // The limits are written as subtractions so that a huge left or top cannot overflow a sum.
    // With a 256-wide base and width 32, left 224 still fits and 225 does not.
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || left > baseWidth - width || top > baseHeight - height) {
        LogError("Can't blend car decal of %s: rectangle (%d,%d,%d,%d) is not inside the body texture (%d,%d)",
                 carName ? carName : "", left, top, width, height, baseWidth, baseHeight);
        return false;
    }
    Image sized;
    if (!ToRgba(picture, sized))
        return false;
    sized.Resize(width, height);
    // With a 256-row base, top 142 and height 32, the decal's lowest row lands on stored row 256 -
    // 142 - 32 = 82.
    try {
        // Layout rows count from the top; the picture's rows are stored from the bottom.
        base.Composite(left, baseHeight - top - height, sized, 0, 0);
    } catch (const Error& e) {
        LogError("Can't blend car decal of %s; %s", carName ? carName : "", e.Message());
        return false;
    }
    return true;
}

void CarNumberDecal::Load(const DataNode* car, const DataNode* decal)
{
    // Cleared first, so a reload that finds no plate does not keep the previous car's sheet.
    image = nullptr;
    const char* folder = car ? car->GetString("folder", nullptr) : nullptr;
    const char* plate = car ? car->GetString("decalNumberPlate", nullptr) : nullptr;
    if (folder && plate)
        image = RefPtr<Image>::Adopt(LoadDecalImage(JoinPath(folder, plate).c_str()));
    LoadLayout(car, decal);
}

bool CarNumberDecal::Blend(Image* base, const char* carName)
{
    if (value < 0 || value >= kNumbers) {
        LogError("Can't blend car decal because of invalid numberplate");
        return false;
    }
    if (!base || !base->info.data || !image || !image->info.data) {
        LogNoPicture(carName);
        return false;
    }
    // Whole-number division: a sheet 130 wide has cells of 32, and its last 2 columns are not
    // used.
    const int cellWidth = image->info.width / kPlateCells;
    const int cellHeight = image->info.height / kPlateCells;
    if (cellWidth < 1 || cellHeight < 1) {
        LogError("Can't blend car decal of %s: number plate %s (%d,%d) is smaller than 4 x 4", carName ? carName : "",
                 image->name.c_str(), image->info.width, image->info.height);
        return false;
    }
    Image plate;
    if (!ToRgba(*image, plate))
        return false;
    // Number 0 is the bottom-left cell; the rows of the sheet are stored from the bottom too.
    Image cell;
    cell.Init(cellWidth, cellHeight, 1, 1, IF_RGBA);
    // Number 6 in a sheet with 32-pixel cells is column 2, row 1, so the copy starts at (64, 32).
    cell.CopyRegion((value % kPlateCells) * cellWidth, (value / kPlateCells) * cellHeight, plate);
    return Paint(*base, cell, carName);
}

void CarSponsorDecal::Load(const DataNode* car, const DataNode* decal)
{
    image = nullptr;
    LoadLayout(car, decal);
    const char* sponsor = IdCatalog::NameOf("sponsor", value);
    const DataNode* root = GetDataRoot();
    const DataNode* data = sponsor && root ? root->FindPathf("sponsor.%s", sponsor) : nullptr;
    if (!data)
        return;
    // The shape is itself the key under the sponsor's node, so a shape the sponsor does not list
    // leaves the decal without a picture.
    const char* shape = decal ? decal->GetString("shape", "square") : "square";
    if (const char* path = data->GetString(shape, nullptr))
        image = RefPtr<Image>::Adopt(LoadDecalImage(path));
}

bool CarSponsorDecal::Blend(Image* base, const char* carName)
{
    if (!base || !base->info.data || !image || !image->info.data) {
        LogNoPicture(carName);
        return false;
    }
    return Paint(*base, *image, carName);
}

DecalFactoryMap::DecalFactoryMap()
{
    creators[CarDecal::kNumberKind] = &CreateDecal<CarNumberDecal>;
    creators[CarDecal::kSponsorKind] = &CreateDecal<CarSponsorDecal>;
}

CarDecal* DecalFactoryMap::Create(int kind) const
{
    // Looked up with find, since indexing would add an empty creator for an unknown kind.
    auto it = creators.find(kind);
    return it == creators.end() ? nullptr : it->second();
}

Image* LoadDecalImage(const char* path)
{
    ResourceManager* resources = GetResourceManager();
    if (!path || !path[0] || !resources)
        return nullptr;
    MappedView* view = resources->OpenMapped(path);
    if (!view)
        return nullptr;
    ImageInfo info;
    info.SetDefaults();
    Image* picture = nullptr;
    if (info.ParseTex(view->data, view->size, path)) {
        picture = new Image;
        picture->name = path;
        picture->CopyFrom(info);
    }
    // Released after the picture has been filled from what was parsed out of the view, and on the
    // failed parse too.
    resources->ReleaseMapped(view);
    return picture;
}

void SetDecalFactoryMap(DecalFactoryMap* map)
{
    gDecalFactoryMap = map;
}

DecalFactoryMap* GetDecalFactoryMap()
{
    return gDecalFactoryMap;
}
