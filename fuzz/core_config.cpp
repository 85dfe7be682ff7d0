// Reads an arbitrary "clientconfig.g" text into the configuration variables and reads every
// value back as each kind, as the option code does with a file the player may have edited.

#include "core/ConfigValue.h"
#include "core/DataNode.h"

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
    ClearConfigValues();
    return 0;
}
