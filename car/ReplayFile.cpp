/*
 * Turns replay bytes into records and back, for a mapped file, a caller's memory, a file being
 * written or a growing memory buffer. A factory picks the source or sink, and the header call must
 * come next, because it installs the chunk layouts and compiles them into the field ops that the
 * later chunk calls run on. Reads then move one shared position forward and count missing bytes as
 * zero, while writes encode a chunk into a scratch buffer and append it. An error flag collects
 * bad headers and implausible car states, and on a written file it stops the final commit.
 */
#include "car/ReplayFile.h"

#include "car/ReplayFields.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/MathUtil.h"
#include "core/ResourceManager.h"
#include "core/SafeFile.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kHeaderTextSize = 20;
// The last of the 20 text bytes is left out of the comparison, so a file may hold anything there.
constexpr int kHeaderCheckedBytes = 19;  // the text and the 0x1A after it
constexpr int kVersionOffset = 20;
constexpr char kHeaderEnd = 0x1A;

constexpr int kMaxGear = 9;
constexpr float kMaxPosition = 10000.0f;   // m on any axis
constexpr float kMaxVelocity = 200.0f;     // m/s on any axis
constexpr float kMinEngineSpeed = -100.0f; // rad/s
constexpr float kMaxEngineSpeed = 2000.0f;
constexpr float kMinQuaternionNorm = 0.0001f;
// The 15-bit quantiser leaves a recorded orientation this close to unit length; such an
// orientation is kept as read, so that a replay read and written again gives the same bytes.
constexpr float kUnitNormTolerance = 0.001f;

// The text has 18 characters, so the end byte lands at index 18 and index 19 stays 0.
void HeaderText(std::uint8_t out[kHeaderTextSize])
{
    std::memset(out, 0, kHeaderTextSize);
    std::memcpy(out, kReplayHeaderText, sizeof kReplayHeaderText - 1);
    out[sizeof kReplayHeaderText - 1] = kHeaderEnd;
}

// Low byte first, whatever the machine's own byte order: 05 00 00 00 gives 5. Each byte is widened
// before its shift, because shifting a promoted int by 24 could reach the sign bit.
std::uint32_t LoadFileWord32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void Append32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// Keeps the low 16 bits of v only; the layout field counts go through here.
void Append16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

bool IsFiniteVector(const Vector3& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}

// The limits themselves are allowed. A NaN fails every comparison, so it counts as outside.
bool IsWithin(const Vector3& v, float limit)
{
    return v.x >= -limit && v.x <= limit && v.y >= -limit && v.y <= limit && v.z >= -limit && v.z <= limit;
}

// A unit rotation: the identity for one that is not finite or has (almost) no length.
Quaternion UnitOrIdentity(const Quaternion& q)
{
    if (!IsFinite(q.w) || !IsFinite(q.x) || !IsFinite(q.y) || !IsFinite(q.z))
        return Quaternion::Identity();
    const float normSquared = q.NormSquared();
    // Compares squares to avoid a root for the rejected case. A length of 0.0001 or less would
    // make the division below blow up rounding noise into an arbitrary rotation.
    if (!(normSquared > kMinQuaternionNorm * kMinQuaternionNorm))
        return Quaternion::Identity();
    // The tolerance applies to the squared length: 0.9995 is returned untouched, while a
    // quaternion (2, 0, 0, 0) has 4 and is scaled by 0.5 to (1, 0, 0, 0).
    if (AbsFloat(normSquared - 1.0f) <= kUnitNormTolerance)
        return q;
    const float inverse = 1.0f / Sqrt(normSquared);
    return Quaternion{q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse};
}

}  // namespace

// --- Names of the configuration strings ------------------------------------------------------

namespace {

constexpr const char* kClampMethodNames[] = {"A", "B", "C", "D", "E", "F"};
constexpr const char* kCollisionShapeNames[] = {"box", "mesh", "capsule"};

// Gives the 1-based place in the table, so that 0 is free to mean null or not found: "C" is the
// third clamp method and gives 3. The table order is therefore part of the file format; new names
// may only go at the end.
template <std::size_t N>
int IndexOfName(const char* const (&names)[N], const char* name)
{
    if (!name)
        return 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], name) == 0)
            return int(i) + 1;
    }
    return 0;
}

