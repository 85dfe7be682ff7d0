#include "render/VertexFormat.h"

#include "core/Log.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"

#include <cstdint>

namespace {

struct KindInfo {
    std::uint32_t components;
    GLenum type;
    bool normalized;
    std::uint32_t size;  // bytes
};

constexpr KindInfo kKinds[] = {
    {0, 0, false, 0},
    {2, GL_FLOAT, false, 8},
    {3, GL_FLOAT, false, 12},
    {4, GL_FLOAT, false, 16},
    {4, GL_UNSIGNED_BYTE, true, 4},
};
constexpr std::uint32_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// What the current context has enabled: the arrays of slots 0 to 7 and the texture-coordinate
// array of each texture unit.
struct ArrayTable {
    bool slots[kVertexSlotCount] = {};
    bool texCoords[RenderDevice::kMaxTextureUnits] = {};
};
ArrayTable gArrays;

const void* BufferOffset(std::uint32_t offset)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
}

bool HasVertexPrograms()
{
    return gRenderDevice && gRenderDevice->UseShaders() && gl.EnableVertexAttribArrayARB;
}

int TextureUnitCount()
{
    return gRenderDevice ? gRenderDevice->GetTextureUnitCount() : 0;
}

// Switches the array of a slot on or off in GL (the table has been updated by the caller).
void SetSlotArray(int slot, bool on)
{
    switch (slot) {
    case kSlotPosition:
        on ? gl.EnableClientState(GL_VERTEX_ARRAY) : gl.DisableClientState(GL_VERTEX_ARRAY);
        break;
    case kSlotNormal:
        on ? gl.EnableClientState(GL_NORMAL_ARRAY) : gl.DisableClientState(GL_NORMAL_ARRAY);
        break;
    case kSlotColor:
        on ? gl.EnableClientState(GL_COLOR_ARRAY) : gl.DisableClientState(GL_COLOR_ARRAY);
        break;
    case kSlotSecondaryColor:
        break;  // no secondary-colour array is fed; the slot's state is only tracked
    default:
        if (HasVertexPrograms()) {
            const GLuint index = static_cast<GLuint>(slot);
            on ? gl.EnableVertexAttribArrayARB(index) : gl.DisableVertexAttribArrayARB(index);
        }
        break;
    }
}

}  // namespace

std::uint32_t VertexFormat::KindSize(std::uint32_t kind)
{
    return kind < kKindCount ? kKinds[kind].size : 0;
}

VertexFormatDesc VertexFormat::Describe() const
{
    VertexFormatDesc desc;
    desc.stride = stride;
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const Attribute& a = attributes[slot];
        if (!a.enabled)
            continue;
        // Two, three and four floats are kinds 1, 2 and 3.
        desc.slots[slot].kind = a.normalized ? kComponentUByte4 : a.components - 1;
        desc.slots[slot].offset = a.offset;
    }
    return desc;
}

bool VertexFormat::Init(const VertexFormatDesc& desc)
{
    stride = 0;
    for (Attribute& attribute : attributes)
        attribute = Attribute{};

    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const VertexFormatDesc::Slot& source = desc.slots[slot];
        if (source.kind >= kKindCount) {
            LogError("VertexFormat: unknown component kind; slot=%d kind=%u", slot, source.kind);
            *this = VertexFormat{};
            return false;
        }
        if (source.kind == kComponentNone)
            continue;
        const KindInfo& kind = kKinds[source.kind];
        if (static_cast<std::uint64_t>(source.offset) + kind.size > desc.stride) {
            LogError("VertexFormat: attribute beyond the stride; slot=%d offset=%u size=%u stride=%u", slot,
                     source.offset, kind.size, desc.stride);
            *this = VertexFormat{};
            return false;
        }
        Attribute& attribute = attributes[slot];
        attribute.enabled = true;
        attribute.components = kind.components;
        attribute.type = kind.type;
        attribute.normalized = kind.normalized;
        attribute.offset = source.offset;
    }
    stride = desc.stride;
    return true;
}

