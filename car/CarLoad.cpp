// Car loading: the parameter block, the picture (body, parts, lights, wheels, decals, the car's
// own texture composed from its part textures, paint), particles, skid marks, sounds, the toy and
// the look copies; the simulation-only set-up; and giving it all back.

#include "car/Car.h"

#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "car/DriftPointConfig.h"
#include "car/PartCatalogue.h"
#include "car/SurfaceSoundSet.h"
#include "car/ToyChain.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Units.h"
#include "device/Sound.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/NodePhysicsData.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "car/looks/CarDecal.h"
#include "car/looks/CarLights.h"
#include "car/looks/CarParticles.h"
#include "car/looks/CarWheel.h"
#include "world/Entity.h"
#include "car/looks/SkidMarks.h"
#include "car/looks/UnderShadow.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kDefaultSmokeFactor = 25.0f;   // particles per second per smoking wheel
constexpr int kSkidFullLevel = 28;             // four wheels at level 7
constexpr int kSlipFullLevel = 7;
constexpr int kSpinFullLevel = 7;
constexpr float kFallbackTrack = 2.0f;         // m, for a body without wheel locators
constexpr int kLayoutGrid = 4;                 // texels: block-compressed images copy whole 4 x 4 blocks
constexpr std::uint32_t kBoxShape = 1;
constexpr std::uint32_t kCapsuleShape = 5;
// The depth copy moves its layer 0 materials here and then drops the meshes found in other layers.
constexpr int kGhostDepthLayer = 8;
constexpr int kGhostAlphaLayer = 9;
// BuildLookCopies also records this in ghostOpacity, so the member starts out equal to what the
// materials hold.
constexpr float kGhostStartOpacity = 0.5f;

// A sound made from "sound.<name>"; null for an empty name.
Sound* SoundOf(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    // The prefix takes six characters and the terminator one, so the eight extra bytes fit a name
    // of full path length; snprintf cuts a longer one instead of overrunning.
    char spec[kFixedPathLength + 8];
    std::snprintf(spec, sizeof spec, "sound.%s", name);
    return Sound::CreateFromSpec(spec);
}

// Takes the pointer by reference and clears it, so that the car keeps no pointer to a destroyed
// sound after Unload.
void DestroySound(Sound*& sound)
{
    Sound::Destroy(sound);
    sound = nullptr;
}

// The test is negated so that a NaN coordinate also counts as empty. A flat box, with min equal to
// max on an axis, is not empty.
bool IsEmptyBox(const BoundingBox& box)
{
    return !(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z);
}

// The box of the node's own meshes under parent, worked out afresh (the nodes' cached boxes do
// not follow transforms set by hand).
BoundingBox OwnMeshBounds(const Node& node, const Matrix4& parent)
{
    const Matrix4 m = Matrix4::MultiplyAffine(parent, node.GetLocalTransform());
    BoundingBox box = BoundingBox::Empty();
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        const Mesh* mesh = node.GetMesh(i)->GetMesh();
        if (!mesh || IsEmptyBox(mesh->GetBox()))
            continue;
        // After a rotation any corner may be the extreme one, so all eight are transformed. The
        // result encloses the turned box and can be larger than the mesh itself.
        Vector3 corners[8];
        mesh->GetBox().GetCorners(corners);
        for (const Vector3& corner : corners)
            box = BoundingBox::Extend(box, m.TransformPoint(corner));
    }
    return box;
}

// The same with its descendants' meshes.
BoundingBox SubtreeBounds(const Node& node, const Matrix4& parent)
{
    const Matrix4 m = Matrix4::MultiplyAffine(parent, node.GetLocalTransform());
    // OwnMeshBounds applies the node's own transform itself, so it gets parent here; passing m
    // would apply that transform twice. The children below do get m.
    BoundingBox box = OwnMeshBounds(node, parent);
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const BoundingBox child = SubtreeBounds(*node.GetChild(i), m);
        // A subtree without meshes, such as a bare locator, adds nothing to the box.
        if (!IsEmptyBox(child))
            box = BoundingBox::Union(box, child);
    }
    return box;
}

// The pictures composed for a model and its parts' pictures, before its race number: the next car
// of the kind (seven more on a full grid) copies it instead of laying the same pictures again.
// The model's own picture as read is kept beside it, so that a picture that changed under the
// same name is composed afresh. A few models' worth at most.
constexpr std::size_t kComposedPictures = 8;

struct ComposedPicture {
    // Made by ComposePicture from the model's picture, the layout path, the car id and each part's
    // position and file.
    std::string key;
    RefPtr<Image> read;
    RefPtr<Image> composed;
};

// One list for the whole program, made on first use. It outlives the cars and Unload leaves it
// alone. Nothing here locks it, so composing has to stay on one thread at a time.
std::vector<ComposedPicture>& ComposedPictures()
{
    static std::vector<ComposedPicture> pictures;
    return pictures;
}

bool SamePixels(const Image& a, const Image& b)
{
    // The dimensions, format, level count and data size are compared before the bytes, so memcmp
    // runs over two blocks of equal size. Pictures without data do not count as the same.
    const std::size_t size = a.info.GetDataSize();
    return a.info.width == b.info.width && a.info.height == b.info.height && a.info.format == b.info.format &&
           a.info.levels == b.info.levels && size == b.info.GetDataSize() && a.info.data && b.info.data &&
           std::memcmp(a.info.data, b.info.data, size) == 0;
}

// The result still belongs to the list and is good until the next KeepComposedPicture, which may
// drop it; ComposePicture copies from it at once.
const Image* FindComposedPicture(const std::string& key, const Image& read)
{
    for (const ComposedPicture& picture : ComposedPictures())
        if (picture.key == key && SamePixels(*picture.read, read))
            return picture.composed.Get();
    return nullptr;
}

void KeepComposedPicture(const std::string& key, const Image& read, const Image& composed)
{
    auto& pictures = ComposedPictures();
    // An entry under the same key is stale by now, since the lookup refused its pixels. Removing
    // it keeps one entry per key.
    std::erase_if(pictures, [&](const ComposedPicture& picture) { return picture.key == key; });
    // The entry added longest ago goes first, however recently it was used: with eight kept, the
    // ninth pushes out the one at the front.
    if (pictures.size() >= kComposedPictures)
        pictures.erase(pictures.begin());
    // The list gets Image objects of its own, as the caller goes on to paint the race number into
    // the one it passed.
    pictures.push_back(ComposedPicture{key, RefPtr<Image>::Adopt(new Image(read)),
                                       RefPtr<Image>::Adopt(new Image(composed))});
}

// Rounds down to a multiple of 4, below zero too. 10 has rest 2 and gives 8; -3 has rest -3 in C++
// and gives -3 + 3 - 4 = -4.
int LowerToGrid(int value)
{
    const int rest = value % kLayoutGrid;
    return rest < 0 ? value - rest - kLayoutGrid : value - rest;
}