// The inverse of IndexOfName. The range check comes first, so a number taken straight from a file
// can be passed in.
template <std::size_t N>
const char* NameOfIndex(const char* const (&names)[N], int index)
{
    return index >= 1 && index <= int(N) ? names[index - 1] : "unknown";
}

}  // namespace

int ClampMethodFromName(const char* name)
{
    return IndexOfName(kClampMethodNames, name);
}

const char* ClampMethodName(int method)
{
    return NameOfIndex(kClampMethodNames, method);
}

int CollisionShapeFromName(const char* name)
{
    return IndexOfName(kCollisionShapeNames, name);
}

const char* CollisionShapeName(int shape)
{
    return NameOfIndex(kCollisionShapeNames, shape);
}

// --- Opening and closing ---------------------------------------------------------------------

ReplayFile::ReplayFile() = default;

// Defined here, where SafeFileWriter is a complete type, as the unique_ptr member needs for its
// deletion. Only a non-empty file opened from disk has a map to close.
ReplayFile::~ReplayFile()
{
    // A file writer dropped without Close removes its temporary file.
    if (map) {
        CloseMappedFile(static_cast<MappedFile*>(map));
        map = nullptr;
    }
}

// The path is tried as given before the resource manager's name for it, so a file on disk hides a
// resource of the same name. An empty file still gives an object; its ReadHeader then fails on the
// header text.
std::unique_ptr<ReplayFile> ReplayFile::OpenRead(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    std::string resolved;
    if (FileExists(path)) {
        resolved = path;
    } else if (ResourceManager* resources = GetResourceManager()) {
        resolved = resources->ResolveName(path);
        if (!FileExists(resolved.c_str()))
            return nullptr;
    } else {
        return nullptr;
    }
    std::unique_ptr<ReplayFile> file(new ReplayFile());
    // An empty file cannot be mapped; it reads as no bytes at all.
    if (GetFileSize32(resolved.c_str()) == 0)
        return file;
    MappedFile* mapped = OpenMappedFile(resolved.c_str());
    if (!mapped)
        return nullptr;
    file->map = mapped;
    file->data = mapped->data;
    file->size = mapped->size;
    return file;
}

std::unique_ptr<ReplayFile> ReplayFile::OpenMemory(const void* bytes, std::size_t count)
{
    std::unique_ptr<ReplayFile> file(new ReplayFile());
    file->data = static_cast<const std::uint8_t*>(bytes);
    // A null pointer becomes a replay of no bytes, whatever count says, so the reading methods
    // never touch it.
    file->size = bytes ? count : 0;
    return file;
}

std::unique_ptr<ReplayFile> ReplayFile::OpenWrite(const char* path)
{
    if (!path || !path[0]) {
        LogError("ReplayFile: cannot create a replay without a name");
        return nullptr;
    }
    auto out = std::make_unique<SafeFileWriter>(path);
    if (!out->IsOpen()) {
        LogError("ReplayFile: cannot create replay; path=%s (%s)", path, out->ErrorText());
        return nullptr;
    }
    std::unique_ptr<ReplayFile> file(new ReplayFile());
    file->writing = true;
    file->path = path;
    file->out = std::move(out);
    return file;
}

std::unique_ptr<ReplayFile> ReplayFile::OpenMemoryWrite()
{
    std::unique_ptr<ReplayFile> file(new ReplayFile());
    file->writing = true;
    return file;
}

// Returns true when there was nothing to commit: a null pointer, a file opened for reading or a
// memory replay.
bool ReplayFile::Close(std::unique_ptr<ReplayFile>& file)
{
    bool written = true;
    if (file && file->out) {
        // The order matters: Commit is reached only when neither the error flag nor an earlier
        // write failure stands, so a damaged replay does not replace the old file.
        written = !file->error && file->out->Good() && file->out->Commit();
        if (!written)
            LogError("ReplayFile: replay not written; path=%s (%s)", file->path.c_str(), file->out->ErrorText());
    }
    // Comes after the log line, which still needs the path and the writer's error text.
    file.reset();
    return written;
}

