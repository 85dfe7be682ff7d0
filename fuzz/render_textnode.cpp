// Text node files from outside input: every malformed file is refused with Error, never read
// past its end or a buffer.

#include "render/TextNodeFile.h"

#include "core/Error.h"
#include "platform/Physics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Convex shapes of the physics section are cooked through the SDK.
    static PhysicsSdk* sdk = [] {
        PhysicsSdk* created = NewPhysicsSdk();
        SetPhysicsSdk(created);
        return created;
    }();
    (void)sdk;

    TextNodeRecord record;
    try {
        ParseTextNode(record, data, size);
    } catch (const Error&) {
    }
    return 0;
}
