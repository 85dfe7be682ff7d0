// The race's border tags (name-tag mode 1): every other racer within 60 m marked by a tag with
// his name at the edge of the screen in the direction of his car, seen from the viewed car.

#include "scenes/race/RacingScene.h"

#include "game/NameTag.h"
#include "game/RaceCarViews.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "render/RenderDevice.h"

namespace {

// The tags' face: one text renderer for every tag of the race.
constexpr const char* kBorderTagFont = "Font/NanumGothicBold.ttf";
constexpr int kBorderTagFontSize = 18;

}  // namespace

const NameTag* RacingScene::GetBorderTag(int slot) const
{
    if (slot < 0 || slot >= int(borderTags.size()))
        return nullptr;
    return borderTags[std::size_t(slot)].get();
}

void RacingScene::DrawBorderTags()
{
    borderTagsDrawn = 0;
    RoomModel* room = GetRoomModel();
    if (!room || !gRenderDevice || !race)
        return;
    Vector3 viewedPosition, velocity;
    Quaternion viewedOrientation;
    if (!GetCarFrame(race->GetCar(viewSlot), viewedPosition, viewedOrientation, velocity))
        return;
    const std::int32_t* viewport = gRenderDevice->GetViewport();
    const float width = float(viewport[2] - viewport[0]);
    const float height = float(viewport[1] - viewport[3]);
    if (width <= 0.0f || height <= 0.0f)
        return;
    const RoomSlot* slots = room->GetRoomSlots();
    const int teams = room->GetTeamCount();
    const Quaternion toViewed = viewedOrientation.Conjugate();
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const int slot = race->GetSlot(i);
        Vector3 position;
        Quaternion orientation;
        if (slot == viewSlot || slot < 0 || slot >= kDriverSlotCount ||
            !GetCarFrame(race->GetCar(slot), position, orientation, velocity))
            continue;
        std::unique_ptr<NameTag>& tag = borderTags[std::size_t(slot)];
        if (!tag) {
            if (!borderTagText)
                borderTagText = std::make_unique<TextRasterizer>(kBorderTagFont, kBorderTagFontSize, 1);
            tag = std::make_unique<NameTag>();
            tag->Create(*borderTagText, slots[slot].Name(),
                        NameTagPlateColour(slot, teams, kDriverSlotCount), gRenderDevice->GetUiScaleY());
        }
        if (tag->Draw(toViewed.RotateVector(position - viewedPosition), width, height))
            ++borderTagsDrawn;
    }
}