// --- Reading -----------------------------------------------------------------------------------

bool ReplayFile::ReadBytes(void* out, std::size_t count)
{
    const std::size_t available = RemainingBytes() < count ? RemainingBytes() : count;
    if (available > 0)
        std::memcpy(out, data + position, available);
    std::memset(static_cast<std::uint8_t*>(out) + available, 0, count - available);
    position += available;
    return available == count;
}

// The sizes in source are not relied on: they are computed again from the fields. The layouts,
// their sizes and the ops must always change together, since ReadChunk and WriteChunk take the
// length from one and the field moves from the other.
void ReplayFile::SetLayouts(const ReplayLayouts& source)
{
    layouts = source;
    ComputeChunkSizes(layouts);
    for (int kind = 0; kind < kChunkKindCount; ++kind)
        CompileChunkLayout(kind, layouts[kind], ops[kind]);
}

// Expects a 16-bit field count, then one 32-bit descriptor per field. For example, 0x00040002 is
// field 2 repeated 4 times. Every limit is checked before the descriptor is stored, so a layout
// that gets through holds known fields of this kind or padding, with bounded repeats.
bool ReplayFile::ReadLayout(int kind, ChunkLayout& layout)
{
    layout = ChunkLayout{};
    std::uint8_t word[4];
    if (!ReadBytes(word, 2)) {
        LogError("Unexpected end-of-file");
        return false;
    }
    const int count = word[0] | word[1] << 8;
    // Checked before the reserve and the loop, so a corrupt count costs nothing.
    if (count > kMaxLayoutFields) {
        LogError("Bad number of fields in chunk '%d'", kind);
        return false;
    }
    layout.fields.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        if (!ReadBytes(word, 4)) {
            LogError("Unexpected end-of-file");
            return false;
        }
        const std::uint32_t descriptor = LoadFileWord32(word);
        const int id = int(descriptor & 0xFFFF);
        const int repeat = int(descriptor >> 16);
        if (id >= kReplayFieldCount) {
            LogError("Unrecognized field '%d' in chunk '%d'", id, kind);
            return false;
        }
        if (repeat > kMaxFieldRepeat) {
            LogError("Bad field count '%d' for field '%d' in chunk '%d'", repeat, id, kind);
            return false;
        }
        const int fieldKind = ReplayFieldKind(id);
        if (fieldKind != kChunkAny && fieldKind != kind) {
            LogError("Bad field type '%d' in chunk '%d'", int(descriptor), kind);
            return false;
        }
        layout.fields.push_back(descriptor);
    }
    return true;
}

// Starts again from byte 0, wherever the position was. The error flag is not cleared, so a file
// already marked bad returns false even when its header is good.
bool ReplayFile::ReadHeader(ReplayLayouts* layoutsOut)
{
    position = 0;
    std::uint8_t header[kReplayHeaderSize];
    // The result can be ignored: missing bytes are zero, so a short file fails either the text
    // comparison or the version check.
    ReadBytes(header, sizeof header);
    std::uint8_t expected[kHeaderTextSize];
    HeaderText(expected);
    if (std::memcmp(header, expected, kHeaderCheckedBytes) != 0) {
        LogError("Incorrect replay header");
        version = -1;
        error = true;
        return false;
    }
    version = std::int32_t(LoadFileWord32(header + kVersionOffset));
    if (version == 3 || version == 4) {
        SetLayouts(*BuiltInReplayLayouts(version));
    } else if (version == 5 || version == 6) {
        ReplayLayouts read;
        // The layouts are stored back to back in chunk kind order, so one bad layout leaves no way
        // to find the next and ends the read.
        for (int kind = 0; kind < kChunkKindCount; ++kind) {
            if (!ReadLayout(kind, read[kind])) {
                error = true;
                return false;
            }
        }
        SetLayouts(read);
    } else {
        LogError("Unsupported replay version %d", version);
        error = true;
        return false;
    }
    if (layoutsOut)
        *layoutsOut = layouts;
    return !error;
}