// Accepts null, so FinishLooks can list optional parts without asking which of them this car has.
void CloneMaterialsOf(Node* node)
{
    if (node)
        CloneNodeMaterials(node);
}

// Every mesh of the subtree gets a clone of its material in layer (when the source is opaque,
// else its own layer) at opacity; shadows off.
void SetRenderLayerRecursive(Node* node, int layer, float opacity)
{
    if (!node)
        return;
    node->SetMarked(false);
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        MeshDrawable* drawable = node->GetMesh(i);
        Material* source = drawable->GetMaterial();
        if (!source)
            continue;
        // The layer and opacity go into a clone, so other drawables using the source material keep
        // theirs.
        Material* clone = source->Clone();
        // A material already in another layer stays there, and StripMeshesByRenderLayer later uses
        // that to sort such meshes out of the depth copy.
        if (source->GetLayer() == 0)
            clone->SetLayer(layer);
        clone->SetAlpha(opacity);
        drawable->SetMaterial(clone);
        // Gives back the reference Clone returned; the drawable holds the clone from here on.
        clone->Release();
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetRenderLayerRecursive(node->GetChild(i), layer, opacity);
}

void SetColorOverrideRecursive(Node* node, const Vector4& first, const Vector4& second)
{
    if (!node)
        return;
    // Cloning comes first because the override is written into the material in place and would
    // otherwise show on whatever else uses it.
    CloneNodeMaterials(node);
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        if (Material* material = node->GetMesh(i)->GetMaterial())
            material->SetColorOverride(Color(first), Color(second));
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetColorOverrideRecursive(node->GetChild(i), first, second);
}

void StripMeshesByRenderLayer(Node* node, int layer)
{
    if (!node)
        return;
    // The index moves on only when a mesh is kept. Removing number 1 of 0, 1, 2 brings the old 2
    // to place 1, which has to be looked at next. Meshes without a material are removed too.
    for (int i = 0; i < node->GetMeshCount();) {
        MeshDrawable* drawable = node->GetMesh(i);
        const Material* material = drawable->GetMaterial();
        if (!material || material->GetLayer() != layer)
            node->RemoveMesh(drawable->GetMesh());
        else
            ++i;
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        StripMeshesByRenderLayer(node->GetChild(i), layer);
}

}  // namespace

// The caller takes over the reference of the returned node; the callers here adopt it into a
// RefPtr.
Node* Car::LoadPartNode(const FixedPath& mesh, bool caster)
{
    Node* node = LoadNode(mesh.Get());
    node->SetMarked(caster);
    return node;
}

// Paints a part's picture into the car's, or queues it while Load is gathering parts. True
// therefore means that a place was found for it; during Load the painting follows in
// ComposePicture.
bool Car::ApplyPartTexture(int partType, const char* textureFile)
{
    // The picture exists only between its reading in Load and its upload, so a later call, or one
    // on a simulation-only car, ends here.
    if (!image) {
        const char* typeName = PartTypeName(partType);
        LogError("Car: the picture of %s is uploaded already; part=%s", name.c_str(), typeName ? typeName : "unknown");
        return false;
    }
    PicturePart place;
    if (!PlacePartPicture(partType, textureFile, place))
        return false;
    // Load lays them all at once, or takes them composed already.
    if (pictureParts)
        pictureParts->push_back(std::move(place));
    else
        BlitPartPicture(place);
    return true;
}

// Works out where a part's picture goes, from the layout entry named after the part type, and
// paints nothing. On false, place is not filled in and the reason has been logged.
bool Car::PlacePartPicture(int partType, const char* textureFile, PicturePart& place) const
{
    const char* typeName = PartTypeName(partType);
    if (!typeName)
        typeName = "unknown";
    if (!textureFile || !textureFile[0]) {
        LogWarning("No texture for part %s", typeName);
        return false;
    }
    // The catalogue name is for the log messages; the layout itself is found through
    // textureLayoutPath.
    const char* carName = IdCatalog::NameOf("car", carId);
    if (!carName)
        carName = name.c_str();
    const DataNode* root = GetDataRoot();
    const DataNode* layout = root ? root->Find(textureLayoutPath.c_str()) : nullptr;
    if (!layout) {
        LogError("Unable to get texture layout '%s'", carName);
        return false;
    }
    const DataNode* entry = layout->FindChild(typeName);
    if (!entry) {
        LogError("Texture layout '%s' is missing part '%s'", carName, typeName);
        return false;
    }
    // An entry without its numbers gets (0, 0, 1, 1). That is off the grid, is lowered to (0, 0,
    // 0, 0) and is then refused as empty.
    int left = entry->GetInt("left", 0);
    int top = entry->GetInt("top", 0);
    int right = entry->GetInt("right", 1);
    int bottom = entry->GetInt("bottom", 1);
    // Off-grid numbers are logged and corrected, not refused. All four edges go down, so (10, 4,
    // 30, 20) becomes (8, 4, 28, 20), and a thin rectangle may end up empty.
    if (left % kLayoutGrid || top % kLayoutGrid || right % kLayoutGrid || bottom % kLayoutGrid) {
        LogError("Texture layout for part '%s' (%d,%d,%d,%d) must be on 4x4 grid", typeName, left, top, right, bottom);
        left = LowerToGrid(left);
        top = LowerToGrid(top);
        right = LowerToGrid(right);
        bottom = LowerToGrid(bottom);
    }
    // A rectangle outside the car's picture would be written past its pixels.
    const int imageWidth = image ? image->info.width : 0;
    // Without a picture the size counts as 0 by 0, and the test below then refuses any rectangle.
    const int imageHeight = image ? image->info.height : 0;
    if (left < 0 || top < 0 || right > imageWidth || bottom > imageHeight || right <= left || bottom <= top) {
        LogError("Texture layout for part '%s' (%d,%d,%d,%d) lies outside the car texture (%d,%d)", typeName, left, top,
                 right, bottom, imageWidth, imageHeight);
        return false;
    }
    place.file = textureFile;
    // Stored as a bare pointer, unlike the file name, so the type names have to outlive the queued
    // parts.
    place.typeName = typeName;
    place.width = right - left;
    place.height = bottom - top;
    // Layout rows count from the top of the picture; image rows are stored from the bottom.
    place.x = left;
    // In a picture 512 rows high, a layout rectangle from row 0 to row 128 starts at stored row
    // 512 - 128 = 384.
    place.y = imageHeight - bottom;
    return true;
}

