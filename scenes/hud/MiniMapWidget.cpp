/*
 * Draws the course map with a numbered, turned circle for each used marker slot. SetCourse loads
 * the mesh into the widget's own environment, the marker setters only store state, and DrawContent
 * does the work each frame: it centres the camera on the followed marker, draws the map, projects
 * the markers through that camera, sorts them and draws them over the map. Update advances the
 * pulse that enlarges the followed marker. The zoom factor scales the camera's extents and so must
 * be applied again whenever the map or the factor changes, which UpdateZoom does.
 */
#include "scenes/hud/MiniMapWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "course/Course.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/FrameProfiler.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/UiBatch.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kClipInset = 5.0f;   // UI units kept clear on each side

WidgetDrawable* MakeDrawable(DataNode* node, const char* name)
{
    return node ? CreateDrawable(node->FindChild(name)) : nullptr;
}

// A marker's number, at most three characters.
void NumberText(int number, char16_t (&text)[4])
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    int k = 0;
    // The buffer holds three characters and the terminator, so 1234 comes out as "123".
    for (; k < 3 && digits[k]; ++k)
        text[k] = char16_t(digits[k]);
    text[k] = 0;
}

}  // namespace

MiniMapWidget::MiniMapWidget()
    : env(SceneEnv::Create(0.0f)),
      mapCamera(new Camera(Vector3(0.0f, 0.0f, kCameraHeight), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f),
                           Matrix4::Identity()))
{
    // Without an environment there is no entity either, which is why SetCourse checks the entity
    // before using it.
    mapEntity = env ? env->CreateEntity(1) : nullptr;
    SetEnvironment(env);
}

MiniMapWidget::~MiniMapWidget()
{
    // Leaves the update list first, so the list keeps no pointer to a widget that is going away.
    if (UiContext* context = GetUiContext())
        context->RemoveUpdatedWidget(this);
    // The base class lets go of the environment and the camera before they are destroyed or
    // released below. The map node is released after the environment, so the entity showing it
    // never outlives it.
    SetEnvironment(nullptr);
    SetViewCamera(nullptr);
    if (env)
        SceneEnv::Destroy(env);
    SafeRelease(mapNode);
    SafeRelease(mapCamera);
    SafeRelease(myCircle);
    SafeRelease(otherCircle);
    SafeRelease(leaderCircle);
    for (WidgetDrawable*& circle : teamCircles)
        SafeRelease(circle);
}

void MiniMapWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    // Eval may run again on the same widget, so the references from an earlier run are released
    // before new drawables are made.
    SafeRelease(myCircle);
    SafeRelease(otherCircle);
    SafeRelease(leaderCircle);
    myCircle = MakeDrawable(node, "myCircle");
    otherCircle = MakeDrawable(node, "otherCircle");
    leaderCircle = MakeDrawable(node, "leaderCircle");
    for (int t = 0; t < kTeams; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "team%dCircle", t);
        SafeRelease(teamCircles[t]);
        teamCircles[t] = MakeDrawable(node, name);
    }
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(this);
}

void MiniMapWidget::Update(std::uint32_t ms)
{
    pulseClock += ms;
    // One sine turn takes 1000 ms and swings 0.15 around 1.15: the scale is 1.3 at 250 ms and 1.0
    // at 750 ms.
    pulseScale = std::sin(float(pulseClock) / 1000.0f * 6.2831855f) * 0.15f + 1.15f;
}

void MiniMapWidget::SetCourse(const Course& course)
{
    const MiniMapInfo& info = course.GetMiniMap();
    // The old map goes before the new one is looked up, so a course without a mesh, or one that
    // fails to load, leaves an empty map and not the previous course's.
    SafeRelease(mapNode);
    if (mapEntity)
        mapEntity->SetNode(nullptr);
    if (info.mesh.empty()) {
        LogError("No minimap information for course %s.", course.GetName());
        return;
    }
    mapNode = LoadNode(info.mesh.c_str());
    if (!mapNode) {
        LogError("MiniMap: the map could not be loaded; course=%s mesh=%s", course.GetName(), info.mesh.c_str());
        return;
    }
    if (mapEntity)
        mapEntity->SetNode(mapNode);
    const Vector3 centre = mapNode->GetMeshBounds().Center();
    mapCamera->SetPosition(Vector3(centre.x, centre.y, kCameraHeight));
    mapCamera->SetDirection(Vector3(0.0f, 0.0f, -1.0f));
    // The course decides which of its directions points up on the map.
    mapCamera->SetUp(info.up);
    // The extents come from the new mesh's box, so this has to follow the loading.
    UpdateZoom();
}

