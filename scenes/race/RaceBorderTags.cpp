// The race's border tags (name-tag mode 1): every other racer within 60 m marked by a tag with
// his name at the edge of the screen in the direction of his car, seen from the viewed car.

#include "scenes/race/RacingScene.h"

#include "game/NameTag.h"
#include "game/RaceCarViews.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "render/RenderDevice.h"

const NameTag* RacingScene::GetBorderTag(int slot) const
{
    return nameTags.Get(slot);
}

// Makes only the tags still missing, so it can run every frame: a seat that has one is skipped,
// and a racer who joins later gets his on the next call.
void RacingScene::CreateNameTags()
{
    RoomModel* room = GetRoomModel();
    if (!room || !gRenderDevice || !race)
        return;
    const RoomSlot* slots = room->GetRoomSlots();
    const int teams = room->GetTeamCount();
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const int slot = race->GetSlot(i);
        // The range test comes before the lookup because slot also indexes the room's slot array
        // below.
        if (slot == viewSlot || slot < 0 || slot >= kDriverSlotCount || nameTags.Get(slot))
            continue;
        nameTags.Make(slot, slots[slot].Name(), NameTagPlateColour(slot, teams, kDriverSlotCount),
                      gRenderDevice->GetUiScaleY());
    }
}

void RacingScene::DrawBorderTags()
{
    // Reset ahead of the early returns, so a frame that draws nothing counts 0.
    borderTagsDrawn = 0;
    if (!GetRoomModel() || !gRenderDevice || !race)
        return;
    Vector3 viewedPosition, velocity;
    Quaternion viewedOrientation;
    if (!GetCarFrame(race->GetCar(viewSlot), viewedPosition, viewedOrientation, velocity))
        return;
    const std::int32_t* viewport = gRenderDevice->GetViewport();
    const float width = float(viewport[2] - viewport[0]);
    // The second entry is the larger one here: {0, 720, 1280, 0} gives 1280 by 720.
    const float height = float(viewport[1] - viewport[3]);
    if (width <= 0.0f || height <= 0.0f)
        return;
    CreateNameTags();
    // The conjugate of a unit quaternion is its inverse, so it turns the offset between the cars
    // from world axes into those of the viewed car.
    const Quaternion toViewed = viewedOrientation.Conjugate();
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const int slot = race->GetSlot(i);
        Vector3 position;
        Quaternion orientation;
        const NameTag* tag = slot == viewSlot ? nullptr : nameTags.Get(slot);
        if (!tag || !GetCarFrame(race->GetCar(slot), position, orientation, velocity))
            continue;
        if (tag->Draw(toViewed.RotateVector(position - viewedPosition), width, height))
            ++borderTagsDrawn;
    }
}
