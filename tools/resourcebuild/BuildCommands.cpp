#include "tools/resourcebuild/BuildCommands.h"

#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "core/DataScramble.h"
#include "core/DataSchema.h"
#include "core/Error.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/SafeFile.h"
#include "core/Text.h"
#include "device/SoundFile.h"
#include "render/Image.h"
#include "tools/AviConverter.h"
#include "tools/meshbuild/MeshSourceBuild.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Longest output name the build makes, as the fixed name buffers of the run time hold them.
constexpr std::size_t kMaxOutputName = kMaxPath - 1;

constexpr const char* kCubeFaceNames[kCubeFaces] = {"posx", "negx", "posy", "negy", "posz", "negz"};

// The paths of one command with one output.
struct CommandPaths {
    std::string source;
    std::string output;       // relative to the output directory
    std::string destination;
};

// src without the extension of its file name, plus extension.
std::string ReplaceExtension(const char* src, const char* extension)
{
    std::string name(src);
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name + extension;
}

bool MakeParentDirectories(const std::string& path)
{
    const std::string directory = GetDirectoryName(path.c_str());
    if (directory == "." || directory.empty() || FileExists(directory.c_str()))
        return true;
    if (!MakeParentDirectories(directory))
        return false;
    return MakeDirectory(directory.c_str());
}

// The "src" of the command, or null after "Command '%s' is missing 'src'".
const char* RequireKey(const BuildContext& context, const char* key)
{
    const char* value = context.command->GetString(key, nullptr);
    if (!value)
        LogError("Command '%s' is missing '%s'", context.command->Name(), key);
    return value;
}

// Names the output and joins the paths; false (logged) for an output name too long to keep.
bool PreparePaths(BuildContext& context, const char* src, std::string output, CommandPaths& paths)
{
    if (output.size() > kMaxOutputName) {
        LogError("Resource build output name is too long; cmd=%s src=%s", context.command->Name(), src);
        return false;
    }
    context.outputs.insert(output);
    paths.source = JoinPath(context.sourceDirectory.c_str(), src);
    paths.destination = JoinPath(context.destinationDirectory.c_str(), output.c_str());
    paths.output = std::move(output);
    return true;
}

