/*
 * Puts session lines into a list widget and hands typed text to the community model. Init looks up
 * both widgets, and the methods that use one test its pointer first, so a race without chat passes
 * through them without effect. Send ends in Cancel, the one place that empties the input and
 * releases the keyboard.
 */
#include "scenes/race/RaceChat.h"

#include "core/Log.h"
#include "core/Text.h"
#include "game/session/CommunityModel.h"
#include "game/session/SessionModels.h"
#include "ui/EditWidget.h"
#include "ui/ListWidget.h"
#include "ui/WindowManager.h"

#include <string>

bool RaceChat::Init(WindowManager& manager)
{
    windows = &manager;
    list = dynamic_cast<ListWidget*>(manager.FindWidget("chatList"));
    input = dynamic_cast<EditWidget*>(manager.FindWidget("chatInput"));
    if (input)
        input->SetMaxLength(kInputLength + 1);
    // False still leaves the widget that was found in use: with a list alone, AddLine works.
    return list && input;
}

bool RaceChat::TakeMacroTurn(std::uint32_t now)
{
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00 to 0x100 is 512 ms, refused.
    // macroSent lets the first macro through even when the clock is below the quota.
    if (macroSent && now - lastMacroTime < kMacroQuotaMs)
        return false;
    macroSent = true;
    lastMacroTime = now;
    return true;
}

void RaceChat::KindColour(int kind, float rgba[4])
{
    // White first, so each early return leaves a usable colour.
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    const CommunityModel* community = GetCommunityModel();
    if (!community || kind < 0 || kind >= CommunityModel::kMessageColourCount)
        return;
    if (const MessageColour* colour = community->GetMessageColour(kind)) {
        rgba[0] = colour->r;
        rgba[1] = colour->g;
        rgba[2] = colour->b;
        rgba[3] = colour->a;
    }
}

void RaceChat::AddLine(int kind, const char16_t* /*sender*/, const char16_t* text)
{
    if (!list)
        return;
    // The session's line already names whoever wrote it ("[name]: text", the whisper formats);
    // a system line names nobody.
    float rgba[4];
    KindColour(kind, rgba);
    list->AddColoredItem(text ? text : u"", rgba);
    LogInfo("RaceChat: line shown; kind=%d text=%s", kind, Utf16ToUtf8(text ? text : u"").c_str());
}

void RaceChat::Send()
{
    if (!input)
        return;
    const std::u16string text = input->GetText();
    CommunityModel* community = GetCommunityModel();
    if (!text.empty() && community)
        community->SendChat(text.c_str());
    // Runs for empty text too, so entering nothing just closes the input.
    Cancel();
}

void RaceChat::Cancel()
{
    if (!input)
        return;
    input->SetText(u"");
    input->SetState(0);
    if (windows)
        windows->SetActiveAnchor(nullptr, nullptr);
}
