#include "device/QvmPlayer.h"

#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "device/AudioPlayer.h"
#include "device/MovieFormat.h"

QvmPlayer::QvmPlayer() = default;

QvmPlayer::~QvmPlayer()
{
    Close();
}

bool QvmPlayer::Open(const char* path)
{
    Close();
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view) {
        LogError("Can't open file(%s)!", path);
        return false;
    }
    if (!Open(view->data, view->size)) {
        resources->ReleaseMapped(view);
        return false;
    }
    mapping_ = view;
    mappedBy_ = resources;
    return true;
}

bool QvmPlayer::Open(const void* data, std::size_t size)
{
    Close();
    const char* reason = "";
    if (!CheckMovie(data, size, &reason)) {
        LogError("QvmPlayer: not a playable movie; %s", reason);
        return false;
    }
    data_ = static_cast<const unsigned char*>(data);
    size_ = size;
    header_ = static_cast<const MovieHeader*>(data);
    table_ = data_ + kMovieHeaderSize;
    if (!OpenStreams()) {
        Close();
        return false;
    }
    return true;
}

bool QvmPlayer::OpenStreams()
{
    const VideoOutputParams params{3, static_cast<std::uint16_t>(header_->videoFormat.width & 0xFFFF),
                                   static_cast<std::uint16_t>(header_->videoFormat.height & 0xFFFF)};
    if (!decoder_.Init(params, kColorSpaceBgr))
        return false;
    // The first frame carries the stream header: decoding it now refuses a stream whose pictures
    // would not fit the picture buffer before anyone plays it.
    if (!DecodeFrame(0)) {
        LogError("QvmPlayer: the first frame does not decode");
        return false;
    }
    decoder_.Flush();

    audio_.reset(CreateAudioPlayer(&header_->audioFormat));
    if (!audio_)
        return false;
    if (!audio_->Start(data_ + header_->audioDataOffset, header_->audioDataSize)) {
        audio_.reset();
        return false;
    }
    audio_->StartThread();
    audio_->StopBuffer();  // silent until Rewind
    return true;
}

bool QvmPlayer::Rewind()
{
    decoder_.Flush();
    if (audio_)
        audio_->Rewind();
    return true;
}

bool QvmPlayer::DecodeFrame(int index)
{
    if (!header_ || index < 0 || static_cast<std::uint32_t>(index) >= header_->main.totalFrames)
        return false;
    // CheckMovie has made sure that the two entries exist, lie in the video data and fit the input.
    const std::uint32_t offset = MovieTableEntry(table_, static_cast<std::uint32_t>(index));
    const std::uint32_t size = MovieTableEntry(table_, static_cast<std::uint32_t>(index) + 1) - offset;
    decoder_.ResetInput();
    if (!decoder_.Append(data_ + header_->videoDataOffset + offset, size))
        return false;
    int consumed = 0;
    if (!decoder_.DecodePicture(consumed))
        return false;
    return decoder_.Stats().type >= 1;
}

bool QvmPlayer::GetFrameSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (!header_)
        return false;
    width = static_cast<std::uint32_t>(header_->videoFormat.width);
    height = static_cast<std::uint32_t>(header_->videoFormat.height);
    return true;
}

bool QvmPlayer::IsFrameCount(int index) const
{
    return header_ && index >= 0 && static_cast<std::uint32_t>(index) == header_->main.totalFrames;
}

std::uint32_t QvmPlayer::FrameDuration() const
{
    return header_ ? header_->main.microSecPerFrame : 0;
}

std::uint32_t QvmPlayer::FrameCount() const
{
    return header_ ? header_->main.totalFrames : 0;
}

void QvmPlayer::Close()
{
    if (audio_) {
        audio_->Stop();
        audio_.reset();
    }
    if (mapping_) {
        mappedBy_->ReleaseMapped(mapping_);
        mapping_ = nullptr;
        mappedBy_ = nullptr;
    }
    decoder_.Release();  // the decoder and its buffers serve the next movie
    header_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    table_ = nullptr;
}