// A data file copied as it stands, under its check line (core/DataCheck.h) so that the game can
// tell a copy cut or changed after the build. A byte-order mark is left out (the readers skip it
// anyway); a scrambled file is copied as it is, since its tag must stay in front.
bool CopyDataFile(const char* source, const char* destination)
{
    MappedFile* map = OpenMappedFile(source);
    if (!map)
        return SafeCopyFile(source, destination);  // an empty file has nothing to check (or fails there)
    std::string_view text(reinterpret_cast<const char*>(map->data), map->size);
    if (text.substr(0, kScrambleTagLength) == std::string_view(kScrambleTag, kScrambleTagLength)) {
        CloseMappedFile(map);
        return SafeCopyFile(source, destination);
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string built = MakeDataCheckLine(text);
    built.append(text);
    CloseMappedFile(map);
    return WriteFileReplacing(destination, built.data(), built.size());
}

bool IsDataFileName(const std::string& path)
{
    return path.size() > 2 && path.compare(path.size() - 2, 2, ".g") == 0;
}

// A copy of the source, for "file" and "animation".
BuildResult CopyCommand(BuildContext& context, int kind, const char* extension, const char* logWord)
{
    const char* src = RequireKey(context, "src");
    CommandPaths paths;
    if (!src || !PreparePaths(context, src, extension ? ReplaceExtension(src, extension) : src, paths))
        return BuildResult::Failed;
    // A data file's copy is a data output: it follows the data format's generation.
    const bool data = kind == kResourceFile && IsDataFileName(paths.destination);
    if (IsUpToDate(data ? kResourceData : kind, context, paths.source.c_str(), paths.destination.c_str()))
        return BuildResult::UpToDate;
    LogInfo("%s: %s -> %s", logWord, paths.source.c_str(), paths.output.c_str());
    if (!MakeParentDirectories(paths.destination))
        return BuildResult::Failed;
    const bool copied = data ? CopyDataFile(paths.source.c_str(), paths.destination.c_str())
                             : SafeCopyFile(paths.source.c_str(), paths.destination.c_str());
    return copied ? BuildResult::Built : BuildResult::Failed;
}

// Reads an image by its extension. Unlike Image::Load, which stands a checkerboard in for a
// file it cannot read, a build must not write that over a good texture: false after one line.
bool LoadSourceImage(Image& image, const char* path)
{
    const std::string extension = [&] {
        const std::string name = GetFileName(path);
        const std::size_t dot = name.rfind('.');
        return dot == std::string::npos ? std::string() : name.substr(dot + 1);
    }();
    image.name = path;
    try {
        if (StrCompareNoCase(extension.c_str(), "tex") == 0)
            image.LoadTex(path);
        else if (StrCompareNoCase(extension.c_str(), "tga") == 0)
            image.LoadTga(path);
        else if (StrCompareNoCase(extension.c_str(), "dds") == 0)
            image.LoadDds(path);
        else if (StrCompareNoCase(extension.c_str(), "bmp") == 0)
            image.LoadBmp(path);
        else if (StrCompareNoCase(extension.c_str(), "png") == 0)
            image.LoadPng(path);
        else
            throw Error("Unknown image format %s", path);
    } catch (const Error& e) {
        LogError("Could not load texture: %s", e.Message());
        return false;
    }
    return true;
}

// The sampling keys of a texture command, set on the converted image's descriptor.
void SetSampling(const DataNode* command, int mipFilter, const char* defaultClamp, ImageInfo& info)
{
    info.clamp = ImageClampFromName(command->GetString("clamp", defaultClamp));
    info.minFilter = ImageFilterFromName(command->GetString("minFilter", "linear"));
    info.magFilter = ImageFilterFromName(command->GetString("magFilter", "linear"));
    info.mipFilter = mipFilter;
    info.maxAnisotropy = command->GetInt("maxAnisotropy", 1);
}

// The "levels" key of a texture: how many levels of the chain to keep, 0 (or no key) all of them.
// False after one line for anything but a whole number from 0 up.
bool ReadLevelLimit(const DataNode* command, const char* source, int& levels)
{
    levels = 0;
    const char* text = command->GetString("levels", nullptr);
    if (!text)
        return true;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end || value < 0 || value > 32) {
        LogError("Texture levels must be a number from 0 (all) to 32; levels=%s src=%s", text, source);
        return false;
    }
    levels = int(value);
    return true;
}

// The "fade" key of a sound: "inOut" (the default) fades both ends, "none" keeps them as they
// are, for a sound that loops. An unknown word logs one line and fades.
bool SoundFadesFromName(const char* name)
{
    if (StrCompareNoCase(name, "none") == 0)
        return false;
    if (StrCompareNoCase(name, "inOut") != 0)
        LogError("unknown fade type: %s", name);
    return true;
}

// The face path: the pattern with the face name in place of its one "%s" (checked before).
std::string FacePath(const std::string& pattern, const char* face)
{
    std::string path = pattern;
    const std::size_t at = path.find("%s");
    path.replace(at, 2, face);
    return path;
}

// A face pattern holds exactly one "%s" and no other "%": it is never used as a format.
bool IsFacePattern(const char* src)
{
    const char* first = std::strchr(src, '%');
    if (!first || first[1] != 's')
        return false;
    return std::strchr(first + 2, '%') == nullptr;
}

