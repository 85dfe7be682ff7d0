#include "render/Program.h"

#include "core/Error.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "device/GlDevice.h"
#include "platform/Gl.h"
#include "render/Fog.h"

#include <algorithm>
#include <cstring>

static_assert(ProgramCache::kVertexTarget == GL_VERTEX_PROGRAM_ARB);
static_assert(ProgramCache::kFragmentTarget == GL_FRAGMENT_PROGRAM_ARB);

namespace {

constexpr const char* kProgramVertexHeader = "!!ARBvp1.0";
constexpr const char* kProgramFragmentHeader = "!!ARBfp1.0";
constexpr const char* kProgramEnd = "END";
// Key suffix of a fogged program in its target's map (a file name never holds it).
constexpr const char* kFoggedKeySuffix = "|fog";

// What the driver makes of a program's text: the text without its comments ("#" to the line's end)
// and with each run of blanks and line ends as one space. Files that differ only in those are one
// program.
std::string ProgramTextKey(std::string_view text)
{
    std::string key;
    key.reserve(text.size());
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r')
                ++i;
            blank = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank && !key.empty())
            key += ' ';
        blank = false;
        key += c;
    }
    return key;
}

}  // namespace

ProgramPair::ProgramPair(const ProgramPair& other) : vertex(other.vertex), fragment(other.fragment)
{
    Hold(other.cacheLife);
}

ProgramPair& ProgramPair::operator=(const ProgramPair& other)
{
    if (this == &other)
        return *this;
    Drop();
    vertex = other.vertex;
    fragment = other.fragment;
    Hold(other.cacheLife);
    return *this;
}

ProgramPair::~ProgramPair()
{
    Drop();
}

void ProgramPair::Hold(std::weak_ptr<void> life)
{
    cacheLife = std::move(life);
    if (cacheLife.expired())
        return;
    ++vertex->pairUses;
    ++fragment->pairUses;
}

void ProgramPair::Drop()
{
    if (!cacheLife.expired()) {
        --vertex->pairUses;
        --fragment->pairUses;
    }
    cacheLife.reset();
}

ProgramCache::ProgramCache(GlDevice* device) : device(device), life(std::make_shared<int>(0)) {}

ProgramCache::~ProgramCache()
{
    Clear();
}

std::string_view ProgramCache::FindProgramText(unsigned target, const char* text)
{
    const char* start = std::strstr(text, target == kVertexTarget ? kProgramVertexHeader : kProgramFragmentHeader);
    if (!start)
        return std::string_view(text, 0);
    const char* end = std::strstr(start, kProgramEnd);
    if (!end)
        return std::string_view(text, 0);
    return std::string_view(start, static_cast<std::size_t>(end - start) + std::strlen(kProgramEnd));
}

ShaderProgram* ProgramCache::Load(unsigned target, const char* fileName)
{
    ProgramMap& programs = MapFor(target);
    if (auto it = programs.find(std::string_view(fileName)); it != programs.end())
        return Ready(target, *it->second) ? it->second.get() : nullptr;

    ResourceManager* resources = GetResourceManager();
    std::unique_ptr<char[]> text = resources ? resources->ReadTextFile(fileName) : nullptr;
    if (!text)
        return nullptr;
    auto program = std::make_unique<ShaderProgram>();
    program->fileName = fileName;
    if (!Compile(target, *program, FindProgramText(target, text.get())))
        return nullptr;
    ShaderProgram* result = program.get();
    programs.emplace(fileName, std::move(program));
    return result;
}

ShaderProgram* ProgramCache::Declare(unsigned target, const char* fileName)
{
    ProgramMap& programs = MapFor(target);
    if (auto it = programs.find(std::string_view(fileName)); it != programs.end())
        return it->second.get();
    // The file is read now so that a missing one falls back at once, as it always did.
    ResourceManager* resources = GetResourceManager();
    if (!resources || !resources->ReadTextFile(fileName))
        return nullptr;
    auto program = std::make_unique<ShaderProgram>();
    program->fileName = fileName;
    ShaderProgram* result = program.get();
    programs.emplace(fileName, std::move(program));
    return result;
}

