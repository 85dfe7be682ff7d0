/*
 * Draws two interior parts flat inside a widget's rectangle from what the data root holds for an
 * id. The mirror widget loads its meshes when a part is chosen and fits them once, then; the
 * dashboard widget builds its dials when chosen and fits them at each draw. Each draws nothing
 * until a choice has succeeded.
 */
#include "screens/shop/ShopPreviews.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/Matrix.h"
#include "platform/Gl.h"
#include "render/Node.h"
#include "ui/UiDrawing.h"

namespace {

// The meshes are drawn flat with the interface's drawing: the glass light, the frame dark.
constexpr float kGlassColour[4] = {0.62f, 0.7f, 0.78f, 1.0f};
// The room round the two dials of the dashboard preview, UI units.
constexpr float kPreviewMargin = 8.0f;
constexpr float kFrameColour[4] = {0.1f, 0.1f, 0.11f, 1.0f};

// The caller holds the new node's one reference and gives it back with Release.
Node* LoadPreviewNode(const char* file)
{
    auto* node = new Node();
    node->LoadFile(file);
    return node;
}

}  // namespace

RoomMirrorWidget::~RoomMirrorWidget()
{
    if (decoration)
        decoration->Release();
    if (mask)
        mask->Release();
}

void RoomMirrorWidget::ShowRoomMirror(int id)
{
    DataNode* root = GetDataRoot();
    const DataNode* node = root ? root->FindPathf("part.roomMirror.roomMirror%02d", id) : nullptr;
    if (!node) {
        LogError("RoomMirrorWidget: no room mirror %d", id);
        return;
    }
    const char* decorationFile = node->GetString("decoration", nullptr);
    if (!decorationFile) {
        LogError("RoomMirrorWidget: room mirror %d has no decoration", id);
        return;
    }
    // Loaded into a local first, so a decoration refused below leaves the shown one in place.
    Node* newDecoration = LoadPreviewNode(decorationFile);
    const BoundingBox bounds = newDecoration->GetMeshBounds();
    // Fit divides by both extents, so neither may be zero. Written as a negated comparison, the
    // test refuses NaN as well.
    if (!(bounds.max.x - bounds.min.x > 0.0f) || !(bounds.max.y - bounds.min.y > 0.0f)) {
        LogError("RoomMirrorWidget: the decoration of room mirror %d has no area", id);
        newDecoration->Release();
        return;
    }
    if (decoration)
        decoration->Release();
    decoration = newDecoration;
    const char* maskFile = node->GetString("mask", nullptr);
    if (!maskFile) {
        LogError("RoomMirrorWidget: room mirror %d has no mask", id);
        Fit();
        return;
    }
    if (mask)
        mask->Release();
    mask = LoadPreviewNode(maskFile);
    Fit();
}

// Needs a decoration with area, which ShowRoomMirror has checked. Moves the mesh centre to the
// origin, scales, then moves it to the widget's middle: a mesh from x = 1 to 5 in a widget 200
// wide has centre 3 and scale 50, so it runs from -100 to 100 and ends at 0 to 200.
void RoomMirrorWidget::Fit()
{
    const BoundingBox bounds = decoration->GetMeshBounds();
    const Vector3 centre = (bounds.min + bounds.max) * 0.5f;
    const Vector3 scale(GetWidth() / (bounds.max.x - bounds.min.x), GetHeight() / (bounds.max.y - bounds.min.y), 1.0f);
    // The mask takes the decoration's centre and scale, not its own, which keeps the glass lined
    // up with its frame.
    for (Node* node : {decoration, mask}) {
        if (!node)
            continue;
        // Starting from identity keeps a second fit from piling onto the first.
        node->SetLocalTransform(Matrix4::Identity());
        node->Translate(Vector3(-centre.x, -centre.y, -centre.z));
        node->Scale(scale);
        node->Translate(Vector3(GetWidth() * 0.5f, GetHeight() * 0.5f, 0.0f));
    }
}

void RoomMirrorWidget::DrawContent()
{
    if (!mask && !decoration)
        return;
    BeginUiDrawing(0);
    if (mask) {
        gl.Color4f(kGlassColour[0], kGlassColour[1], kGlassColour[2], kGlassColour[3]);
        mask->Draw();
    }
    if (decoration) {
        gl.Color4f(kFrameColour[0], kFrameColour[1], kFrameColour[2], kFrameColour[3]);
        decoration->Draw();
    }
    // The colour is GL state that outlasts this call; white keeps later drawing from being tinted.
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void DashboardWidget::ShowDashboard(int id)
{
    DataNode* root = GetDataRoot();
    DataNode* node = root ? root->FindPathf("dashboard.dashboard%02d", id) : nullptr;
    if (!node) {
        LogError("DashboardWidget: no dashboard %d", id);
        return;
    }
    DashboardConfig config;
    config.Load(node);
    dials.Create(config);
    dials.SetReadings(DashboardReading{});
    // Set last, since DrawContent takes a non-null pointer to mean that the dials are built. The
    // node stays the data root's and is not released here.
    dashboardData = node;
}

DashboardWidget::~DashboardWidget()
{
    dials.ReleaseTextures();
}

void DashboardWidget::DrawContent()
{
    if (!dashboardData)
        return;
    dials.FitToWidget(GetWidth(), GetHeight(), kPreviewMargin);
    dials.Draw();
}