template <typename Sample, typename Scale>
void Fade(std::uint8_t* samples, std::uint32_t length, int channels, Scale scale)
{
    if (!samples || channels <= 0)
        return;
    constexpr std::uint32_t kFadeFrames = 32;
    const std::uint32_t frameBytes = std::uint32_t(sizeof(Sample)) * std::uint32_t(channels);
    const std::uint32_t frames = length / frameBytes;
    auto scaleFrame = [&](std::uint32_t frame, int k) {
        std::uint8_t* p = samples + std::size_t(frame) * frameBytes;
        for (int c = 0; c < channels; ++c, p += sizeof(Sample)) {
            Sample s;
            std::memcpy(&s, p, sizeof s);
            s = scale(s, k);
            std::memcpy(p, &s, sizeof s);
        }
    };
    for (std::uint32_t f = 0; f < frames && f < kFadeFrames; ++f)
        scaleFrame(f, int(f));
    const std::uint32_t start = frames > kFadeFrames ? frames - kFadeFrames : 0;
    for (std::uint32_t f = start; f < frames; ++f)
        scaleFrame(f, int(frames - 1 - f));
}

}  // namespace

void FadeSamples8(std::uint8_t* samples, std::uint32_t length, int channels)
{
    Fade<std::uint8_t>(samples, length, channels,
                       [](std::uint8_t s, int k) { return std::uint8_t((int(s) - 128) * k / 32 + 128); });
}

void FadeSamples16(std::uint8_t* samples, std::uint32_t length, int channels)
{
    // The samples are little-endian, as this machine stores them.
    Fade<std::int16_t>(samples, length, channels, [](std::int16_t s, int k) { return std::int16_t(int(s) * k / 32); });
}

BuildResult BuildFile(BuildContext& context)
{
    return CopyCommand(context, kResourceFile, nullptr, "CopyFile");
}

BuildResult BuildAnimation(BuildContext& context)
{
    return CopyCommand(context, kResourceAnimation, ".vra", "OptimizeAnimation");
}

BuildResult BuildData(BuildContext& context)
{
    const char* src = RequireKey(context, "src");
    CommandPaths paths;
    if (!src || !PreparePaths(context, src, ReplaceExtension(src, ".g"), paths))
        return BuildResult::Failed;
    if (IsUpToDate(kResourceData, context, paths.source.c_str(), paths.destination.c_str()))
        return BuildResult::UpToDate;
    LogInfo("OptimizeData: %s -> %s", paths.source.c_str(), paths.output.c_str());
    DataNode document;
    if (!document.LoadFile(paths.source.c_str()))
        return BuildResult::Failed;
    if (const DataNode* meta = document.GetMeta()) {
        if (const char* contents = meta->GetString("contents", nullptr)) {
            if (DataNode* type = FindSchemaType(contents))
                SchemaFixup(&document, document.FirstChild(), type);
        }
    }
    // The check line lets the game tell a file cut or changed after the build from this one.
    const std::string text = FormatDocument(&document);
    const std::string built = MakeDataCheckLine(text) + text;
    if (!MakeParentDirectories(paths.destination) ||
        !WriteFileReplacing(paths.destination.c_str(), built.data(), built.size()))
        return BuildResult::Failed;
    return BuildResult::Built;
}

BuildResult BuildMesh(BuildContext& context)
{
    const char* src = RequireKey(context, "src");
    CommandPaths paths;
    if (!src || !PreparePaths(context, src, ReplaceExtension(src, ".nod"), paths))
        return BuildResult::Failed;
    if (IsUpToDate(kResourceMesh, context, paths.source.c_str(), paths.destination.c_str()))
        return BuildResult::UpToDate;
    // BuildMeshFile logs its own work line and every failure with the source path.
    if (!BuildMeshFile(paths.source.c_str(), paths.destination.c_str(), context.options.sourceData))
        return BuildResult::Failed;
    return BuildResult::Built;
}