// Needs the layouts from ReadHeader; before that the chunk size is 0 and the call reads nothing
// yet returns true. The target must be the record type that belongs to kind, already cleared by
// the caller, because fields absent from the layout are not touched.
bool ReplayFile::ReadChunk(int kind, void* target)
{
    const std::size_t chunkSize = layouts[kind].byteSize;
    const std::size_t available = RemainingBytes() < chunkSize ? RemainingBytes() : chunkSize;
    const int nonFinite = DecodeChunk(ops[kind], data + position, available, target);
    if (nonFinite >= 0 && !nonFiniteLogged) {
        LogError("ReplayFile: values that are not finite read as 0; field=%d", nonFinite);
        nonFiniteLogged = true;
    }
    position += available;
    return available == chunkSize;
}

bool ReplayFile::ReadInfo(ReplayInfo& info)
{
    info = ReplayInfo{};
    // Set before decoding, so it survives when the layout has no such field and is overwritten
    // when it has.
    info.roomFlagA = true;
    return ReadChunk(kChunkInfo, &info);
}

bool ReplayFile::ReadUser(ReplayUser& user)
{
    user = ReplayUser{};
    const bool complete = ReadChunk(kChunkUser, &user);
    // The file may fill all 17 units; forcing the last to 0 keeps later string reads inside the
    // array.
    user.name[kReplayNameLength - 1] = 0;
    return complete;
}

bool ReplayFile::ReadFrame(std::uint32_t& mask)
{
    mask = 0;
    return ReadChunk(kChunkFrame, &mask);
}

bool ReplayFile::ReadCarRecord(CarStateRecord& record)
{
    record.Clear();
    bool complete = ReadChunk(kChunkCar, &record);
    for (WheelStateRecord& wheel : record.wheels)
        complete = ReadChunk(kChunkWheel, &wheel) && complete;
    // A finish record is returned as decoded; none of the corrections below apply to it.
    if (record.flags & kRecordFinish)
        return complete;

    record.orientation = UnitOrIdentity(record.orientation);
    // Elements 3 to 6 hold a second orientation as w, x, y, z, which gets the same repair as the
    // main one.
    float* saved = record.previousBody + 3;
    const Quaternion savedOrientation = UnitOrIdentity(Quaternion{saved[0], saved[1], saved[2], saved[3]});
    saved[0] = savedOrientation.w;
    saved[1] = savedOrientation.x;
    saved[2] = savedOrientation.y;
    saved[3] = savedOrientation.z;

    if (record.gear < 0 || record.gear > kMaxGear) {
        LogError("Invalid gear in replay file. gear=%d", record.gear);
        record.gear = 1;
    }
    // A reference, so the log lines must print it before the record's position is zeroed. The same
    // holds for the velocity below.
    const Vector3& p = record.position;
    if (!IsFiniteVector(p)) {
        LogError("Non-finite car position.");
        record.position = Vector3{};
        error = true;
    } else if (!IsWithin(p, kMaxPosition)) {
        LogError("Car position out of range, (%g, %g, %g)", p.x, p.y, p.z);
        record.position = Vector3{};
        error = true;
    }
    const Vector3& v = record.velocity;
    if (!IsFiniteVector(v)) {
        LogError("Non-finite car velocity.");
        record.velocity = Vector3{};
        error = true;
    } else if (!IsWithin(v, kMaxVelocity)) {
        LogError("Car velocity out of range, (%g, %g, %g)", v.x, v.y, v.z);
        record.velocity = Vector3{};
        error = true;
    }
    // Written as a negated range test so that a NaN, which fails both comparisons, is also
    // replaced by 0.
    if (!(record.engineSpeed >= kMinEngineSpeed && record.engineSpeed <= kMaxEngineSpeed)) {
        LogError("Engine velocity out of range, %g", record.engineSpeed);
        record.engineSpeed = 0.0f;
    }
    return complete;
}