// Loads the part's file and copies it into the car's picture. The rectangle is not checked here:
// place has to come from PlacePartPicture and image has to be present.
void Car::BlitPartPicture(const PicturePart& place)
{
    RefPtr<Image> part = RefPtr<Image>::Adopt(LoadEngineImage(place.file.c_str()));
    if (part->info.width != place.width || part->info.height != place.height) {
        LogError("Texture size for part '%s' (%d,%d) does not match layout (%d,%d)", place.typeName, part->info.width,
                 part->info.height, place.width, place.height);
        // Scaling to the layout's size keeps the copy inside the rectangle that was checked,
        // whatever size the file has.
        part->Resize(place.width, place.height);
    }
    image->Blit(*part, place.x, place.y);
}

// Lays the queued parts over the model's picture, then the sponsor decals, then the race number.
// Everything up to the number is the same for cars with the same key and is taken from the kept
// pictures when possible.
void Car::ComposePicture(const char* dynamicTexture, const std::vector<PicturePart>& parts)
{
    if (!image)
        return;
    // Without the decals' kinds nothing but the parts is painted: not the model's picture.
    if (!GetDecalFactoryMap()) {
        for (const PicturePart& part : parts)
            BlitPartPicture(part);
        return;
    }
    // The positions are in the key as well as the files, so a layout that moves a part leads to a
    // new composition. A part adds text such as "|0,384:" followed by its file name.
    std::string key = std::string(dynamicTexture) + "|" + textureLayoutPath + "|" + std::to_string(carId);
    for (const PicturePart& part : parts)
        key += "|" + std::to_string(part.x) + "," + std::to_string(part.y) + ":" + part.file;
    // The lookup compares the picture as it was read, so nothing may be painted into image before
    // this.
    if (const Image* composed = FindComposedPicture(key, *image)) {
        *image = *composed;
    } else {
        // Copied before the first part is laid: the next car compares its freshly read picture
        // with this one, and a painted copy would not match.
        const Image read(*image);
        for (const PicturePart& part : parts)
            BlitPartPicture(part);
        // The sponsors come after the parts, which would otherwise cover them.
        BlendDecals(true, false);
        KeepComposedPicture(key, read, *image);
    }
    // The number differs from car to car, so it is painted after the picture has been kept or
    // fetched, on both paths. Painting it earlier would put one car's number on the next.
    BlendDecals(false, true);
}

// Changes the materials of the node's own meshes in place, leaving its children alone. FinishLooks
// therefore gives the parts their own materials before calling it.
void Car::ApplyPaint(Node* node, const Vector4& diffuse, const Vector4& specular, float reflect, float shininess)
{
    if (!node)
        return;
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        Material* material = node->GetMesh(i)->GetMaterial();
        if (!material)
            continue;
        // Paint goes on materials with "body" or "Body" somewhere in the name. The match minds
        // case, so "BODY" is passed over and keeps the file's look.
        const std::string& materialName = material->GetName();
        if (materialName.find("body") == std::string::npos && materialName.find("Body") == std::string::npos)
            continue;
        // The fourth component tells whether a colour is given: (1, 0, 0, 0) leaves the material's
        // own, (1, 0, 0, 1) replaces it. For reflect and shininess the value 0 itself means not
        // given.
        if (diffuse.w != 0.0f)
            material->SetDiffuseColor(Color(diffuse));
        if (specular.w != 0.0f)
            material->SetSpecularColor(Color(specular));
        if (reflect != 0.0f)
            material->SetReflection(reflect);
        if (shininess != 0.0f)
            material->SetShininess(shininess);
    }
}

// Makes the four wheels and their tyres, which the simulation needs too, and then the drawn parts
// when pictureParts is set. That flag hides the member of the same name in here. Missing needs are
// added to missing, and the caller decides whether to give up.
void Car::BuildWheels(const CarDataSet& data, bool pictureParts, const char* missing[], int& missingCount)
{
    for (int i = 0; i < 4; ++i) {
        // The order is front left, front right, back left, back right, so i < 2 means the front
        // axle throughout.
        wheels[i] = RefPtr<Wheel>::Adopt(new Wheel(i));
        // The rest compression and travel come from params, so BuildSimulationParams has to run
        // before this.
        wheels[i]->SetSuspension(params->GetRestCompression(i),
                                 i < 2 ? params->frontSuspension.maxDisp : params->backSuspension.maxDisp);
        rootNode->AddChild(wheels[i].Get());
    }
    // Both axles count together: if either tyre block is invalid, no wheel gets a tyre.
    const bool tyres = data.tireFront.valid && data.tireBack.valid;
    float wheelDiameter[4] = {};
    if (tyres) {
        for (int i = 0; i < 4; ++i) {
            const TireSpec& block = i < 2 ? data.tireFront : data.tireBack;
            // A wheelDiameter of 17 with an inchUp of 2 gives 19. The rims below are loaded for
            // the same figure, so tyre and rim fit each other.
            wheelDiameter[i] = block.wheelDiameter + (data.inchUp.valid ? data.inchUp.inchUp : 0.0f);
            auto* tyre = new TireNode;
            LoadNodeInto(*tyre, block.mesh.Get());
            tyre->SetDiameters(block.orgWheelDiameter, wheelDiameter[i]);
            wheels[i]->SetTyre(tyre);
            // The wheel holds the tyre after SetTyre; this gives back the reference that came from
            // new.
            tyre->Release();
        }
    } else {
        missing[missingCount++] = "tire";  // the parameter build logged it
    }
    // What follows is for the eye. A simulation-only car stops here, so "tire" is the one name it
    // can find in missing.
    if (!pictureParts)
        return;

    if (data.brakes.valid) {
        const FixedPath* calipers[4] = {&data.brakes.caliperFLMesh, &data.brakes.caliperFRMesh,
                                        &data.brakes.caliperBLMesh, &data.brakes.caliperBRMesh};
        for (int i = 0; i < 4; ++i) {
            if (data.brakes.discMesh.IsSet()) {
                RefPtr<Node> disc = RefPtr<Node>::Adopt(LoadNode(data.brakes.discMesh.Get()));
                wheels[i]->SetDisc(disc.Get());
            }
            if (data.brakes.heatedDiscMesh.IsSet()) {
                RefPtr<Node> heated = RefPtr<Node>::Adopt(LoadNode(data.brakes.heatedDiscMesh.Get()));
                wheels[i]->SetGlowDisc(heated.Get());
            }
            // A brake may name one caliper (the front left's) for every wheel; a wheel without
            // any gets none rather than the placeholder of an empty name.
            const FixedPath* caliperMesh = calipers[i]->IsSet() ? calipers[i] : calipers[0];
            if (caliperMesh->IsSet()) {
                RefPtr<Node> caliper = RefPtr<Node>::Adopt(LoadNode(caliperMesh->Get()));
                wheels[i]->SetCaliper(caliper.Get());
            }
        }
    } else {
        missing[missingCount++] = "brake";  // the parameter build logged it
    }

    if (data.rim.valid) {
        // The rims are sized by wheelDiameter, which is still 0 without tyres, so a valid rim is
        // then reported as missing too.
        if (tyres) {
            RimFiles files;
            files.high = data.rim.meshHigh.Get();
            files.low = data.rim.meshLow.Get();
            files.lowTexture = data.rim.textureLow.Get();
            for (int b = 0; b < kRimBlurTextureCount; ++b)
                files.blur[b] = data.rim.blurTexture[b].Get();
            files.diameter = data.rim.diameter;
            for (int i = 0; i < 4; ++i)
                wheels[i]->LoadRims(files, wheelDiameter[i]);
        } else {
            LogError("front or back tire is invalid for %s", name.c_str());
            missing[missingCount++] = "rim";
        }
    } else {
        LogError("no valid rim for %s", name.c_str());
        missing[missingCount++] = "rim";
    }

    // Index 2 * axle + side picks the wheel: the back axle is 1, so its two sides are wheels 2 and
    // 3.
    const SuspensionSpec* axles[2] = {&data.suspensionFront, &data.suspensionBack};
    for (int axle = 0; axle < 2; ++axle) {
        const SuspensionSpec& s = *axles[axle];
        // An invalid suspension is passed over quietly, as CheckMechanics has already put it among
        // the missing parts.
        if (!s.valid)
            continue;
        // armCount comes from the data, so the capacity bounds the loop as well and keeps it
        // inside armMesh.
        for (int k = 0; k < s.armCount && k < kArmMeshCapacity; ++k) {
            if (!s.armMesh[k].IsSet())
                continue;
            for (int side = 0; side < 2; ++side) {
                RefPtr<Node> arm = RefPtr<Node>::Adopt(LoadNode(s.armMesh[k].Get()));
                wheels[2 * axle + side]->AddArm(arm.Get());
            }
        }
        if (s.hubMesh.IsSet()) {
            for (int side = 0; side < 2; ++side) {
                RefPtr<Node> hub = RefPtr<Node>::Adopt(LoadNode(s.hubMesh.Get()));
                wheels[2 * axle + side]->SetHub(hub.Get());
            }
        }
    }
}

