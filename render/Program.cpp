#include "render/Program.h"

#include "core/Error.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "device/GlDevice.h"
#include "platform/Gl.h"
#include "render/Fog.h"

#include <cstring>

static_assert(ProgramCache::kVertexTarget == GL_VERTEX_PROGRAM_ARB);
static_assert(ProgramCache::kFragmentTarget == GL_FRAGMENT_PROGRAM_ARB);

namespace {

constexpr const char* kVertexHeader = "!!ARBvp1.0";
constexpr const char* kFragmentHeader = "!!ARBfp1.0";
constexpr const char* kProgramEnd = "END";
// Key suffix of a fogged program in its target's map (a file name never holds it).
constexpr const char* kFoggedKeySuffix = "|fog";

}  // namespace

ProgramCache::ProgramCache(GlDevice* device) : device(device) {}

ProgramCache::~ProgramCache()
{
    Clear();
}

std::string_view ProgramCache::FindProgramText(unsigned target, const char* text)
{
    const char* start = std::strstr(text, target == kVertexTarget ? kVertexHeader : kFragmentHeader);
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
        return it->second.get();

    ResourceManager* resources = GetResourceManager();
    std::unique_ptr<char[]> text = resources ? resources->ReadTextFile(fileName) : nullptr;
    if (!text)
        return nullptr;
    return Compile(target, fileName, fileName, FindProgramText(target, text.get()));
}

ShaderProgram* ProgramCache::Compile(unsigned target, const std::string& key, const char* fileName,
                                     std::string_view program)
{
    ProgramMap& programs = MapFor(target);
    const GLenum glTarget = target == kVertexTarget ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;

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
        return nullptr;
    }

    auto shader = std::make_unique<ShaderProgram>();
    shader->fileName = fileName;
    shader->id = id;
    ShaderProgram* result = shader.get();
    programs.emplace(key, std::move(shader));
    return result;
}

ShaderProgram* ProgramCache::GetFoggedProgram(unsigned target, ShaderProgram& program)
{
    if (program.fogged)
        return program.fogged;
    ShaderProgram* fogged = nullptr;
    ResourceManager* resources = GetResourceManager();
    if (std::unique_ptr<char[]> text = resources ? resources->ReadTextFile(program.fileName.c_str()) : nullptr) {
        const std::string foggedText =
            MakeFoggedProgramText(target == kVertexTarget, FindProgramText(target, text.get()));
        fogged = Compile(target, program.fileName + kFoggedKeySuffix, program.fileName.c_str(), foggedText);
    }
    // A form that cannot be made is not asked for again: the plain program draws unfogged.
    program.fogged = fogged ? fogged : &program;
    if (fogged)
        fogged->fogged = fogged;
    return program.fogged;
}

void ProgramCache::Bind(const ProgramPair& plainPair, bool fog)
{
    if (!plainPair.vertex || !plainPair.fragment) {
        LogError("ProgramCache: pair without a program refused");
        return;
    }
    const ProgramPair pair = fog ? ProgramPair{GetFoggedProgram(kVertexTarget, *plainPair.vertex),
                                               GetFoggedProgram(kFragmentTarget, *plainPair.fragment)}
                                 : plainPair;
    if (!targetsEnabled) {
        gl.Enable(GL_VERTEX_PROGRAM_ARB);
        gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
        targetsEnabled = true;
    }
    bool changed = false;
    if (pair.vertex->id != boundVertexId) {
        gl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, pair.vertex->id);
        boundVertexId = pair.vertex->id;
        changed = true;
    }
    if (pair.fragment->id != boundFragmentId) {
        gl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, pair.fragment->id);
        boundFragmentId = pair.fragment->id;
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
    auto pair = std::make_unique<ProgramPair>();
    pair->vertex = Load(kVertexTarget, vertexFile);
    pair->fragment = Load(kFragmentTarget, fragmentFile);
    if (!pair->vertex || !pair->fragment)
        *pair = flatPair;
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

void ProgramCache::Clear()
{
    // Without entry points the context is gone and its programs with it.
    const bool canDelete = gl.DeleteProgramsARB != nullptr;
    for (ProgramMap* programs : {&vertexPrograms, &fragmentPrograms}) {
        for (auto& entry : *programs) {
            if (canDelete) {
                const GLuint id = entry.second->id;
                gl.DeleteProgramsARB(1, &id);
            }
        }
        programs->clear();
    }
    flatPair = ProgramPair{};
    boundVertexId = 0;
    boundFragmentId = 0;
    targetsEnabled = false;
}
