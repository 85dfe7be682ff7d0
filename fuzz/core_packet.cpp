// Takes a packet of arbitrary bytes apart with every PacketBuffer reader, as the codecs do, then
// compacts and refills it: no access may leave the block, whatever the lengths claim.

#include "core/PacketBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the buffer's capacity and the order of the readers.
    std::uint8_t plan = data[0];
    ++data;
    --size;
    PacketBuffer buffer(static_cast<std::uint32_t>(size + (plan & 7)));
    buffer.WriteBytes(data, static_cast<std::uint32_t>(size));

    char narrow[32];
    char16_t wide[32];
    std::string text;
    std::u16string wideText;
    for (int step = 0; step < 64 && buffer.UnreadSize() > 0; ++step) {
        switch ((plan + step * 7 + buffer.UnreadSize()) % 9) {
        case 0: buffer.ReadUint8(); break;
        case 1: buffer.ReadUint16(); break;
        case 2: buffer.ReadUint32(); break;
        case 3: buffer.ReadFloat(); break;
        case 4: buffer.ReadString(narrow, (plan >> 3) % 33); break;
        case 5: buffer.ReadWideString(wide, 32); break;
        case 6: buffer.ReadStdString(&text); break;
        case 7: buffer.ReadWideStdString(&wideText); break;
        default: buffer.Skip(plan & 15); break;
        }
        if (buffer.HasError() && (step & 1)) {
            buffer.Compact();
            buffer.ClearError();
        }
    }
    buffer.Compact();
    buffer.WriteString(text);
    buffer.WriteWideString(wideText);
    return 0;
}