// The car's size is measured from what its physics is made of: the body as its file has it and
// the tyres' own meshes where the wheels stand. The parts, lights, decals, rims, brakes and arms a
// drawn car also carries are left out, so a car with its picture drives exactly as the same car
// built for the simulation alone, and a look never changes how a car drives.
void Car::MeasureCar(const BoundingBox& bodyBox)
{
    CarPhysicsParams& p = *params;
    for (int axle = 0; axle < 2; ++axle) {
        // The left wheel is measured for its whole axle, since both tyres of an axle are loaded
        // from the same block.
        const Wheel* wheel = wheels[2 * axle].Get();
        Node* tyre = wheel ? wheel->GetNode() : nullptr;
        if (!tyre)
            continue;
        const BoundingBox box = tyre->GetMeshBounds();
        if (IsEmptyBox(box))
            continue;
        // The tyre turns about x, so its height in z gives the radius and its extent in x the
        // width: a box of 0.2 x 0.6 x 0.6 gives radius 0.3 and width 0.2.
        const Vector3 half = box.HalfSize();
        for (int i = 2 * axle; i < 2 * axle + 2; ++i) {
            p.tire[i].radius = half.z;
            p.tire[i].width = 2.0f * half.x;
        }
    }
    Vector3 at[4];
    for (int i = 0; i < 4; ++i)
        at[i] = wheels[i] ? wheels[i]->GetAttachPoint() : Vector3{};
    // Track is the distance between the two wheels of an axle, and wheelbase that between the two
    // left wheels, so the wheels have to be attached to the body by now.
    p.frontTrack = (at[0] - at[1]).Length();
    p.rearTrack = (at[2] - at[3]).Length();
    p.wheelbase = (at[0] - at[2]).Length();
    p.frontLeftWheelPos = Vector2{at[0].x, at[0].y};
    p.rearLeftWheelPos = Vector2{at[2].x, at[2].y};
    // Front wheels at one and the same point mean there is nothing to measure. The stand-by values
    // agree with each other: y from -1 to 1 is the wheelbase of 2, and x = -1 is half the track.
    if (p.frontTrack == 0.0f) {
        p.frontTrack = p.rearTrack = p.wheelbase = kFallbackTrack;
        p.frontLeftWheelPos = Vector2{-1.0f, -1.0f};
        p.rearLeftWheelPos = Vector2{-1.0f, 1.0f};
    }
    BoundingBox box = bodyBox;
    const Matrix4 root = rootNode->GetLocalTransform();
    for (const RefPtr<Wheel>& wheel : wheels) {
        const Node* tyre = wheel ? wheel->GetNode() : nullptr;
        if (!tyre)
            continue;
        // Takes the tyre node's own meshes and not its children's, placed by the root's and the
        // wheel's transforms.
        const BoundingBox own = OwnMeshBounds(*tyre, Matrix4::MultiplyAffine(root, wheel->GetLocalTransform()));
        if (!IsEmptyBox(own))
            box = IsEmptyBox(box) ? own : BoundingBox::Union(box, own);
    }
    if (!IsEmptyBox(box)) {
        // The order is the extent in y, x, z: a car 1.8 wide in x, 4.2 long in y and 1.3 high in z
        // gives (4.2, 1.8, 1.3).
        p.bodySize = Vector3{box.SizeY(), box.SizeX(), box.SizeZ()};
        // How much the tyres add to the body's height: 1.3 with them and 1.1 without gives 0.2.
        // With an empty body box the whole height counts.
        p.clearanceScale = box.SizeZ() - (IsEmptyBox(bodyBox) ? 0.0f : bodyBox.SizeZ());
    }
    // Comes after the last measured value is written; anything set later would miss it.
    p.Finalize();
}

// Puts the drawn wheels at rest, so the first picture shows a standing car. A rest compression of
// 0.10 and a ride height offset of 0.02 give 0.08 with the offset and 0.10 without.
void Car::ResetDrawnCompression(bool withRideHeight)
{
    // Reset comes first, so that it cannot undo the compressions set below.
    drawnState.Reset();
    for (int i = 0; i < 4; ++i)
        drawnState.compression[i] = params->GetRestCompression(i) - (withRideHeight ? params->GetRideHeightOffset() : 0.0f);
}