bool ProgramCache::Ready(unsigned target, ShaderProgram& program)
{
    if (program.id != 0)
        return true;
    if (program.refused)
        return false;
    ResourceManager* resources = GetResourceManager();
    std::unique_ptr<char[]> text = resources ? resources->ReadTextFile(program.fileName.c_str()) : nullptr;
    const std::string_view plain = text ? FindProgramText(target, text.get()) : std::string_view();
    const bool compiled =
        text && (program.foggedForm ? Compile(target, program, MakeFoggedProgramText(target == kVertexTarget, plain))
                                    : Compile(target, program, plain));
    program.refused = !compiled;
    return compiled;
}

bool ProgramCache::Compile(unsigned target, ShaderProgram& shader, std::string_view program)
{
    CompiledMap& compiled = CompiledFor(target);
    std::string key = ProgramTextKey(program);
    if (auto it = compiled.find(key); it != compiled.end()) {
        ++it->second.users;
        shader.id = it->second.id;
        return true;
    }
    const GLenum glTarget = target == kVertexTarget ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    const char* fileName = shader.fileName.c_str();

    GLuint id = 0;
    gl.GenProgramsARB(1, &id);
    gl.BindProgramARB(glTarget, id);
    boundVertexId = 0;  // the bind above changed what is current on one target
    boundFragmentId = 0;
    gl.ProgramStringARB(glTarget, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(program.size()), program.data());

    // The driver's error position tells a refused text (-1 means accepted); glGetError is read
    // as well so that the refusal does not linger for the end-of-frame check.
    const GLenum error = gl.GetError();
    GLint position = -1;
    gl.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1 || error == GL_INVALID_OPERATION) {
        if (position < 0 || static_cast<std::size_t>(position) > program.size())
            position = 0;
        const std::string_view rest = program.substr(static_cast<std::size_t>(position), kErrorExcerptLength);
        const std::string excerpt(rest);
        const char* driverText = reinterpret_cast<const char*>(gl.GetString(GL_PROGRAM_ERROR_STRING_ARB));
        std::string message = driverText ? driverText : "";
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();  // some drivers end their text with a line break
        LogError("Shader error %s at %d in %s\n%s", message.c_str(), position, fileName, excerpt.c_str());
        gl.DeleteProgramsARB(1, &id);
        return false;
    }
    shader.id = id;
    compiled.emplace(std::move(key), CompiledText{id, 1});
    return true;
}

ShaderProgram* ProgramCache::GetFoggedProgram(unsigned target, ShaderProgram& program)
{
    if (program.fogged)
        return program.fogged == &program || Ready(target, *program.fogged) ? program.fogged : &program;
    auto fogged = std::make_unique<ShaderProgram>();
    fogged->fileName = program.fileName;
    fogged->foggedForm = true;
    // A form that cannot be made is not asked for again: the plain program draws unfogged.
    if (!Ready(target, *fogged)) {
        program.fogged = &program;
        return &program;
    }
    fogged->fogged = fogged.get();
    program.fogged = fogged.get();
    MapFor(target).emplace(program.fileName + kFoggedKeySuffix, std::move(fogged));
    return program.fogged;
}

void ProgramCache::Bind(const ProgramPair& plainPair, bool fog)
{
    if (!plainPair.vertex || !plainPair.fragment) {
        LogError("ProgramCache: pair without a program refused");
        return;
    }
    ShaderProgram* vertex = plainPair.vertex;
    ShaderProgram* fragment = plainPair.fragment;
    // In fog only the fogged forms are compiled: a course's fogged materials never draw plain, and
    // each program the driver holds costs memory. A form that cannot be made falls back to the
    // plain program, which is compiled then.
    if (fog) {
        vertex = GetFoggedProgram(kVertexTarget, *vertex);
        fragment = GetFoggedProgram(kFragmentTarget, *fragment);
    }
    const bool vertexReady = Ready(kVertexTarget, *vertex);
    const bool fragmentReady = Ready(kFragmentTarget, *fragment);
    if (!vertexReady || !fragmentReady) {
        // Refused at its first draw: the pair stands wholly on the flat pair, as one that could
        // not be loaded does.
        if (!flatPair.vertex || !Ready(kVertexTarget, *flatPair.vertex) || !Ready(kFragmentTarget, *flatPair.fragment))
            return;
        vertex = flatPair.vertex;
        fragment = flatPair.fragment;
        if (fog) {
            vertex = GetFoggedProgram(kVertexTarget, *vertex);
            fragment = GetFoggedProgram(kFragmentTarget, *fragment);
        }
    }
    if (!targetsEnabled) {
        gl.Enable(GL_VERTEX_PROGRAM_ARB);
        gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
        targetsEnabled = true;
    }
    bool changed = false;
    if (vertex->id != boundVertexId) {
        gl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, vertex->id);
        boundVertexId = vertex->id;
        changed = true;
    }
    if (fragment->id != boundFragmentId) {
        gl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragment->id);
        boundFragmentId = fragment->id;
        changed = true;
    }
    if (changed && device)
        ++device->CurrentFrameStats().programChanges;
}

