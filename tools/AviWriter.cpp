/*
 * Builds a complete AVI file in memory from video and audio chunks handed over one by one.
 * AddVideo and AddAudio queue copies in call order, which becomes the interleaving of the movie
 * list, and count frames and bytes for the headers. Build lays out headers, optional INFO list,
 * movie list and optional index, while the options choose stream order and JUNK filling. It
 * changes no member, so more chunks can be added and the file built again. Save writes the result
 * to disk.
 */
#include "tools/AviWriter.h"

#include "core/Log.h"
#include "core/SafeFile.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds RIFF chunks into a byte vector.
class Riff {
public:
    std::vector<unsigned char> bytes;

    void Id(const char* id) { bytes.insert(bytes.end(), id, id + 4); }
    // Puts the lowest byte first, as RIFF wants, whatever the host's byte order.
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void Raw(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    // Starts a LIST or RIFF: returns where its size goes.
    std::size_t BeginList(const char* id, const char* type)
    {
        Id(id);
        // An offset and not a pointer, because the vector may move its storage while the list
        // grows. EndList overwrites the zero.
        const std::size_t at = bytes.size();
        U32(0);
        Id(type);
        return at;
    }
    void EndList(std::size_t at)
    {
        // The size counts the type but neither the id nor the size field: an empty list at offset
        // 0 has at = 4 and 12 bytes, which gives 4. Call it after the list's last chunk, for inner
        // lists before outer ones.
        const auto size = static_cast<std::uint32_t>(bytes.size() - at - 4);
        std::memcpy(bytes.data() + at, &size, 4);
    }
    void Chunk(const char* id, const void* data, std::size_t size)
    {
        Id(id);
        // The size field leaves out the pad byte: a chunk of 3 bytes stores 3 and takes 8 + 3 + 1
        // = 12.
        U32(static_cast<std::uint32_t>(size));
        Raw(data, size);
        if (size & 1)
            bytes.push_back(0);
    }
    void Junk(std::size_t size)
    {
        std::vector<unsigned char> zeros(size, 0);
        Chunk("JUNK", zeros.data(), size);
    }
};

}  // namespace

AviWriter::AviWriter(const AviWriterOptions& options, int width, int height, int framesPerSecond,
                     const WaveFormat& audio)
    : options(options), width(width), height(height), framesPerSecond(framesPerSecond), audio(audio)
{
}

void AviWriter::AddVideo(const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    chunks.push_back({true, std::vector<unsigned char>(p, p + size)});
    ++videoFrames;
}

void AviWriter::AddAudio(const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    chunks.push_back({false, std::vector<unsigned char>(p, p + size)});
    audioBytes += size;
}