// Builds a drawn car: parameters, part nodes and wheels, then measurements, picture, effects and
// the look copies. The order matters, as later stages use the nodes of earlier ones. On false a
// needed part was missing, and what was built so far stays until the next Unload.
bool Car::Load(const CarDataSet& data, bool mipmaps)
{
    Unload();
    params = std::make_unique<CarPhysicsParams>();
    texture = RefPtr<Texture>::Adopt(new Texture);
    rootNode = RefPtr<Node>::Adopt(new Node);

    carId = data.carId;
    name = data.name;
    textureLayoutPath = data.textureLayoutPath.Get();
    const DataNode* root = GetDataRoot();
    smokeFactor = root ? root->GetFloat("effect.carEffect.smokeFactor", kDefaultSmokeFactor) : kDefaultSmokeFactor;

    const char* dynamicTexture = data.dynamicTexture.Get();
    image = RefPtr<Image>::Adopt(LoadEngineImage(dynamicTexture));
    // While the node files load, the picture's name stands for this car's texture, still empty, so
    // their materials bind to it. It has to be registered before the first node is loaded.
    if (gRenderDevice)
        gRenderDevice->RegisterTexture(dynamicTexture, texture.Get());

    BuildSimulationParams(*params, data);
    std::vector<PicturePart> parts;
    // From here ApplyPartTexture queues the parts instead of painting them, so that ComposePicture
    // can look for a finished picture first.
    pictureParts = &parts;

    // The parts the car cannot go without that are missing: the parameter build has logged those
    // it needs, the stages below the rest.
    const char* missing[16] = {};
    // The stages can add eleven names at the most, so sixteen places suffice; a newly required
    // part has to stay within that.
    int missingCount = 0;

    // Kept for MeasureCar, because later stages hang parts under the root that must not count
    // towards the size.
    const BoundingBox bodyBox = LoadBodyNode(data.bodyMesh, true);
    // The stages run on after a gap is found, so one load reports everything the car lacks and not
    // just the first thing.
    CheckMechanics(data, missing, missingCount);
    LoadFrontParts(data);
    LoadLights(data, missing, missingCount);
    LoadRearParts(data, missing, missingCount);

    BuildWheels(data, true, missing, missingCount);

    if (data.rocket.valid) {
        boostSound = SoundOf(data.rocket.sound.Get());
        boostBeginSound = SoundOf(data.rocket.beginSound.Get());
        boostEndSound = SoundOf(data.rocket.endSound.Get());
    }

    // Decals hang under the parts, so the part nodes have to exist by now.
    PlaceDecals(data);
    // The list is a local of this function, so the member must let go of it before either return.
    pictureParts = nullptr;
    if (missingCount > 0) {
        // The car texture is not made; no node file loaded later may bind it.
        if (gRenderDevice)
            gRenderDevice->RegisterTexture(dynamicTexture, nullptr);
        image = nullptr;
        return false;
    }

    // Paint goes on before the ghost and tint copies are cloned from the root, so that they start
    // from the painted look.
    FinishLooks(data);
    for (int i = 0; i < 4; ++i) {
        // MeasureCar reads the attach points for track and wheelbase, so attaching comes before
        // it.
        wheels[i]->AttachToBody(bodyNode.Get());
        // Camber is given in degrees: -2 becomes about -0.035 radians.
        wheels[i]->SetBaseAngles(0.0f, (i < 2 ? params->camberFront : params->camberBack) * kDegreesToRadians);
    }
    MeasureCar(bodyBox);

    ComposePicture(dynamicTexture, parts);
    if (mipmaps) {
        // The smaller levels are made from the finished picture, so this has to follow
        // ComposePicture.
        image->GenerateMipmaps(false);
    } else {
        // Smaller levels that came with the file are left out of the upload.
        image->info.levels = 1;
        image->ClearMipFilter();
    }
    texture->SetImage(image->name.c_str(), &image->info, false);
    // The texture holds the picture from here on; the copy with its mip chain would only sit in
    // memory, once per car of the race.
    image = nullptr;
    // Other cars of the model use the same name. Left registered, it would let their node files
    // bind this car's texture.
    if (gRenderDevice)
        gRenderDevice->RegisterTexture(dynamicTexture, nullptr);

    LoadEffects(data);
    driftPoints = std::make_unique<DriftPointConfig>();
    ResetDrawnCompression(true);
    BuildLookCopies();
    // Needs the entity node that BuildLookCopies makes, so it comes second.
    BuildTintCopy();
    UpdateWheels();
    ComputeGrade();
    return true;
}

// A mesh part with its texture, added under the root as field.
void Car::LoadMeshPart(const FixedPath& mesh, const FixedPath& partTexture, int type, RefPtr<Node>& field)
{
    // The result is ignored on purpose of the mesh: a part whose picture finds no place has that
    // logged and is still added to the car.
    ApplyPartTexture(type, partTexture.Get());
    field = RefPtr<Node>::Adopt(LoadPartNode(mesh, true));
    rootNode->AddChild(field.Get());
}

// The body's node, with the collision shape the options ask for, under the root; the box of its
// meshes as loaded, before anything hangs on it.
BoundingBox Car::LoadBodyNode(const FixedPath& bodyMesh, bool caster)
{
    bodyNode = RefPtr<Node>::Adopt(LoadPartNode(bodyMesh, caster));
    const char* shape = GetOption(kOptionCollisionShape);
    // "box" replaces whatever shape the file has, while "mesh" keeps the file's own and falls back
    // to a box when there is none. A value other than these and "capsule" leaves the body as
    // loaded, with or without a shape.
    if (std::strcmp(shape, "box") == 0 || (std::strcmp(shape, "mesh") == 0 && !bodyNode->GetPhysicsData()))
        bodyNode->MakeBodyPhysics(kBoxShape);
    else if (std::strcmp(shape, "capsule") == 0)
        bodyNode->MakeBodyPhysics(kCapsuleShape);
    rootNode->AddChild(bodyNode.Get());
    // The root carries the shape for the time being; MoveBodyShapeToEntityNode later takes it from
    // there to the entity's node.
    if (const NodePhysicsData* physics = bodyNode->GetPhysicsData())
        rootNode->ReplacePhysics(*physics);
    return SubtreeBounds(*rootNode, Matrix4::Identity());
}

// The engine's sounds; the engine, clutch, gearbox and suspension parts the car cannot go without.
void Car::CheckMechanics(const CarDataSet& data, const char* missing[], int& missingCount)
{
    if (data.engine.valid) {
        engineSounds[0] = SoundOf(data.engine.engineSound.Get());
        engineSounds[1] = SoundOf(data.engine.soundLow.Get());
        engineSounds[2] = SoundOf(data.engine.soundHigh.Get());
    } else {
        missing[missingCount++] = "engine";
    }
    if (!data.clutch.valid)
        missing[missingCount++] = "clutch";
    if (!data.transmission.valid)
        missing[missingCount++] = "transmission";
    // One entry covers both axles, so a car lacking both suspensions still adds a single name.
    if (!data.suspensionFront.valid || !data.suspensionBack.valid)
        missing[missingCount++] = "suspension";
}

