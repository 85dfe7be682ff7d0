// The race scene's developer windows: "debugWin" (a DebugWindow with the renderer's figures),
// "debug2Win" (the clamp and collision options, the viewed car's gate, the assists' total) and
// "debug3Win" with "debugList" (the network table, refreshed once a second). They start hidden;
// F11 opens and closes them. Their contents are computed every frame whether shown or not.

#include "scenes/race/RacingScene.h"

#include "core/OptionCatalogue.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "game/RaceAssists.h"
#include "net/Network.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstdio>

namespace {

const char* const kDebugWindows[] = {"debugWin", "debug2Win", "debug3Win"};

std::u16string Ascii(const std::string& text)
{
    std::u16string out;
    for (char c : text)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf16ToAscii(const char16_t* text)
{
    std::string out;
    for (const char16_t* p = text; p && *p; ++p)
        out.push_back(*p < 0x80 ? char(*p) : '?');
    return out;
}

}  // namespace

void RacingScene::SetupDebugWindows()
{
    SetLabel(labels.clampMethod, Ascii(std::string("Clamp ") + GetOption(kOptionClampMethod)));
    SetLabel(labels.collisionShape, Ascii(std::string("Shape ") + GetOption(kOptionCollisionShape)));
    // Built and hidden until the developer asks for them.
    for (const char* name : kDebugWindows) {
        OpenWindow(name);
        CloseWindow(name);
    }
    debugShown = false;
}

void RacingScene::ToggleDebugWindows()
{
    debugShown = !debugShown;
    for (const char* name : kDebugWindows) {
        if (debugShown)
            OpenWindow(name);
        else
            CloseWindow(name);
    }
}

void RacingScene::UpdateNetStats(int frameMs)
{
    if (!hasRacers)
        return;
    if (!netStats.Update(frameMs, gNetStats))
        return;
    ClearNetStats();
    std::vector<RacerNetRow> rows;
    const RoomModel* room = GetRoomModel();
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        const int slot = race->GetSlot(i);
        RacerNetRow row;
        race->GetNetRow(slot, row);
        if (room && slot >= 0 && slot < kRoomSlotCount)
            row.name = Utf16ToAscii(room->GetRoomSlots()[slot].name);
        rows.push_back(row);
    }
    const std::vector<std::string> lines = netStats.Table(rows, online ? int(GetChannelLatency()) : 0);
    ListWidget* list = netStatsList;
    if (!list)
        return;
    list->Clear();
    for (const std::string& line : lines)
        list->AddItem(Ascii(line).c_str());
}

void RacingScene::UpdateDebugWindows()
{
    const RacerProgress* viewed = race->Progress().Find(viewSlot);
    char text[64];
    std::snprintf(text, sizeof text, "track point %d", viewed ? viewed->trackpoint : -1);
    if (trackPointLabel)
        trackPointLabel->SetText(Ascii(text));
    // The assists are computed every frame; their texts go to the window only while it shows.
    if (!debugShown)
        return;
    const AssistReadout& assists = race->GetAssistReadout();
    if (assistTotalLabel)
        assistTotalLabel->SetText(Ascii(assists.total));
    ListWidget* list = assistList;
    if (!list)
        return;
    list->Clear();
    for (const char* row : assists.rows)
        list->AddItem(Ascii(row).c_str());
}