BoundingBox MiniMapWidget::GetMapBounds() const
{
    if (!mapNode)
        return BoundingBox::Empty();
    return mapNode->GetWorldBounds(Matrix4::Identity());
}

// Shows the map's half size times the zoom on each side of the camera: a map of half size 500 by
// 300 at zoom 0.4 shows 200 by 120 units each way. Without a map, 100 units take the place of the
// half size.
void MiniMapWidget::UpdateZoom()
{
    const BoundingBox box = GetMapBounds();
    const Vector3 half = mapNode ? box.HalfSize() * zoom : Vector3(100.0f, 100.0f, 0.0f) * zoom;
    SetOrthoCamera(mapCamera, -half.x, half.x, -half.y, half.y, false);
}

// Frames the whole map whatever the widget's zoom is. Only position and projection are set;
// direction and up vector stay as the caller left them.
void MiniMapWidget::SetupView(Camera& camera) const
{
    const BoundingBox box = GetMapBounds();
    const Vector3 centre = box.Center();
    const Vector3 half = box.HalfSize();
    camera.SetPosition(Vector3(centre.x, centre.y, kCameraHeight));
    camera.SetProjection(Matrix4::Ortho(-half.x, half.x, -half.y, half.y, -2000.0f, 2000.0f));
}

void MiniMapWidget::ZoomIn()
{
    // A smaller factor frames less of the course, so zooming in subtracts.
    zoom = std::max(kMinZoom, zoom - kZoomStep);
    UpdateZoom();
}

void MiniMapWidget::ZoomOut()
{
    zoom = std::min(kMaxZoom, zoom + kZoomStep);
    UpdateZoom();
}

// Touches only the flag and the number, so the pose may be given before or after; a value of 0
// shows as 1. Slots out of range are ignored.
void MiniMapWidget::SetMarker(int slot, int value)
{
    if (slot < 0 || slot >= kMarkers)
        return;
    markers[slot].used = true;
    markers[slot].number = value + 1;
}

void MiniMapWidget::SetMarkerPose(int slot, const Vector3& position, const Vector3& forward)
{
    if (slot < 0 || slot >= kMarkers)
        return;
    markers[slot].position = position;
    markers[slot].forward = forward;
}

void MiniMapWidget::ClearMarker(int slot)
{
    if (!HasMarker(slot))
        return;
    markers[slot].used = false;
    markers[slot].number = 0;
}

// slotTeams must hold an entry for each of the kMarkers slots; null puts every slot in team 0.
void MiniMapWidget::SetTeams(int count, const int* slotTeams)
{
    teamCount = count;
    for (int s = 0; s < kMarkers; ++s)
        teams[s] = slotTeams ? slotTeams[s] : 0;
}

WidgetDrawable* MiniMapWidget::GetMarkerDrawable(int slot) const
{
    if (slot < 0 || slot >= kMarkers)
        return nullptr;
    // In a team race the followed car takes its team's circle too. A team outside 0 to 3 has no
    // circle, and DrawContent then draws just the number.
    if (teamCount > 1)
        return teams[slot] >= 0 && teams[slot] < kTeams ? teamCircles[teams[slot]] : nullptr;
    return slot == selectedSlot ? myCircle : otherCircle;
}