// The muffler, the aprons and the bonnet.
void Car::LoadFrontParts(const CarDataSet& data)
{
    // These parts are optional: an invalid one is skipped without a message and its node stays
    // null, which FinishLooks accepts.
    if (data.muffler.valid)
        LoadMeshPart(data.muffler.mesh, data.muffler.texture, kPartMuffler, mufflerNode);
    if (data.apronFront.valid)
        LoadMeshPart(data.apronFront.mesh, data.apronFront.texture, kPartApronFront, apronFrontNode);
    if (data.apronBack.valid)
        LoadMeshPart(data.apronBack.mesh, data.apronBack.texture, kPartApronBack, apronBackNode);
    if (data.bonnet.valid)
        LoadMeshPart(data.bonnet.mesh, data.bonnet.texture, kPartBonnet, bonnetNode);
}

// The head and tail lights with their lit and brake meshes; each is a part the car needs.
void Car::LoadLights(const CarDataSet& data, const char* missing[], int& missingCount)
{
    if (data.headlight.valid) {
        // Asking first avoids the warning PlacePartPicture logs for an empty texture name.
        if (data.headlight.texture.IsSet())
            ApplyPartTexture(kPartHeadlight, data.headlight.texture.Get());
        headLight = RefPtr<HeadLightNode>::Adopt(new HeadLightNode);
        // The light's node is made and hung under the root even without a mesh, so after a
        // successful load headLight is not null. The tail light below follows the same rule.
        if (data.headlight.mesh.IsSet())
            LoadNodeInto(*headLight, data.headlight.mesh.Get());
        headLight->SetMarked(true);
        // Without a positive concealTime no fade animation is made.
        if (data.headlight.concealTime > 0)
            headLight->CreateFadeAnimation(data.headlight.concealTime, data.headlight.concealAngle);
        if (data.headlight.litMesh.IsSet()) {
            RefPtr<Node> lit = RefPtr<Node>::Adopt(LoadNode(data.headlight.litMesh.Get()));
            // The lit mesh is handed to the light and not added to the root here, which is why
            // FinishLooks fetches it separately to clone its materials.
            headLight->SetBeamNode(lit.Get());
        }
        rootNode->AddChild(headLight.Get());
    } else {
        LogError("no valid headlight for %s", name.c_str());
        missing[missingCount++] = "headlight";
    }

    if (data.taillight.valid) {
        if (data.taillight.texture.IsSet())
            ApplyPartTexture(kPartTaillight, data.taillight.texture.Get());
        tailLight = RefPtr<TailLightNode>::Adopt(new TailLightNode);
        if (data.taillight.mesh.IsSet())
            LoadNodeInto(*tailLight, data.taillight.mesh.Get());
        tailLight->SetMarked(true);
        if (data.taillight.litMesh.IsSet()) {
            RefPtr<Node> lit = RefPtr<Node>::Adopt(LoadNode(data.taillight.litMesh.Get()));
            tailLight->SetTailNode(lit.Get());
        }
        if (data.taillight.brakeMesh.IsSet()) {
            RefPtr<Node> brake = RefPtr<Node>::Adopt(LoadNode(data.taillight.brakeMesh.Get()));
            tailLight->SetBrakeNode(brake.Get());
        }
        rootNode->AddChild(tailLight.Get());
    } else {
        LogError("no valid taillight for %s", name.c_str());
        missing[missingCount++] = "taillight";
    }
}

// The mirror, the driver, skirt, wing, the other mesh parts, horn, room mirror, dashboard, toy and
// rocket, in the order their nodes go under the root.
void Car::LoadRearParts(const CarDataSet& data, const char* missing[], int& missingCount)
{
    if (data.mirror.valid)
        LoadMeshPart(data.mirror.mesh, data.mirror.texture, kPartMirror, mirrorNode);
    if (data.driver.valid) {
        driverNode = RefPtr<Node>::Adopt(new Node);
        LoadNodeInto(*driverNode, data.driver.mesh.Get());
        rootNode->AddChild(driverNode.Get());
        // The driver was added last, so with nine children its index is 8. The index holds as long
        // as no child before it is removed.
        driverChildIndex = rootNode->GetChildCount() - 1;
    }
    if (data.skirt.valid)
        LoadMeshPart(data.skirt.mesh, data.skirt.texture, kPartSkirt, skirtNode);
    if (data.wing.valid)
        LoadMeshPart(data.wing.mesh, data.wing.texture, kPartWing, wingNode);
    if (data.meshPart20.valid)
        LoadMeshPart(data.meshPart20.mesh, data.meshPart20.texture, kPartMesh20, meshPart20Node);
    // The horn's name is passed on as a whole spec, unlike the names SoundOf puts "sound." in
    // front of.
    if (data.horn.valid)
        hornSound = Sound::CreateFromSpec(data.horn.sound.Get());
    if (data.meshPart32.valid) {
        if (data.meshPart32.texture.IsSet())
            ApplyPartTexture(kPartMesh32, data.meshPart32.texture.Get());
        // Picture and mesh are independent here: the texture is laid on the car even when there is
        // no mesh to add.
        if (data.meshPart32.mesh.IsSet()) {
            meshPart32Node = RefPtr<Node>::Adopt(LoadPartNode(data.meshPart32.mesh, false));
            rootNode->AddChild(meshPart32Node.Get());
        }
    }
    if (data.roomMirror.valid) {
        roomMirror = data.roomMirror;
    } else {
        LogError("no valid roomMirror for %s", name.c_str());
        missing[missingCount++] = "roomMirror";
    }
    if (data.dashboard.valid) {
        dashboardFile = data.dashboard.file.Get();
    } else {
        LogError("no valid dashboard for %s", name.c_str());
        missing[missingCount++] = "dashboard";
    }
    if (data.toy.valid) {
        toy = std::make_unique<ToyChain>();
        // A toy that cannot be made is dropped and the car loads without it; it does not count as
        // missing.
        if (!toy->Create(this, data.toy))
            toy.reset();
    }
    if (data.rocket.valid)
        rocket = data.rocket;
}

// Each decal's placement node, textured, under the part that holds it.
void Car::PlaceDecals(const CarDataSet& data)
{
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        const DecalSlot& decal = data.decals[slot];
        if (!decal.valid)
            continue;
        RefPtr<Node> node = RefPtr<Node>::Adopt(LoadNode(decal.placement.Get()));
        for (int i = 0; i < node->GetMeshCount(); ++i) {
            MeshDrawable* drawable = node->GetMesh(i);
            if (!drawable->GetMaterial())
                continue;
            // The texture is set on a clone, so another decal using the same placement material
            // keeps its own picture.
            Material* clone = drawable->GetMaterial()->Clone();
            clone->SetDiffuseTexture(decal.texture.Get());
            drawable->SetMaterial(clone);
            clone->Release();
        }
        // The slot gives a location name, the name a part type, and the type the node to hang on.
        // If the car lacks that part, the decal is logged and let go at the end of the pass.
        Node* holder = FindPartNode(FindPartTypeInName(DecalLocationName(slot)));
        if (holder)
            holder->AddChild(node.Get());
        else
            LogError("Cannot attach decal to part because part node is null");
    }
}

