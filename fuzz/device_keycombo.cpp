// Key combination texts from the input configuration, and device names as controllers report
// them: neither may crash, read out of bounds or give a byte that is not a key or empty.
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "device/KeyCombo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct NameProbe : Device {
    static std::u16string Widen(const std::string& text) { return WidenName(text); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const KeyCombo combo = KeyCombo::Parse(text.c_str());
    for (int b = 0; b < 4; ++b) {
        const int key = combo.GetByte(b);
        if (key != KeyCombo::kEmptyByte && (key < 0 || key >= kKeyCount))
            std::abort();
    }
    const std::u16string wide = NameProbe::Widen(text);
    if (wide.size() > text.size())
        std::abort();
    return 0;
}