void ProgramCache::LoadFlatPair()
{
    if (flatPair.vertex && flatPair.fragment)
        return;
    flatPair.vertex = Load(kVertexTarget, kFlatProgramFile);
    flatPair.fragment = Load(kFragmentTarget, kFlatProgramFile);
    if (!flatPair.vertex || !flatPair.fragment) {
        flatPair = ProgramPair{};
        throw Error("Cannot load the fallback shader program %s", kFlatProgramFile);
    }
}

ProgramPair* ProgramCache::LoadPair(const char* vertexFile, const char* fragmentFile)
{
    LoadFlatPair();
    ShaderProgram* vertex = Declare(kVertexTarget, vertexFile);
    ShaderProgram* fragment = Declare(kFragmentTarget, fragmentFile);
    auto pair = vertex && fragment ? std::make_unique<ProgramPair>(vertex, fragment)
                                   : std::make_unique<ProgramPair>(flatPair.vertex, flatPair.fragment);
    pair->Hold(life);
    return pair.release();
}

void ProgramCache::Unbind()
{
    if (targetsEnabled && gl.Disable) {
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
    }
    targetsEnabled = false;
    boundVertexId = 0;
    boundFragmentId = 0;
}

void ProgramCache::DeleteProgram(unsigned target, ShaderProgram& program)
{
    if (program.id == 0)
        return;
    const GLuint id = program.id;
    program.id = 0;
    CompiledMap& compiled = CompiledFor(target);
    auto it = std::find_if(compiled.begin(), compiled.end(),
                           [id](const CompiledMap::value_type& entry) { return entry.second.id == id; });
    if (it != compiled.end()) {
        if (--it->second.users > 0)
            return;  // another program of the same text still draws with it
        compiled.erase(it);
    }
    // Without entry points the context is gone and its programs with it.
    if (gl.DeleteProgramsARB)
        gl.DeleteProgramsARB(1, &id);
    // GL may hand the name out again: what the cache knew as bound is no longer certain.
    if (id == boundVertexId)
        boundVertexId = 0;
    if (id == boundFragmentId)
        boundFragmentId = 0;
}

void ProgramCache::Clear()
{
    life = std::make_shared<int>(0);  // the pairs still out there stop counting
    for (unsigned target : {kVertexTarget, kFragmentTarget}) {
        for (auto& entry : MapFor(target))
            DeleteProgram(target, *entry.second);
        MapFor(target).clear();
        CompiledFor(target).clear();
    }
    flatPair = ProgramPair{};
    boundVertexId = 0;
    boundFragmentId = 0;
    targetsEnabled = false;
}

std::size_t ProgramCache::ReleaseUnusedPrograms()
{
    std::size_t released = 0;
    for (unsigned target : {kVertexTarget, kFragmentTarget}) {
        for (auto& entry : MapFor(target)) {
            ShaderProgram& program = *entry.second;
            if (program.foggedForm || program.pairUses > 0 || &program == flatPair.vertex ||
                &program == flatPair.fragment)
                continue;
            if (program.fogged && program.fogged != &program && program.fogged->id != 0) {
                DeleteProgram(target, *program.fogged);
                ++released;
            }
            if (program.id != 0) {
                DeleteProgram(target, program);
                ++released;
            }
        }
    }
    return released;
}

std::size_t ProgramCache::GetCompiledCount(unsigned target) const
{
    std::size_t count = 0;
    for (const auto& entry : MapFor(target))
        count += entry.second->id != 0 ? 1 : 0;
    return count;
}