std::vector<unsigned char> AviWriter::Build() const
{
    AviMainHeader main{};
    // Whole microseconds, so 30 frames a second give 33333. The rate must not be 0.
    main.microSecPerFrame = static_cast<std::uint32_t>(1000000 / framesPerSecond);
    main.maxBytesPerSec = static_cast<std::uint32_t>(width * height * 3 * framesPerSecond);
    // Taken as given: options.index adds the index chunk but sets no flag here.
    main.flags = options.flags;
    main.totalFrames = static_cast<std::uint32_t>(videoFrames);
    main.streams = 2;
    main.suggestedBufferSize = 1 << 20;
    main.width = static_cast<std::uint32_t>(width);
    main.height = static_cast<std::uint32_t>(height);

    AviStreamHeader video{};
    std::memcpy(video.type, "vids", 4);
    std::memcpy(video.handler, "XVID", 4);
    video.scale = 1;
    video.rate = static_cast<std::uint32_t>(framesPerSecond);
    video.length = static_cast<std::uint32_t>(videoFrames);
    video.suggestedBufferSize = 1 << 20;
    video.quality = 0xFFFFFFFF;
    video.frame[2] = static_cast<std::int16_t>(width);
    video.frame[3] = static_cast<std::int16_t>(height);

    AviStreamHeader audioHeader{};
    std::memcpy(audioHeader.type, "auds", 4);
    // The audio length is divided by this, so a block size of 0 becomes 1. With blocks of 4 bytes,
    // 1000 bytes of audio give a length of 250.
    const std::uint32_t block = audio.blockAlign ? audio.blockAlign : 1;
    audioHeader.scale = block;
    audioHeader.rate = audio.avgBytesPerSec;
    audioHeader.length = static_cast<std::uint32_t>(audioBytes / block);
    audioHeader.sampleSize = block;
    audioHeader.quality = 0xFFFFFFFF;

    BitmapInfoHeader bitmap{};
    bitmap.size = 40;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.planes = 1;
    bitmap.bitCount = 24;
    bitmap.compression = kFourCcXvid;
    bitmap.sizeImage = static_cast<std::uint32_t>(width * height * 3);

    WaveFormat format = audio;
    format.extraSize = static_cast<std::uint16_t>(options.audioExtraBytes);
    // The format record is copied over the front and 0xEE stays in the extra bytes;
    // audioExtraBytes of 12 makes the chunk 12 bytes longer than the record.
    std::vector<unsigned char> formatBytes(sizeof format + static_cast<std::size_t>(options.audioExtraBytes), 0xEE);
    std::memcpy(formatBytes.data(), &format, sizeof format);

    // The digits are the stream's number, so they have to match the order in which the stream
    // lists are written below.
    const char* videoId = options.audioFirst ? "01dc" : "00dc";
    const char* audioId = options.audioFirst ? "00wb" : "01wb";

    Riff riff;
    const std::size_t file = riff.BeginList("RIFF", "AVI ");
    const std::size_t hdrl = riff.BeginList("LIST", "hdrl");
    riff.Chunk("avih", &main, sizeof main);
    auto videoList = [&] {
        const std::size_t strl = riff.BeginList("LIST", "strl");
        riff.Chunk("strh", &video, sizeof video);
        riff.Chunk("strf", &bitmap, sizeof bitmap);
        riff.EndList(strl);
    };
    auto audioList = [&] {
        const std::size_t strl = riff.BeginList("LIST", "strl");
        riff.Chunk("strh", &audioHeader, sizeof audioHeader);
        if (options.junk)
            riff.Junk(6);
        riff.Chunk("strf", formatBytes.data(), formatBytes.size());
        riff.EndList(strl);
    };
    if (options.audioFirst) {
        audioList();
        if (options.junk)
            riff.Junk(3);
        videoList();
    } else {
        videoList();
        if (options.junk)
            riff.Junk(3);
        audioList();
    }
    riff.EndList(hdrl);
    if (!options.info.empty()) {
        const std::size_t info = riff.BeginList("LIST", "INFO");
        // The terminator is stored too, so a text of 4 characters makes a chunk of 5 bytes and a
        // pad byte.
        for (const auto& [id, text] : options.info)
            riff.Chunk(id.c_str(), text.c_str(), text.size() + 1);
        riff.EndList(info);
    }
    if (options.junk)
        riff.Junk(100);

    const std::size_t movi = riff.BeginList("LIST", "movi");
    // movi is the offset of the list's size field, so the type stands here. Index offsets count
    // from this point, which gives the first chunk offset 4.
    const std::size_t moviStart = movi + 4;
    struct IndexEntry {
        const char* id;
        std::uint32_t offset, size;
    };
    std::vector<IndexEntry> index;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Chunk& chunk = chunks[i];
        const char* id = chunk.video ? videoId : audioId;
        index.push_back({id, static_cast<std::uint32_t>(riff.bytes.size() - moviStart),
                         static_cast<std::uint32_t>(chunk.data.size())});
        riff.Chunk(id, chunk.data.data(), chunk.data.size());
        // Comes after the second chunk and gets no index entry; its 18 bytes only shift the
        // offsets of later chunks.
        if (options.junk && i == 1)
            riff.Junk(10);
    }
    riff.EndList(movi);
    if (options.index) {
        riff.Id("idx1");
        // An entry is four fields of 4 bytes, so three chunks give 48.
        riff.U32(static_cast<std::uint32_t>(index.size() * 16));
        for (const IndexEntry& entry : index) {
            riff.Id(entry.id);
            riff.U32(0x10);
            riff.U32(entry.offset);
            riff.U32(entry.size);
        }
    }
    // Closed last, so that the RIFF size takes in the index as well.
    riff.EndList(file);
    return riff.bytes;
}

bool AviWriter::Save(const char* path) const
{
    const std::vector<unsigned char> bytes = Build();
    SafeFileWriter out(path);
    if (!out.IsOpen()) {
        LogError("AviWriter: cannot create %s", out.TempName());
        return false;
    }
    if (!out.Write(bytes.data(), bytes.size()) || !out.Commit()) {
        LogError("AviWriter: cannot write %s", path);
        return false;
    }
    return true;
}
