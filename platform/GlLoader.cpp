#include "platform/Gl.h"

#include "core/Log.h"

#include <SDL2/SDL.h>

#include <cstring>

GlEntryPoints gl;

namespace {

// Fills one pointer; remembers the first name that could not be found.
class Loader {
public:
    template <class Function>
    void operator()(Function& slot, const char* name)
    {
        slot = reinterpret_cast<Function>(GetGlProcAddress(name));
        if (!slot && !missing)
            missing = name;
    }

    bool Finish() const
    {
        if (missing)
            LogError("OpenGL entry point missing: %s", missing);
        return missing == nullptr;
    }

private:
    const char* missing = nullptr;
};

}  // namespace

void* GetGlProcAddress(const char* name)
{
    if (!SDL_GL_GetCurrentContext())
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

bool LoadGlCoreEntryPoints()
{
    Loader load;
    load(gl.AlphaFunc, "glAlphaFunc");
    load(gl.Begin, "glBegin");
    load(gl.BindTexture, "glBindTexture");
    load(gl.BlendFunc, "glBlendFunc");
    load(gl.Clear, "glClear");
    load(gl.ClearColor, "glClearColor");
    load(gl.ClearDepth, "glClearDepth");
    load(gl.ClearStencil, "glClearStencil");
    load(gl.ClipPlane, "glClipPlane");
    load(gl.Color4f, "glColor4f");
    load(gl.Color4ub, "glColor4ub");
    load(gl.ColorMask, "glColorMask");
    load(gl.ColorPointer, "glColorPointer");
    load(gl.CopyTexSubImage2D, "glCopyTexSubImage2D");
    load(gl.CullFace, "glCullFace");
    load(gl.DeleteTextures, "glDeleteTextures");
    load(gl.DepthFunc, "glDepthFunc");
    load(gl.DepthMask, "glDepthMask");
    load(gl.DepthRange, "glDepthRange");
    load(gl.Disable, "glDisable");
    load(gl.DisableClientState, "glDisableClientState");
    load(gl.DrawArrays, "glDrawArrays");
    load(gl.DrawBuffer, "glDrawBuffer");
    load(gl.DrawElements, "glDrawElements");
    load(gl.Enable, "glEnable");
    load(gl.EnableClientState, "glEnableClientState");
    load(gl.End, "glEnd");
    load(gl.Finish, "glFinish");
    load(gl.Flush, "glFlush");
    load(gl.Fogf, "glFogf");
    load(gl.Fogfv, "glFogfv");
    load(gl.Fogi, "glFogi");
    load(gl.FrontFace, "glFrontFace");
    load(gl.GenTextures, "glGenTextures");
    load(gl.GetError, "glGetError");
    load(gl.GetFloatv, "glGetFloatv");
    load(gl.GetIntegerv, "glGetIntegerv");
    load(gl.GetLightfv, "glGetLightfv");
    load(gl.GetString, "glGetString");
    load(gl.GetTexImage, "glGetTexImage");
    load(gl.GetTexLevelParameteriv, "glGetTexLevelParameteriv");
    load(gl.GetTexEnviv, "glGetTexEnviv");
    load(gl.Hint, "glHint");
    load(gl.IsEnabled, "glIsEnabled");
    load(gl.LightModelfv, "glLightModelfv");
    load(gl.Lightfv, "glLightfv");
    load(gl.LineWidth, "glLineWidth");
    load(gl.LoadIdentity, "glLoadIdentity");
    load(gl.LoadMatrixf, "glLoadMatrixf");
    load(gl.Materialfv, "glMaterialfv");
    load(gl.MatrixMode, "glMatrixMode");
    load(gl.MultMatrixf, "glMultMatrixf");
    load(gl.Normal3f, "glNormal3f");
    load(gl.NormalPointer, "glNormalPointer");
    load(gl.Ortho, "glOrtho");
    load(gl.PixelStorei, "glPixelStorei");
    load(gl.PointSize, "glPointSize");
    load(gl.PolygonMode, "glPolygonMode");
    load(gl.PolygonOffset, "glPolygonOffset");
    load(gl.PopAttrib, "glPopAttrib");
    load(gl.PopMatrix, "glPopMatrix");
    load(gl.PushAttrib, "glPushAttrib");
    load(gl.PushMatrix, "glPushMatrix");
    load(gl.ReadBuffer, "glReadBuffer");
    load(gl.ReadPixels, "glReadPixels");
    load(gl.Rotatef, "glRotatef");
    load(gl.Scalef, "glScalef");
    load(gl.Scissor, "glScissor");
    load(gl.ShadeModel, "glShadeModel");
    load(gl.StencilFunc, "glStencilFunc");
    load(gl.StencilMask, "glStencilMask");
    load(gl.StencilOp, "glStencilOp");
    load(gl.TexCoord2f, "glTexCoord2f");
    load(gl.TexCoordPointer, "glTexCoordPointer");
    load(gl.TexEnvf, "glTexEnvf");
    load(gl.TexEnvi, "glTexEnvi");
    load(gl.TexEnvfv, "glTexEnvfv");
    load(gl.TexImage2D, "glTexImage2D");
    load(gl.TexParameterf, "glTexParameterf");
    load(gl.TexParameteri, "glTexParameteri");
    load(gl.TexSubImage2D, "glTexSubImage2D");
    load(gl.Translatef, "glTranslatef");
    load(gl.Vertex2f, "glVertex2f");
    load(gl.Vertex3f, "glVertex3f");
    load(gl.VertexPointer, "glVertexPointer");
    load(gl.Viewport, "glViewport");
    load(gl.TexImage3D, "glTexImage3D");
    load(gl.DrawRangeElements, "glDrawRangeElements");
    load(gl.ActiveTextureARB, "glActiveTextureARB");
    load(gl.ClientActiveTextureARB, "glClientActiveTextureARB");
    load(gl.MultiTexCoord2fARB, "glMultiTexCoord2fARB");
    return load.Finish();
}

bool LoadGlBufferObjectEntryPoints()
{
    Loader load;
    load(gl.GenBuffersARB, "glGenBuffersARB");
    load(gl.BindBufferARB, "glBindBufferARB");
    load(gl.BufferDataARB, "glBufferDataARB");
    load(gl.BufferSubDataARB, "glBufferSubDataARB");
    load(gl.DeleteBuffersARB, "glDeleteBuffersARB");
    return load.Finish();
}

bool LoadGlProgramEntryPoints()
{
    Loader load;
    load(gl.VertexAttribPointerARB, "glVertexAttribPointerARB");
    load(gl.EnableVertexAttribArrayARB, "glEnableVertexAttribArrayARB");
    load(gl.DisableVertexAttribArrayARB, "glDisableVertexAttribArrayARB");
    load(gl.ProgramStringARB, "glProgramStringARB");
    load(gl.BindProgramARB, "glBindProgramARB");
    load(gl.DeleteProgramsARB, "glDeleteProgramsARB");
    load(gl.GenProgramsARB, "glGenProgramsARB");
    load(gl.ProgramEnvParameter4dARB, "glProgramEnvParameter4dARB");
    load(gl.ProgramEnvParameter4dvARB, "glProgramEnvParameter4dvARB");
    load(gl.ProgramEnvParameter4fARB, "glProgramEnvParameter4fARB");
    load(gl.ProgramEnvParameter4fvARB, "glProgramEnvParameter4fvARB");
    load(gl.ProgramLocalParameter4dARB, "glProgramLocalParameter4dARB");
    load(gl.ProgramLocalParameter4dvARB, "glProgramLocalParameter4dvARB");
    load(gl.ProgramLocalParameter4fARB, "glProgramLocalParameter4fARB");
    load(gl.ProgramLocalParameter4fvARB, "glProgramLocalParameter4fvARB");
    load(gl.GetProgramEnvParameterdvARB, "glGetProgramEnvParameterdvARB");
    load(gl.GetProgramEnvParameterfvARB, "glGetProgramEnvParameterfvARB");
    load(gl.GetProgramLocalParameterdvARB, "glGetProgramLocalParameterdvARB");
    load(gl.GetProgramLocalParameterfvARB, "glGetProgramLocalParameterfvARB");
    load(gl.GetProgramivARB, "glGetProgramivARB");
    load(gl.GetProgramStringARB, "glGetProgramStringARB");
    load(gl.GetVertexAttribdvARB, "glGetVertexAttribdvARB");
    load(gl.GetVertexAttribfvARB, "glGetVertexAttribfvARB");
    load(gl.GetVertexAttribivARB, "glGetVertexAttribivARB");
    load(gl.GetVertexAttribPointervARB, "glGetVertexAttribPointervARB");
    load(gl.IsProgramARB, "glIsProgramARB");
    return load.Finish();
}

bool LoadGlTextureCompressionEntryPoints()
{
    Loader load;
    load(gl.CompressedTexImage1DARB, "glCompressedTexImage1DARB");
    load(gl.CompressedTexImage2DARB, "glCompressedTexImage2DARB");
    load(gl.CompressedTexImage3DARB, "glCompressedTexImage3DARB");
    load(gl.GetCompressedTexImageARB, "glGetCompressedTexImageARB");
    return load.Finish();
}

bool LoadGlOcclusionQueryEntryPoints()
{
    Loader load;
    load(gl.GenQueriesARB, "glGenQueriesARB");
    load(gl.DeleteQueriesARB, "glDeleteQueriesARB");
    load(gl.IsQueryARB, "glIsQueryARB");
    load(gl.BeginQueryARB, "glBeginQueryARB");
    load(gl.EndQueryARB, "glEndQueryARB");
    load(gl.GetQueryivARB, "glGetQueryivARB");
    load(gl.GetQueryObjectivARB, "glGetQueryObjectivARB");
    load(gl.GetQueryObjectuivARB, "glGetQueryObjectuivARB");
    return load.Finish();
}

bool LoadGlStencilTwoSideEntryPoints()
{
    Loader load;
    load(gl.ActiveStencilFaceEXT, "glActiveStencilFaceEXT");
    return load.Finish();
}

bool LoadGlSeparateStencilEntryPoints()
{
    Loader load;
    load(gl.StencilOpSeparateATI, "glStencilOpSeparateATI");
    load(gl.StencilFuncSeparateATI, "glStencilFuncSeparateATI");
    return load.Finish();
}

bool LoadGlFramebufferObjectEntryPoints()
{
    Loader load;
    load(gl.GenFramebuffersEXT, "glGenFramebuffersEXT");
    load(gl.DeleteFramebuffersEXT, "glDeleteFramebuffersEXT");
    load(gl.BindFramebufferEXT, "glBindFramebufferEXT");
    load(gl.FramebufferTexture2DEXT, "glFramebufferTexture2DEXT");
    load(gl.GenRenderbuffersEXT, "glGenRenderbuffersEXT");
    load(gl.DeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT");
    load(gl.BindRenderbufferEXT, "glBindRenderbufferEXT");
    load(gl.RenderbufferStorageEXT, "glRenderbufferStorageEXT");
    load(gl.FramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT");
    load(gl.CheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT");
    return load.Finish();
}

bool LoadGlFramebufferBlitEntryPoints()
{
    Loader load;
    load(gl.BlitFramebufferEXT, "glBlitFramebufferEXT");
    return load.Finish();
}

void ClearGlEntryPoints()
{
    gl = GlEntryPoints{};
}

bool HasGlExtension(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
        // A match counts only between separators: "GL_EXT_bgra" must not be found in "GL_EXT_bgra2".
        const bool startsEntry = p == extensions || p[-1] == ' ';
        const bool endsEntry = p[length] == '\0' || p[length] == ' ';
        if (startsEntry && endsEntry)
            return true;
    }
    return false;
}

bool ReadFramebufferRgba(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba)
{
    if (!SDL_GL_GetCurrentContext() || !gl.ReadPixels || width <= 0 || height <= 0)
        return false;
    // Read what is being drawn: the back buffer of a double-buffered window, else the only one.
    GLint drawBuffer = GL_BACK;
    gl.GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    gl.ReadBuffer(static_cast<GLenum>(drawBuffer));
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}
