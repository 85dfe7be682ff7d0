#include "tools/XvidEncoder.h"

#include "core/Log.h"

#include <xvid.h>

XvidEncoder::~XvidEncoder()
{
    if (handle_)
        xvid_encore(handle_, XVID_ENC_DESTROY, nullptr, nullptr);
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
        if (!self->reconstruction_)
            return 0;
        self->reconstruction_->assign(static_cast<std::size_t>(self->width_) * self->height_ * 3, 0);
        xvid_gbl_convert_t convert{};
        convert.version = XVID_VERSION;
        convert.input.csp = XVID_CSP_PLANAR;
        for (int i = 0; i < 3; ++i) {
            convert.input.plane[i] = data->current.plane[i];
            convert.input.stride[i] = data->current.stride[i];
        }
        convert.output.csp = XVID_CSP_BGR;
        convert.output.plane[0] = self->reconstruction_->data();
        convert.output.stride[0] = self->width_ * 3;
        convert.width = self->width_;
        convert.height = self->height_;
        xvid_global(nullptr, XVID_GBL_CONVERT, &convert, nullptr);
        return 0;
    }
    default:
        return 0;
    }
}

bool XvidEncoder::Create(int width, int height, int framesPerSecond, int quantiser, int keyInterval)
{
    xvid_gbl_init_t global{};
    global.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &global, nullptr);

    width_ = width;
    height_ = height;
    quantiser_ = quantiser;
    xvid_enc_plugin_t plugin{Plugin, this};
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.width = width;
    create.height = height;
    create.num_plugins = 1;
    create.plugins = &plugin;
    create.max_bframes = 0;
    create.fincr = 1;
    create.fbase = framesPerSecond;
    create.max_key_interval = keyInterval;
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0 || !create.handle) {
        LogError("XvidEncoder: cannot create an encoder; %dx%d", width, height);
        return false;
    }
    handle_ = create.handle;
    bitstream_.resize(static_cast<std::size_t>(width) * height * 6 + 4096);
    return true;
}

bool XvidEncoder::Encode(const unsigned char* bgr, std::vector<unsigned char>& frame,
                         std::vector<unsigned char>* reconstruction)
{
    if (!handle_)
        return false;
    reconstruction_ = reconstruction;
    xvid_enc_frame_t in{};
    in.version = XVID_VERSION;
    in.vol_flags = 0;
    in.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_HQACPRED;
    in.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_EXTSEARCH16 |
                XVID_ME_ADVANCEDDIAMOND8 | XVID_ME_HALFPELREFINE8;
    in.input.csp = XVID_CSP_BGR;
    in.input.plane[0] = const_cast<unsigned char*>(bgr);
    in.input.stride[0] = width_ * 3;
    in.type = XVID_TYPE_AUTO;
    in.quant = quantiser_;
    in.bitstream = bitstream_.data();
    in.length = static_cast<int>(bitstream_.size());
    xvid_enc_stats_t stats{};
    stats.version = XVID_VERSION;
    const int bytes = xvid_encore(handle_, XVID_ENC_ENCODE, &in, &stats);
    reconstruction_ = nullptr;
    if (bytes <= 0) {
        LogError("XvidEncoder: encoding failed; result=%d", bytes);
        return false;
    }
    frame.assign(bitstream_.begin(), bitstream_.begin() + bytes);
    return true;
}