BuildResult BuildMovie(BuildContext& context)
{
    const char* src = RequireKey(context, "src");
    CommandPaths paths;
    if (!src || !PreparePaths(context, src, ReplaceExtension(src, ".qvm"), paths))
        return BuildResult::Failed;
    if (IsUpToDate(kResourceTexture, context, paths.source.c_str(), paths.destination.c_str()))
        return BuildResult::UpToDate;
    LogInfo("OptimizeMedia: %s -> %s", paths.source.c_str(), paths.output.c_str());
    if (!MakeParentDirectories(paths.destination))
        return BuildResult::Failed;
    AviConverter converter;
    if (!converter.Convert(paths.source.c_str(), paths.destination.c_str(), -1, -1)) {
        LogError("optimizing %s failed!", paths.source.c_str());
        return BuildResult::Failed;
    }
    return BuildResult::Built;
}

BuildResult BuildSound(BuildContext& context)
{
    const char* src = RequireKey(context, "src");
    CommandPaths paths;
    if (!src || !PreparePaths(context, src, ReplaceExtension(src, ".snd"), paths))
        return BuildResult::Failed;
    if (IsUpToDate(kResourceSound, context, paths.source.c_str(), paths.destination.c_str()))
        return BuildResult::UpToDate;
    LogInfo("OptimizeSound: %s -> %s", paths.source.c_str(), paths.output.c_str());
    std::unique_ptr<MappedFile, void (*)(MappedFile*)> file(OpenMappedFile(paths.source.c_str()), &CloseMappedFile);
    if (!file) {
        LogError("Failed to open sound; path=%s", paths.source.c_str());
        return BuildResult::Failed;
    }
    SoundFile sound;
    sound.SetDefaults();
    if (!ReadWaveFile(file->data, file->size, sound))
        return BuildResult::Failed;
    std::vector<std::uint8_t> samples(sound.data, sound.data + sound.length);
    const bool fade = SoundFadesFromName(context.command->GetString("fade", "inOut"));
    if (sound.bitsPerSample == 8) {
        if (fade)
            FadeSamples8(samples.data(), sound.length, sound.channels);
    } else if (sound.bitsPerSample == 16) {
        if (fade)
            FadeSamples16(samples.data(), sound.length, sound.channels);
    } else {
        LogError("Invalid wav.bits; bits=%d path=%s", sound.bitsPerSample, paths.source.c_str());
        return BuildResult::Failed;
    }
    sound.data = samples.data();
    if (!MakeParentDirectories(paths.destination) || !sound.Write(paths.destination.c_str()))
        return BuildResult::Failed;
    return BuildResult::Built;
}

BuildResult BuildTexture(BuildContext& context)
{
    const char* src = RequireKey(context, "src");
    CommandPaths paths;
    if (!src || !PreparePaths(context, src, ReplaceExtension(src, ".tex"), paths))
        return BuildResult::Failed;
    if (IsUpToDate(kResourceTexture, context, paths.source.c_str(), paths.destination.c_str()))
        return BuildResult::UpToDate;
    LogInfo("OptimizeTexture: %s -> %s", paths.source.c_str(), paths.output.c_str());

    const DataNode* command = context.command;
    Image source;
    if (!LoadSourceImage(source, paths.source.c_str()))
        return BuildResult::Failed;
    const int mipFilter = ImageFilterFromName(command->GetString("mipFilter", "linear"));
    int levels = 0;
    if (!ReadLevelLimit(command, paths.source.c_str(), levels))
        return BuildResult::Failed;
    if (mipFilter != IFT_NONE && source.info.levels == 1 && levels != 1)
        source.GenerateMipmaps(false);
    Image converted;
    converted.ConvertFormat(source, ImageFormatFromName(command->GetString("format", "DXT1")));
    ImageInfo info = converted.info;
    if (levels > 0 && info.levels > levels)
        info.levels = levels;  // the chain's first levels lead the block
    SetSampling(command, mipFilter, "none", info);
    if (!MakeParentDirectories(paths.destination) || !info.SaveTex(paths.destination.c_str()))
        return BuildResult::Failed;
    return BuildResult::Built;
}