void MiniMapWidget::DrawContent()
{
    if (!HasMarker(selectedSlot))
        return;
    // Quads batched so far belong under the map, so they are drawn before it.
    FlushUiBatch();
    // While profiling, waiting here keeps earlier GL work out of the section's time; the wait at
    // the end charges the map's own work to it.
    if (gFrameProfiler)
        gFrameProfiler->WaitForGl();
    ProfileScope section("MiniMapWidget::DrawContent");
    // Past this point the clip is pushed, so every way out has to go through PopClip.
    if (!PushClip(kClipInset, kClipInset, kClipInset, kClipInset))
        return;
    // The camera moves before the map is drawn and before the matrices are read below, so that the
    // markers are projected from the same view.
    const Vector3 followed = markers[selectedSlot].position;
    mapCamera->SetPosition(Vector3(followed.x, followed.y, kCameraHeight));
    if (mapNode)
        EnvironmentWidget::DrawContent();

    struct Record {
        int slot;
        int number;
        float x, y;
        float w, h;
        float angle;   // degrees, counter-clockwise on screen
    };
    Record records[kMarkers];
    int count = 0;
    Font* markerFont = GetFont();
    const Matrix4 viewProjection = mapCamera->GetProjection() * mapCamera->GetViewMatrix();
    const Matrix4& view = mapCamera->GetViewMatrix();
    for (int s = 0; s < kMarkers; ++s) {
        if (!markers[s].used)
            continue;
        Record& r = records[count++];
        r.slot = s;
        r.number = markers[s].number;
        char16_t text[4];
        NumberText(r.number, text);
        // Stands in for the text's size when there is no font. The circle is scaled from the
        // height alone, so one-digit and two-digit markers are equally large.
        float size[2] = {8.0f, 12.0f};
        if (markerFont)
            markerFont->MeasureText(size, text);
        r.w = size[0];
        r.h = size[1];
        const Vector3 clip = viewProjection.TransformPointProjective(markers[s].position);
        // Clip coordinates run from -1 to 1 and become widget units: in a widget 200 wide, 0 lands
        // at 100 and 0.5 at 150.
        r.x = (clip.x + 1.0f) * GetWidth() * 0.5f;
        r.y = (clip.y + 1.0f) * GetHeight() * 0.5f;
        Vector3 heading = view.TransformVector(markers[s].forward);
        heading.z = 0.0f;
        const float length = std::sqrt(heading.x * heading.x + heading.y * heading.y);
        // The angle is 0 for a car heading up the screen and -90 for one heading right. A car
        // pointing straight along the view has no heading on screen and gets 0 as well.
        r.angle = length > 1e-6f ? std::atan2(-heading.x, heading.y) * 180.0f / kPi : 0.0f;
    }
    // The followed marker first, the others by number; drawn from the last, so it lands on top.
    // An insertion sort of the dozen records: std::sort's last pass treats its first sixteen
    // apart, which GCC 12 takes for a read past an array of twelve.
    const auto before = [this](const Record& a, const Record& b) {
        if ((a.slot == selectedSlot) != (b.slot == selectedSlot))
            return a.slot == selectedSlot;
        return a.number < b.number;
    };
    // Equal numbers keep their slot order, as a record moves only past those it must strictly
    // precede.
    for (int i = 1; i < count; ++i) {
        const Record record = records[i];
        int j = i;
        for (; j > 0 && before(record, records[j - 1]); --j)
            records[j] = records[j - 1];
        records[j] = record;
    }
    for (int i = count - 1; i >= 0; --i) {
        const Record& r = records[i];
        WidgetDrawable* drawable = GetMarkerDrawable(r.slot);
        // The circle sits three units above the projected point, and this is also the centre it
        // turns about.
        const float cy = r.y + 3.0f;
        // The batch takes each quad through the modelview of its moment: the turned marker
        // joins the others' draw.
        gl.PushMatrix();
        // Moving to the centre, turning and moving back turns the circle in place; the rotation
        // alone would swing it about the widget's origin.
        gl.Translatef(r.x, cy, 0.0f);
        gl.Rotatef(r.angle, 0.0f, 0.0f, 1.0f);
        gl.Translatef(-r.x, -cy, 0.0f);
        if (drawable) {
            // The followed marker pulses: its rectangle grows about its centre.
            const float scale = r.slot == selectedSlot ? pulseScale : 1.0f;
            // A text height of 12 gives a circle 18 wide and 21.6 high before the pulse.
            const float halfWidth = 0.75f * r.h * scale;
            const float halfHeight = 0.9f * r.h * scale;
            drawable->Draw(Rect(r.x - halfWidth, cy - halfHeight, r.x + halfWidth, cy + halfHeight));
        }
        // The turn is undone before the number is drawn, which keeps the number upright.
        gl.PopMatrix();
        if (markerFont) {
            char16_t text[4];
            NumberText(r.number, text);
            const int length = int(std::char_traits<char16_t>::length(text));
            const float x0 = r.x - r.w * 0.5f;
            const float y0 = r.y - markerFont->GetAscender() * 0.5f;
            markerFont->DrawOutlinedText(x0, y0, text, length, kWhite);
        }
    }
    PopClip();
    if (gFrameProfiler)
        gFrameProfiler->WaitForGl();
}
