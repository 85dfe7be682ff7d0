// movie_frame MOVIE.qvm FRAME PICTURE.png
// Plays a .qvm movie up to FRAME (decoding every frame before it, as the logo scene does) and
// writes that frame's picture as a PNG. The sound goes to a loopback device nobody hears.

#include "core/Log.h"
#include "core/MappedFile.h"
#include "device/AudioPlayer.h"
#include "device/QvmPlayer.h"
#include "platform/AudioDevice.h"
#include "tools/PngFile.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MOVIE.qvm FRAME PICTURE.png\n", argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    auto device = AudioDevice::OpenLoopback(48000);
    SetMovieAudioOutput(device.get(), 0);
    MappedFile* file = OpenMappedFile(argv[1]);
    if (!file)
        return 1;
    int status = 1;
    {
        QvmPlayer player;
        const int frame = std::atoi(argv[2]);
        std::uint32_t width = 0, height = 0;
        if (!player.Open(file->data, file->size)) {
            LogError("QvmPlayer::Open(%s) failed!", argv[1]);
        } else if (player.Rewind() && player.GetFrameSize(width, height)) {
            bool ok = frame >= 0;
            for (int f = 0; ok && f <= frame; ++f)
                ok = player.DecodeFrame(f);
            if (ok && WriteBgrPng(argv[3], player.Picture(), static_cast<int>(width), static_cast<int>(height))) {
                std::printf("%s: frame %d of %u, %ux%u, %u us a frame\n", argv[1], frame, player.FrameCount(), width,
                            height, player.FrameDuration());
                status = 0;
            }
        }
    }
    CloseMappedFile(file);
    SetMovieAudioOutput(nullptr, 0);
    return status;
}
