// Reads an arbitrary "clientconfig.g" text into the configuration variables and reads every
// value back as each kind, as the option code does with a file the player may have edited; then
// every setting of the catalogue through its typed handle (declared, converted and clamped).

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/OptionCatalogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DataNode root;
    if (root.ParseBuffer(reinterpret_cast<const char*>(data), size))
        LoadConfigFromNode(&root);
    int step = 0;
    for (const DataNode* child = root.FirstChild(); child; child = child->Next(), ++step) {
        ConfigValue* value = GetConfigValue(child->Name());
        switch (step % 4) {
        case 0: value->GetInt(); value->GetString(); break;
        case 1: value->GetFloat(); value->GetInt(); break;
        case 2: value->GetBool(); value->GetFloat(); break;
        default: value->GetString(); value->GetBool(); break;
        }
    }
    const std::span<const OptionInfo> table = OptionTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int index = static_cast<int>(i);
        switch (table[i].type) {
        case OptionType::kBool: GetOption(BoolOption{index}); break;
        case OptionType::kInt: GetOption(IntOption{index}); break;
        case OptionType::kFloat: GetOption(FloatOption{index}); break;
        case OptionType::kText: GetOption(TextOption{index}); break;
        }
    }
    ClearConfigValues();
    return 0;
}