// Moves past the same bytes as ReadCarRecord without decoding them, so nothing is validated,
// logged or flagged as an error.
bool ReplayFile::SkipCarRecord()
{
    const std::size_t total = std::size_t(layouts[kChunkCar].byteSize) + 4 * std::size_t(layouts[kChunkWheel].byteSize);
    const std::size_t available = RemainingBytes() < total ? RemainingBytes() : total;
    position += available;
    return available == total;
}

// --- Writing -----------------------------------------------------------------------------------

void ReplayFile::AppendBytes(const std::uint8_t* bytes, std::size_t count)
{
    if (out) {
        out->Write(bytes, count);  // a failure is kept by the writer and reported at Close
        return;
    }
    // Splits the data at block borders. With 1048570 bytes written and 10 to add, 6 fill the first
    // block, then a new block is added and takes the other 4. The block being filled is always the
    // last one.
    while (count > 0) {
        const std::size_t used = writtenSize % kWriteBlockSize;
        if (used == 0 && writtenSize / kWriteBlockSize == blocks.size())
            blocks.push_back(std::make_unique<std::uint8_t[]>(kWriteBlockSize));
        const std::size_t room = kWriteBlockSize - used;
        const std::size_t part = count < room ? count : room;
        std::memcpy(blocks.back().get() + used, bytes, part);
        writtenSize += part;
        bytes += part;
        count -= part;
    }
}

// Joins the blocks into one copy; the last block contributes only its used part.
std::vector<std::uint8_t> ReplayFile::WrittenBytes() const
{
    std::vector<std::uint8_t> bytes(writtenSize);
    for (std::size_t at = 0; at < writtenSize; at += kWriteBlockSize) {
        const std::size_t part = writtenSize - at < kWriteBlockSize ? writtenSize - at : kWriteBlockSize;
        std::memcpy(bytes.data() + at, blocks[at / kWriteBlockSize].get(), part);
    }
    return bytes;
}

// Must come before any chunk is written, as it installs the layouts they are encoded with. The
// given layouts are ignored for versions 3 and 4, whose readers take the built-in ones.
void ReplayFile::WriteHeader(const ReplayLayouts* given, int fileVersion)
{
    std::vector<std::uint8_t> header(kHeaderTextSize);
    HeaderText(header.data());
    Append32(header, std::uint32_t(fileVersion));
    version = fileVersion;
    if (const ReplayLayouts* builtIn = BuiltInReplayLayouts(fileVersion); builtIn && fileVersion < 5) {
        SetLayouts(*builtIn);  // not stored in the file
    } else {
        SetLayouts(given ? *given : *BuiltInReplayLayouts(kReplayWriteVersion));
        // Walks the installed layouts in chunk kind order and writes a count and then the
        // descriptors, exactly what ReadLayout expects back.
        for (const ChunkLayout& layout : layouts) {
            Append16(header, std::uint32_t(layout.fields.size()));
            for (std::uint32_t descriptor : layout.fields)
                Append32(header, descriptor);
        }
    }
    AppendBytes(header.data(), header.size());
}

void ReplayFile::WriteChunk(int kind, const void* source)
{
    // assign zeroes the whole buffer on each call, so bytes that no field op writes go out as 0
    // rather than as leftovers of the previous chunk. The buffer is a member so its memory is
    // reused.
    chunk.assign(layouts[kind].byteSize, 0);
    EncodeChunk(ops[kind], source, chunk.data());
    AppendBytes(chunk.data(), chunk.size());
}

void ReplayFile::WriteInfo(const ReplayInfo& info)
{
    WriteChunk(kChunkInfo, &info);
}

void ReplayFile::WriteUser(const ReplayUser& user)
{
    WriteChunk(kChunkUser, &user);
}

void ReplayFile::WriteFrame(std::uint32_t mask)
{
    WriteChunk(kChunkFrame, &mask);
}

// Writes the record as it stands; the range checks are made on reading only. The car chunk goes
// first because ReadCarRecord and SkipCarRecord count on that order and on the wheels following
// directly.
void ReplayFile::WriteCarState(const CarStateRecord& record)
{
    WriteChunk(kChunkCar, &record);
    for (const WheelStateRecord& wheel : record.wheels)
        WriteChunk(kChunkWheel, &wheel);
}