// Paints the decals listed under the car's "carDecal" entry into the picture and returns how many
// took. The flags choose the kinds, so ComposePicture can do sponsors and number in separate
// passes. Without the factory, the entry or the picture it returns 0.
int Car::BlendDecals(bool sponsors, bool number)
{
    const DecalFactoryMap* factory = GetDecalFactoryMap();
    const char* carPath = IdCatalog::NameOf("car", carId);
    const DataNode* root = GetDataRoot();
    const DataNode* car = factory && carPath && root ? root->Find(carPath) : nullptr;
    const DataNode* decals = car ? car->FindChild("carDecal") : nullptr;
    if (!decals || !image)
        return 0;
    int painted = 0;
    for (const DataNode* node = decals->FirstChild(); node; node = node->Next()) {
        const int type = node->GetInt("type", 0);
        // A number decal is skipped when numbers are not asked for or the car has none (a negative
        // raceNumber); other kinds are skipped unless sponsors are asked for. With (false, true)
        // and raceNumber 7, just the number is painted.
        if (type == CarDecal::kNumberKind ? !number || raceNumber < 0 : !sponsors)
            continue;
        std::unique_ptr<CarDecal> decal(factory->Create(type));
        if (!decal) {
            // An unknown kind costs its own decal alone; the rest of the list is still painted.
            LogError("Car: unknown decal type %d of %s in %s", type, node->Name(), name.c_str());
            continue;
        }
        if (type == CarDecal::kNumberKind) {
            decal->SetValue(raceNumber);
        } else {
            const char* sponsor = node->GetString("sponsor", "");
            // The same value field carries the race number for a number decal and the sponsor's id
            // for the other kinds.
            decal->SetValue(IdCatalog::IdOf("sponsor", sponsor));
        }
        decal->Load(car, node);
        if (decal->Blend(image.Get(), name.c_str()))
            ++painted;
    }
    return painted;
}

// Every part's own copy of its materials, then the paint over them.
void Car::FinishLooks(const CarDataSet& data)
{
    // ApplyPaint writes into materials in place, so cloning has to come first. The casts give the
    // braced list a single element type, without which the loop does not compile.
    for (Node* node : {bodyNode.Get(), static_cast<Node*>(headLight.Get()), bonnetNode.Get(), wingNode.Get(),
                       apronFrontNode.Get(), apronBackNode.Get(), mirrorNode.Get(), skirtNode.Get(),
                       mufflerNode.Get(), meshPart32Node.Get()})
        CloneMaterialsOf(node);
    if (headLight)
        CloneMaterialsOf(headLight->GetBeamNode());
    if (tailLight) {
        // The tail light is handled here and not in the list above, together with the lit and
        // brake meshes it holds.
        CloneMaterialsOf(tailLight.Get());
        CloneMaterialsOf(tailLight->GetTailNode());
        CloneMaterialsOf(tailLight->GetBrakeNode());
    }

    if (data.paint.valid) {
        const Vector4 diffuse{data.paint.diffuse[0], data.paint.diffuse[1], data.paint.diffuse[2], data.paint.diffuse[3]};
        const Vector4 specular{data.paint.specular[0], data.paint.specular[1], data.paint.specular[2],
                               data.paint.specular[3]};
        // The lit and brake meshes are not in this list, so paint does not change how the lamps
        // glow.
        for (Node* node : {bodyNode.Get(), static_cast<Node*>(headLight.Get()), static_cast<Node*>(tailLight.Get()),
                           bonnetNode.Get(), wingNode.Get(), apronFrontNode.Get(), apronBackNode.Get(), mirrorNode.Get(),
                           skirtNode.Get(), mufflerNode.Get(), meshPart32Node.Get()})
            ApplyPaint(node, diffuse, specular, data.paint.reflect, data.paint.shininess);
    }
}

// Particles, skid marks, the surface and engine sounds.
void Car::LoadEffects(const CarDataSet& data)
{
    particles = std::make_unique<CarParticles>();
    RefPtr<CarParticleElem> elem = RefPtr<CarParticleElem>::Adopt(new CarParticleElem);
    // The element is handed a plain pointer while the car owns the particles, so replacing them
    // means telling the element as well.
    elem->SetParticles(particles.get());
    rootNode->AddChild(elem.Get());

    for (int i = 0; i < 4; ++i) {
        // Skid marks are as wide as the axle's left tyre, wheel 0 or 2, since both tyres of an
        // axle are the same. Without a tyre box the width is 0.
        const Node* tyre = wheels[i < 2 ? 0 : 2]->GetNode();
        const BoundingBox box = tyre ? const_cast<Node*>(tyre)->GetMeshBounds() : BoundingBox::Empty();
        skidMarks[i] = RefPtr<SkidMarks>::Adopt(new SkidMarks(IsEmptyBox(box) ? 0.0f : box.SizeX()));
    }

    skidSounds = std::make_unique<SurfaceSoundSet>();
    skidSounds->Load("skid", kSkidFullLevel);
    slipSounds = std::make_unique<SurfaceSoundSet>();
    slipSounds->Load("slip", kSlipFullLevel);
    spinSounds = std::make_unique<SurfaceSoundSet>();
    spinSounds->Load("spin", kSpinFullLevel);
    windSound = Sound::CreateFromSpec("sound.ambientWind");
    gearShiftSound = Sound::CreateFromSpec("sound.gearShift");
    backfireSounds[0] = Sound::CreateFromSpec("sound.backfire1");
    backfireSounds[1] = Sound::CreateFromSpec("sound.backfire2");
    backfireSounds[2] = Sound::CreateFromSpec("sound.backfire3");
    // The engine block is valid here, as Load turns back before this stage when the engine is
    // missing.
    blowOffSound = SoundOf(data.engine.blowOffValveSound.Get());
}

