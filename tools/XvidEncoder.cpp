#include "tools/XvidEncoder.h"

#include "core/Log.h"

#include <xvid.h>

#include <algorithm>

XvidEncoder::~XvidEncoder()
{
    if (handle)
        xvid_encore(handle, XVID_ENC_DESTROY, nullptr, nullptr);
}

int XvidEncoder::Plugin(void* handle, int operation, void* param1, void* param2)
{
    switch (operation) {
    case XVID_PLG_INFO:
        static_cast<xvid_plg_info_t*>(param1)->flags = 0;
        return 0;
    case XVID_PLG_CREATE:
        *static_cast<void**>(param2) = static_cast<xvid_plg_create_t*>(param1)->param;
        return 0;
    case XVID_PLG_AFTER: {
        // After encoding, "current" is the reconstructed picture (planar 4:2:0).
        auto* self = static_cast<XvidEncoder*>(handle);
        auto* data = static_cast<xvid_plg_data_t*>(param1);
        if (!self->reconstruction)
            return 0;
        self->reconstruction->assign(static_cast<std::size_t>(self->width) * self->height * 3, 0);
        // BT.601 studio range, as the decoder's BGR output converts.
        const auto* yPlane = static_cast<const unsigned char*>(data->current.plane[0]);
        const auto* uPlane = static_cast<const unsigned char*>(data->current.plane[1]);
        const auto* vPlane = static_cast<const unsigned char*>(data->current.plane[2]);
        for (int y = 0; y < self->height; ++y) {
            for (int x = 0; x < self->width; ++x) {
                const double luma = 1.164 * (yPlane[y * data->current.stride[0] + x] - 16);
                const double u = uPlane[(y / 2) * data->current.stride[1] + x / 2] - 128;
                const double v = vPlane[(y / 2) * data->current.stride[2] + x / 2] - 128;
                unsigned char* out = self->reconstruction->data() + (static_cast<std::size_t>(y) * self->width + x) * 3;
                out[0] = static_cast<unsigned char>(std::clamp(luma + 2.018 * u + 0.5, 0.0, 255.0));
                out[1] = static_cast<unsigned char>(std::clamp(luma - 0.391 * u - 0.813 * v + 0.5, 0.0, 255.0));
                out[2] = static_cast<unsigned char>(std::clamp(luma + 1.596 * v + 0.5, 0.0, 255.0));
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

bool XvidEncoder::Create(int frameWidth, int frameHeight, int framesPerSecond, int frameQuantiser, int keyInterval)
{
    xvid_gbl_init_t global{};
    global.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &global, nullptr);

    width = frameWidth;
    height = frameHeight;
    quantiser = frameQuantiser;
    xvid_enc_plugin_t plugin{Plugin, this};
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.width = frameWidth;
    create.height = frameHeight;
    create.num_plugins = 1;
    create.plugins = &plugin;
    create.max_bframes = 0;
    create.fincr = 1;
    create.fbase = framesPerSecond;
    create.max_key_interval = keyInterval;
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0 || !create.handle) {
        LogError("XvidEncoder: cannot create an encoder; %dx%d", frameWidth, frameHeight);
        return false;
    }
    handle = create.handle;
    bitstream.resize(static_cast<std::size_t>(frameWidth) * frameHeight * 6 + 4096);
    return true;
}

bool XvidEncoder::Encode(const unsigned char* bgr, std::vector<unsigned char>& frame,
                         std::vector<unsigned char>* decoded)
{
    if (!handle)
        return false;
    reconstruction = decoded;
    xvid_enc_frame_t in{};
    in.version = XVID_VERSION;
    in.vol_flags = 0;
    in.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_HQACPRED;
    in.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_EXTSEARCH16 |
                XVID_ME_ADVANCEDDIAMOND8 | XVID_ME_HALFPELREFINE8;
    in.input.csp = XVID_CSP_BGR;
    in.input.plane[0] = const_cast<unsigned char*>(bgr);
    in.input.stride[0] = width * 3;
    in.type = XVID_TYPE_AUTO;
    in.quant = quantiser;
    in.bitstream = bitstream.data();
    in.length = static_cast<int>(bitstream.size());
    xvid_enc_stats_t stats{};
    stats.version = XVID_VERSION;
    const int bytes = xvid_encore(handle, XVID_ENC_ENCODE, &in, &stats);
    reconstruction = nullptr;
    if (bytes <= 0) {
        LogError("XvidEncoder: encoding failed; result=%d", bytes);
        return false;
    }
    frame.assign(bitstream.begin(), bitstream.begin() + bytes);
    return true;
}
