#include "app/InputConfig.h"

#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "device/KeyCombo.h"

#include <cstring>

namespace {

constexpr int kPressFlagCount = kChatActionCount + kRacingButtonCount + kUiActionCount;

DataNode* gDefaultConfig = nullptr;   // racingConfig.g
DataNode* gAppliedConfig = nullptr;   // the player's bindings, completed from the defaults
std::uint32_t gChatCombo = 0;
bool gHasChatCombo = false;
bool gPressFlags[kPressFlagCount] = {};

// Top-level entries of the configuration that are not actions.
bool IsActionNode(const DataNode* node)
{
    return std::strcmp(node->Name(), "version") != 0 && std::strcmp(node->Name(), "feedback") != 0;
}

void FindChatCombo()
{
    gHasChatCombo = false;
    DataNode* chat = gAppliedConfig->FindChild("chat");
    DataNode* binding = chat ? chat->FirstChild() : nullptr;
    if (!binding || std::strcmp(binding->Name(), "none") == 0)
        return;
    const char* button = binding->GetString("button", nullptr);
    if (!button)
        return;
    gChatCombo = KeyCombo::Parse(button).value;
    gHasChatCombo = true;
}

}  // namespace

bool LoadInputConfig()
{
    FreeInputConfig();
    auto* defaults = new DataNode("racingConfig");
    if (!defaults->LoadFile(kInputConfigFile)) {
        LogError("Can't load input configuration; file=%s", kInputConfigFile);
        delete defaults;
        return false;
    }
    gDefaultConfig = defaults;

    // The first start has no bindings of the player's; a broken file gives the defaults too.
    auto* player = new DataNode("__none__");
    if (!FileExists(kInputBindingsFile) || !player->LoadFile(kInputBindingsFile))
        player->ClearChildren();
    if (player->GetInt("version", 0) < defaults->GetInt("version", 0)) {
        player->ClearChildren();
        if (DataNode* version = defaults->FindChild("version"))
            player->AppendChild(version->Clone());
    }
    for (DataNode* action = defaults->FirstChild(); action; action = action->Next()) {
        if (IsActionNode(action) && !player->FindChild(action->Name()))
            player->AppendChild(action->Clone());
    }
    gAppliedConfig = player;
    FindChatCombo();
    ClearInputEdges();
    return true;
}

bool IsChatKeyCombo(std::uint32_t packedCombo)
{
    return gHasChatCombo && packedCombo == gChatCombo;
}

void ClearInputEdges()
{
    for (bool& flag : gPressFlags)
        flag = false;
}

bool IsActionPressFlagSet(int index)
{
    return index >= 0 && index < kPressFlagCount && gPressFlags[index];
}

void SetActionPressFlag(int index)
{
    if (index >= 0 && index < kPressFlagCount)
        gPressFlags[index] = true;
}

void SaveInputBindings()
{
    if (gAppliedConfig && !gAppliedConfig->SaveFile(kInputBindingsFile))
        LogError("Can't save input bindings; file=%s", kInputBindingsFile);
}

void FreeInputConfig()
{
    delete gAppliedConfig;
    gAppliedConfig = nullptr;
    delete gDefaultConfig;
    gDefaultConfig = nullptr;
    gHasChatCombo = false;
}

DataNode* GetInputConfig()
{
    return gAppliedConfig;
}

DataNode* GetDefaultInputConfig()
{
    return gDefaultConfig;
}