std::uint32_t VertexFormat::GetAttribOffset(int slot, std::uint32_t vertexIndex) const
{
    return stride * vertexIndex + attributes[slot].offset;
}

void VertexFormat::BindArrays(const std::int32_t textureSetPerUnit[]) const
{
    const GLsizei glStride = static_cast<GLsizei>(stride);

    // Texture coordinates: each unit reads the set the caller gives it.
    const int units = TextureUnitCount();
    for (int unit = 0; unit < units && unit < RenderDevice::kMaxTextureUnits; ++unit) {
        const std::int32_t set = textureSetPerUnit[unit];
        const Attribute* coordinates = nullptr;
        if (set >= 0 && set < kTexCoordSetCount && attributes[kSlotTexCoord0 + set].enabled)
            coordinates = &attributes[kSlotTexCoord0 + set];
        const bool on = coordinates != nullptr;
        if (!on && !gArrays.texCoords[unit])
            continue;  // off and staying off: nothing to say to GL
        gl.ClientActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
        if (on != gArrays.texCoords[unit]) {
            gArrays.texCoords[unit] = on;
            on ? gl.EnableClientState(GL_TEXTURE_COORD_ARRAY) : gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        if (on)
            gl.TexCoordPointer(static_cast<GLint>(coordinates->components), coordinates->type, glStride,
                               BufferOffset(coordinates->offset));
    }
    if (units > 0)
        gl.ClientActiveTextureARB(GL_TEXTURE0);

    // Slots 0 to 7.
    const bool programs = HasVertexPrograms();
    for (int slot = 0; slot < kSlotTexCoord0; ++slot) {
        const Attribute& attribute = attributes[slot];
        if (attribute.enabled != gArrays.slots[slot]) {
            gArrays.slots[slot] = attribute.enabled;
            SetSlotArray(slot, attribute.enabled);
        }
        if (!attribute.enabled)
            continue;
        const void* pointer = BufferOffset(attribute.offset);
        switch (slot) {
        case kSlotPosition:
            gl.VertexPointer(static_cast<GLint>(attribute.components), attribute.type, glStride, pointer);
            break;
        case kSlotNormal:
            gl.NormalPointer(attribute.type, glStride, pointer);
            break;
        case kSlotColor:
            gl.ColorPointer(static_cast<GLint>(attribute.components), attribute.type, glStride, pointer);
            break;
        case kSlotSecondaryColor:
            break;
        default:
            if (programs)
                gl.VertexAttribPointerARB(static_cast<GLuint>(slot), static_cast<GLint>(attribute.components),
                                          attribute.type, attribute.normalized, glStride, pointer);
            break;
        }
    }
}

void VertexFormat::DisableArrays()
{
    for (int slot = 0; slot < kSlotTexCoord0; ++slot) {
        if (gArrays.slots[slot]) {
            gArrays.slots[slot] = false;
            SetSlotArray(slot, false);
        }
    }
    bool switched = false;
    for (int unit = 0; unit < RenderDevice::kMaxTextureUnits; ++unit) {
        if (gArrays.texCoords[unit]) {
            gArrays.texCoords[unit] = false;
            gl.ClientActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            switched = true;
        }
    }
    if (switched)
        gl.ClientActiveTextureARB(GL_TEXTURE0);
}

void VertexFormat::ResetArrays()
{
    gArrays = ArrayTable{};
    if (!gl.DisableClientState)
        return;
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    if (HasVertexPrograms()) {
        for (GLuint slot : {1u, 2u, 4u, 5u})
            gl.DisableVertexAttribArrayARB(slot);
    }
    const int units = TextureUnitCount();
    for (int unit = 0; unit < units; ++unit) {
        gl.ClientActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (units > 0)
        gl.ClientActiveTextureARB(GL_TEXTURE0);
}
