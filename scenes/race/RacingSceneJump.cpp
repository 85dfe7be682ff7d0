// The race scene's jump contest (game/JumpContest.h through RaceSim): the local player's jumps
// go to the session, the session's results fill the jump windows and the standings, and the turn
// passes from jumper to jumper.
//
// Windows (from the UI data, each optional): "jumpResultWin" with "jumpNameLabel" and
// "jumpDistanceLabel"; "jumpTimeWin" with "jumpTime"; "bestDistanceWin" with "bestDistanceName1"..
// "bestDistanceName3", "bestDistance1".."bestDistance3" and the viewed racer's own
// "bestPlayerDistance"; "jumpWaitWin", shown while another racer jumps.

#include "scenes/race/RacingScene.h"

#include "core/Log.h"
#include "core/StringTable.h"
#include "game/session/GameSession.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstdio>

namespace {

std::u16string JumpAscii(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

std::u16string JumpText(const char* key)
{
    const char16_t* text = LookupString(key);
    return text ? text : u"";
}

}  // namespace

std::u16string RacingScene::RacerName(int slot) const
{
    const GameSession* session = GetGameSession();
    if (!session || slot < 0 || slot >= kRoomSlotCount)
        return u"";
    return session->GetRoomSlots()[slot].name;
}

void RacingScene::UpdateJumps(int frameMs)
{
    if (!race->IsJumpMode())
        return;
    // The local player's jump goes to the session (offline it answers at once).
    JumpOutcome jump;
    while (race->TakeLocalJump(jump)) {
        LogInfo("RacingScene: jump measured; slot=%d expired=%d collision=%d distance=%.3f", jump.slot,
                int(jump.expired), int(jump.collision), double(jump.distance));
        JumpResult result;
        result.seat = std::uint32_t(jump.slot);
        result.expired = jump.expired ? 1 : 0;
        result.collision = jump.collision ? 1 : 0;
        result.distance = jump.distance;
        if (GameSession* session = GetGameSession())
            session->ReportJump(result);
    }
    const RaceState state = flow.GetState();
    if (state == kRaceRacing) {
        const std::int32_t left = race->GetJumpTimeLeft();
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d", left / 1000, (left % 1000) / 100);
        SetLabel(labels.jumpTime, JumpAscii(text));
        // The turn passes on the first 100 ms boundary after the result.
        if (race->Jumps().IsResultReceived() && race->GetSimulatedTime() % 100 < frameMs + 1)
            flow.BeginJumpTurnOver();
        return;
    }
    if (state != kRaceJumpTurnOver)
        return;
    switch (race->NextJumper(frameMs)) {
    case JumpTurn::Stay:
        break;
    case JumpTurn::Next:
        OnNextJumper();
        break;
    case JumpTurn::Finished:
        CloseWindow("jumpTimeWin");
        flow.OnJumpsOver();
        break;
    }
}

void RacingScene::OnNextJumper()
{
    const int slot = race->Jumps().CurrentSlot();
    SetViewSlot(slot);
    if (slot == mySlot && !observer)
        CloseWindow("jumpWaitWin");
    else
        OpenWindow("jumpWaitWin");
    CloseWindow("jumpResultWin");
    flow.StartCountdown(kJumpCountdownMs);
}

void RacingScene::OnJumpResult(const JumpResult& result)
{
    if (!race->IsJumpMode())
        return;
    JumpOutcome outcome;
    outcome.slot = std::int32_t(result.seat);
    outcome.expired = result.expired != 0;
    outcome.collision = result.collision != 0;
    outcome.distance = result.distance;
    if (!race->ApplyJumpResult(outcome))
        return;
    SetLabel(labels.jumpName, RacerName(outcome.slot));
    std::u16string distance;
    if (outcome.expired) {
        distance = JumpText("str_jump_expired");
    } else if (outcome.collision) {
        distance = JumpText("str_jump_collision");
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f meters", double(outcome.distance));
        distance = JumpAscii(text);
    }
    SetLabel(labels.jumpDistance, distance);
    OpenWindow("jumpResultWin");
    UpdateJumpRanking();
}

void RacingScene::UpdateJumpRanking()
{
    const JumpContest& jumps = race->Jumps();
    // The three best jumps.
    int shown = 0;
    for (int index : jumps.Order()) {
        if (shown >= 3)
            break;
        const Jumper& jumper = jumps.Jumpers()[std::size_t(index)];
        if (jumper.distance <= 0.0f)
            break;
        char text[32];
        std::snprintf(text, sizeof text, "%7.3f", double(jumper.distance));
        SetLabel(labels.bestJumpName[shown], RacerName(jumper.slot));
        SetLabel(labels.bestJump[shown], JumpAscii(text));
        ++shown;
    }
    // The viewed racer's own result.
    if (const Jumper* own = jumps.Find(viewSlot)) {
        if (own->expired) {
            SetLabel(labels.ownJump, JumpText("str_jump_expired"));
        } else if (own->collision) {
            SetLabel(labels.ownJump, JumpText("str_jump_collision"));
        } else if (own->distance != 0.0f && own->hasResult) {
            char text[32];
            std::snprintf(text, sizeof text, "%7.3f", double(own->distance));
            SetLabel(labels.ownJump, JumpAscii(text));
        }
    }
}

void RacingScene::OnJumperLeft(int seat)
{
    switch (race->OnJumperLeft(seat)) {
    case JumpTurn::Stay:
        break;
    case JumpTurn::Next:
        OnNextJumper();
        break;
    case JumpTurn::Finished:
        flow.OnJumpsOver();
        break;
    }
    UpdateJumpRanking();
}

void RacingScene::SetupJumpWindows()
{
    if (!race->IsJumpMode())
        return;
    OpenWindow("bestDistanceWin");
    OpenWindow("jumpTimeWin");
    CloseWindow("lapWin");
    // The first jumper is on the course; the others wait.
    const int first = race->Jumps().CurrentSlot();
    if (first != mySlot || observer)
        OpenWindow("jumpWaitWin");
    if (first >= 0)
        SetViewSlot(first);
    UpdateJumpRanking();
}
