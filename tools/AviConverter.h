#pragma once
// AviConverter: turns an AVI source (one XviD video stream, one PCM or AC3 audio stream) into a
// .qvm movie (device/MovieFormat.h). The resource build's movie command calls it for every
// changed source movie.
//
// The AVI is read by a small chunk-driven state machine (AviReader's Fsm) that accepts exactly
// the structure a movie source has: the header list with the main header and two stream lists
// (in either order), optional OpenDML and INFO lists, then the movie list, whose video and audio
// chunks go to two temporary files. JUNK chunks are skipped anywhere. At the end the whole video
// is decoded once to find where each frame ends, and header, frame-offset table, audio and video
// are written to the destination.
//
//     AviConverter converter;
//     bool ok = converter.Convert("Movie/qvg.avi", "Resource/Media/qvg.qvm", -1, -1);
//
// The destination is written through the safe writer (core/SafeFile.h), which replaces it only
// when the movie is complete; the two scratch files live in a private temporary directory. Every
// failure logs one line and leaves the destination as it was.

#include "device/MovieFormat.h"
#include "device/VideoDecoder.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SafeFileWriter;

// Number of INFO sub-chunk ids the reader knows.
constexpr int kAviInfoCount = 23;
// Largest chunk the reader takes into its chunk buffers.
constexpr std::uint32_t kAviChunkCapacity = 1024 * 1024;

// One state of the reader's machine.
struct FsmState {
    struct Transition {
        std::uint32_t id;  // chunk or list id that leads out
        int from;
        int to;
    };
    struct Loop {
        int target = -1;   // state jumped to when the count runs out; -1 none
        int count = 0;
        int remaining = 0;
    };

    std::function<bool()> entryCheck;  // before the next chunk is read; false ends the movie list
    std::function<bool()> action;      // after the state was entered; false ends the machine
    std::vector<Transition> incoming;
    std::vector<Transition> outgoing;
    Loop loopA;
    Loop loopB;
};

class AviReader {
public:
    enum State { Root, Riff, Avi, List1, Hdrl, Avih, List2, Strl, Strh, Strf, More, List3, Odml, Dmlh, Info,
                 Movi, Video, Audio, Idx1, End, StateCount };
    enum class Step { Continue, Finished, Failed };

    AviReader();
    bool Open(const char* path);
    // Reads from an open file (which the reader closes).
    void Adopt(std::FILE* file, const char* name);
    void Close();

    // Runs one step of the machine.
    Step StepMachine();
    void AddTransition(int from, std::uint32_t id, int to);

    // Reading.
    bool ReadBytes(void* out, std::uint32_t size);
    bool Skip(std::int64_t bytes);
    bool ReadNextId(std::uint32_t& id);
    std::int64_t Position() const;

    FsmState states[StateCount];
    int current = Root;
    bool expectListType = false;       // the next id is a list type (4 bytes), not a chunk header
    std::uint32_t chunkId = 0;
    std::uint32_t chunkSize = 0;
    std::string info[kAviInfoCount];
    AviMainHeader mainHeader{};
    std::uint32_t lastStreamType = 0;  // "vids" or "auds" of the last stream header
    AviStreamHeader videoStream{};
    AviStreamHeader audioStream{};
    int streamOrder = -1;              // 0 video first, 1 audio first, -1 before the first stream header
    BitmapInfoHeader videoFormat{};
    WaveFormat audioFormat{};
    std::unique_ptr<unsigned char[]> videoChunk;  // kAviChunkCapacity bytes
    std::unique_ptr<unsigned char[]> audioChunk;
    std::uint32_t videoChunkSize = 0;
    std::uint32_t audioChunkSize = 0;
    std::string path;
    std::int64_t length = 0;           // bytes of the source file

private:
    std::FILE* file = nullptr;
};

class AviConverter {
public:
    AviConverter();
    ~AviConverter();
    AviConverter(const AviConverter&) = delete;
    AviConverter& operator=(const AviConverter&) = delete;

    // Converts source into destination; frames [firstFrame, endFrame) when given (-1 = no bound).
    bool Convert(const char* source, const char* destination, int firstFrame, int endFrame);
    // The same from a file already open for reading (closed by the converter).
    bool Convert(std::FILE* source, const char* sourceName, const char* destination, int firstFrame, int endFrame);

    const AviReader& Reader() const { return reader; }

private:
    bool SetupMachine();
    bool StartMovieList();
    bool ReadVideoChunk();
    bool ReadAudioChunk();
    bool ReadInfoList();
    bool InRange() const;
    bool Finish();
    bool MeasureFrames(std::vector<std::uint32_t>& table);
    bool AppendFile(std::FILE* from);
    bool Run(const char* destination);
    void CloseFiles();

    AviReader reader;
    VideoDecoder decoder;
    std::unique_ptr<SafeFileWriter> output;   // the destination while it is written
    std::FILE* audioTemp = nullptr;
    std::FILE* videoTemp = nullptr;
    std::string tempDirectory;         // private, removed with its files by CloseFiles
    std::string audioTempName;         // "<base>.snd" in it
    std::string videoTempName;         // "<base>.xvid" in it
    std::int32_t audioRemaining = 0;   // bytes
    std::int32_t videoRemaining = 0;   // frames
    std::int32_t frameIndex = 0;       // video chunks read so far
    std::int64_t moviEnd = 0;          // file position where the movie list ends
    std::int32_t firstFrame = -1;
    std::int32_t endFrame = -1;
    bool finished = false;             // the movie was written whole
    MovieHeader header{};
};