// Builds what driving needs: parameters, body, wheels with tyres, collision shape and booster
// numbers, without picture, lights or sounds. It measures the car through the same MeasureCar as
// Load. On false the tyres were invalid, and the partly built car stays until the next Unload.
bool Car::CreateForSimulation(const CarDataSet& data)
{
    Unload();
    params = std::make_unique<CarPhysicsParams>();
    rootNode = RefPtr<Node>::Adopt(new Node);
    carId = data.carId;
    name = data.name;
    BuildSimulationParams(*params, data);
    const BoundingBox bodyBox = LoadBodyNode(data.bodyMesh, false);
    // With the drawn parts switched off BuildWheels can report a single name, so four places are
    // plenty.
    const char* missing[4] = {};
    int missingCount = 0;
    BuildWheels(data, false, missing, missingCount);
    if (missingCount > 0)
        return false;  // "no valid tire" logged by the parameter build
    for (int i = 0; i < 4; ++i) {
        wheels[i]->AttachToBody(bodyNode.Get());
        wheels[i]->SetBaseAngles(0.0f, (i < 2 ? params->camberFront : params->camberBack) * kDegreesToRadians);
    }
    MeasureCar(bodyBox);
    // The entity takes the body's collision shape from a node of its own, as a drawn car's does;
    // nothing is drawn from it.
    entityNode = RefPtr<Node>::Adopt(new Node);
    // Needs both the entity node made just above and the shape LoadBodyNode left on the root. The
    // root is not hung under the entity node here, unlike in a drawn car.
    MoveBodyShapeToEntityNode();
    ResetDrawnCompression(false);
    ComputeGrade();
    // The booster's numbers are the simulation's too.
    if (data.rocket.valid)
        rocket = data.rocket;
    return true;
}

// Gives back what a load built and returns the pointers to null. Load and CreateForSimulation both
// start with it, so a car object can be loaded again with other parts.
void Car::Unload()
{
    skidSounds.reset();
    slipSounds.reset();
    spinSounds.reset();
    driftPoints.reset();
    for (Sound*& sound : engineSounds)
        DestroySound(sound);
    DestroySound(hornSound);
    DestroySound(boostSound);
    DestroySound(boostBeginSound);
    DestroySound(boostEndSound);
    DestroySound(windSound);
    DestroySound(gearShiftSound);
    for (Sound*& sound : backfireSounds)
        DestroySound(sound);
    DestroySound(blowOffSound);
    particles.reset();
    underShadow = nullptr;
    bodyNode = nullptr;
    for (int i = 0; i < 4; ++i) {
        wheels[i] = nullptr;
        skidMarks[i] = nullptr;
    }
    meshPart32Node = nullptr;
    mufflerNode = apronFrontNode = apronBackNode = bonnetNode = nullptr;
    headLight = nullptr;
    tailLight = nullptr;
    mirrorNode = driverNode = skirtNode = wingNode = meshPart20Node = nullptr;
    toy.reset();
    params.reset();
    simulator.reset();
    texture = nullptr;
    image = nullptr;
    // The entity lets go of the node only if it still shows this car's. This has to happen while
    // entityNode is set, as the comparison could not match afterwards.
    if (entity && entityNode && entity->GetSceneNode() == entityNode.Get())
        entity->SetNode(nullptr);
    rootNode = nullptr;
    entityNode = nullptr;
    tintCopy = ghostDepthCopy = ghostCopy = nullptr;
    ghostHeadLight = nullptr;
    ghostTailLight = nullptr;
    shadowCamera = nullptr;
    for (int i = 0; i < 4; ++i)
        ghostDepthWheels[i] = ghostWheels[i] = tintWheels[i] = nullptr;
    // -1 stands for no driver under the root; LoadRearParts sets a real index when there is one.
    driverChildIndex = -1;
    boostSlotCount = 0;
    collisionEmitter = nullptr;
    effects = nullptr;
    entity = nullptr;
}

// The entity builds its collision shapes from the node it is given (Car::PlaceAt).
void Car::MoveBodyShapeToEntityNode()
{
    // The shape is handed over before it is deleted, as physics points into the root's own data.
    // Without a shape neither node changes.
    if (const NodePhysicsData* physics = rootNode->GetPhysicsData()) {
        entityNode->ReplacePhysics(*physics);
        rootNode->DeletePhysics();
    }
}

// Hangs the drawn car under a new entity node and adds two hidden ghost copies, one for depth and
// one see-through, noting which of their children are the wheels and lights.
void Car::BuildLookCopies()
{
    entityNode = RefPtr<Node>::Adopt(new Node);
    // Done before the root is cloned, so the copies do not carry a collision shape of their own.
    MoveBodyShapeToEntityNode();
    rootNode->SetVisible(true);
    entityNode->AddChild(rootNode.Get());
    ghostDepthCopy = RefPtr<Node>::Adopt(CloneNode(*rootNode));
    ghostDepthCopy->SetVisible(false);
    // Opacity 1 here, against the half-transparent second copy.
    SetRenderLayerRecursive(ghostDepthCopy.Get(), kGhostDepthLayer, 1.0f);
    entityNode->AddChild(ghostDepthCopy.Get());
    ghostCopy = RefPtr<Node>::Adopt(CloneNode(*rootNode));
    ghostCopy->SetVisible(false);
    SetRenderLayerRecursive(ghostCopy.Get(), kGhostAlphaLayer, kGhostStartOpacity);
    ghostOpacity = kGhostStartOpacity;
    entityNode->AddChild(ghostCopy.Get());
    // A child is matched by position: a wheel that is child 12 of the root is child 12 of both
    // copies. The children must therefore keep their order until this is done.
    for (int u = 0; u < rootNode->GetChildCount(); ++u) {
        const Node* child = rootNode->GetChild(u);
        if (child == tailLight.Get())
            ghostTailLight = dynamic_cast<TailLightNode*>(ghostCopy->GetChild(u));
        else if (child == headLight.Get())
            ghostHeadLight = dynamic_cast<HeadLightNode*>(ghostCopy->GetChild(u));
        for (int w = 0; w < 4; ++w) {
            if (child == wheels[w].Get()) {
                ghostDepthWheels[w] = dynamic_cast<Wheel*>(ghostDepthCopy->GetChild(u));
                ghostWheels[w] = dynamic_cast<Wheel*>(ghostCopy->GetChild(u));
            }
        }
    }
    // What is left are the meshes whose material was in layer 0 on the car; those in other layers
    // stay out of the depth copy.
    StripMeshesByRenderLayer(ghostDepthCopy.Get(), kGhostDepthLayer);
}

void Car::BuildTintCopy()
{
    // Cloned from the drawn root and not from a ghost, so it keeps the car's own layers and
    // opacity.
    tintCopy = RefPtr<Node>::Adopt(CloneNode(*rootNode));
    tintCopy->SetVisible(false);
    entityNode->AddChild(tintCopy.Get());
    tintCopy->SetMarkedRecursive(true);
    for (int u = 0; u < rootNode->GetChildCount(); ++u) {
        for (int w = 0; w < 4; ++w) {
            // The tint copy's wheels are found by child position, as in BuildLookCopies.
            if (rootNode->GetChild(u) == wheels[w].Get())
                tintWheels[w] = dynamic_cast<Wheel*>(tintCopy->GetChild(u));
        }
    }
    // Starts the override from zero colours and, in passing, gives the copy materials of its own,
    // so that a later tint stays off the drawn car.
    SetColorOverrideRecursive(tintCopy.Get(), Vector4{}, Vector4{});
}