BuildResult BuildCubeTexture(BuildContext& context)
{
    const char* src = RequireKey(context, "src");
    if (!src)
        return BuildResult::Failed;
    const char* dest = RequireKey(context, "dest");
    if (!dest)
        return BuildResult::Failed;
    if (!IsPathInsideRoot(dest)) {
        LogError("Resource build refuses a path outside its folders; cmd=cubeTexture dest=%s", dest);
        return BuildResult::Failed;
    }
    if (!IsFacePattern(src)) {
        LogError("Cube map source needs one '%%s' for the face name and no other '%%'; src=%s", src);
        return BuildResult::Failed;
    }
    CommandPaths paths;
    if (!PreparePaths(context, src, dest, paths))
        return BuildResult::Failed;
    std::string facePaths[kCubeFaces];
    bool needed = false;
    for (int face = 0; face < kCubeFaces; ++face) {
        // The face goes into src alone: the folder's own name may hold anything.
        facePaths[face] = JoinPath(context.sourceDirectory.c_str(), FacePath(src, kCubeFaceNames[face]).c_str());
        if (facePaths[face].size() > kMaxOutputName) {
            LogError("Resource build output name is too long; cmd=cubeTexture src=%s", src);
            return BuildResult::Failed;
        }
        // Every face is checked, so a missing one is reported even when another changed.
        needed |= NeedsRebuild(kResourceTexture, context, facePaths[face].c_str(), paths.destination.c_str());
    }
    if (context.sourceMissing)
        return BuildResult::Failed;
    if (!needed) {
        if (context.options.verbose)
            LogInfo("Resource is up-to-date: %s", facePaths[kCubeFaces - 1].c_str());
        return BuildResult::UpToDate;
    }
    LogInfo("OptimizeTexture: %s/%s -> %s", context.sourceDirectory.c_str(), src, dest);

    const DataNode* command = context.command;
    const int mipFilter = ImageFilterFromName(command->GetString("mipFilter", "linear"));
    const int format = ImageFormatFromName(command->GetString("format", "DXT1"));
    Image faces[kCubeFaces];
    Image converted[kCubeFaces];
    std::vector<std::uint8_t> block;
    for (int face = 0; face < kCubeFaces; ++face) {
        if (!LoadSourceImage(faces[face], facePaths[face].c_str()))
            return BuildResult::Failed;
        if (mipFilter != IFT_NONE)
            faces[face].GenerateMipmaps(false);
        const ImageInfo& first = faces[0].info;
        const ImageInfo& info = faces[face].info;
        if (info.width != first.width || info.height != first.height || info.depth != first.depth ||
            info.levels != first.levels || info.faces != 1) {
            LogError("Cube map faces differ in size or levels; face=%s %dx%d levels=%d first=%dx%d levels=%d",
                     facePaths[face].c_str(), info.width, info.height, info.levels, first.width, first.height,
                     first.levels);
            return BuildResult::Failed;
        }
        converted[face].ConvertFormat(faces[face], format);
        const ImageInfo& out = converted[face].info;
        block.insert(block.end(), out.data, out.data + out.GetChainSize());
    }
    ImageInfo info = converted[0].info;
    info.format = format;
    info.faces = kCubeFaces;
    info.data = block.data();
    SetSampling(command, mipFilter, "edge", info);
    if (!MakeParentDirectories(paths.destination) || !info.SaveTex(paths.destination.c_str()))
        return BuildResult::Failed;
    return BuildResult::Built;
}

void AddResourceBuildCommands(BuildOptions& options)
{
    AddResourceBuildCommand(options, "file", nullptr, &BuildFile);
    AddResourceBuildCommand(options, "animation", "vra", &BuildAnimation);
    AddResourceBuildCommand(options, "cubeTexture", nullptr, &BuildCubeTexture);
    AddResourceBuildCommand(options, "data", "g", &BuildData);
    AddResourceBuildCommand(options, "mesh", "vrt", &BuildMesh);
    AddResourceBuildCommand(options, "texture", nullptr, &BuildTexture);
    AddResourceBuildCommand(options, "movie", "avi", &BuildMovie);
    AddResourceBuildCommand(options, "sound", "wav", &BuildSound);
}
