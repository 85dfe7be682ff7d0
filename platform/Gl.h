#pragma once
// The OpenGL entry points of the engine, loaded by name from the current context's driver.
//
// Nothing in the program calls libGL directly: every function it uses is a pointer in the one
// global table `gl`, filled after the window's context is made current:
//
//     LoadGlCoreEntryPoints();                     // GL 1.1 to 1.3: false when the driver lacks one
//     if (HasGlExtension(extensions, "GL_ARB_occlusion_query")) LoadGlOcclusionQueryEntryPoints();
//     gl.Clear(GL_COLOR_BUFFER_BIT);
//
// The member names are the GL names without their "gl" prefix. The extension groups are loaded
// only after their extension was found in the extension string; until then their pointers are
// null, and a null `gl.GenQueriesARB` is how the program tells that occlusion queries are missing.
// Only platform/ and the device code of engine/ include this header.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <vector>

struct GlEntryPoints {
    // GL 1.1 (the fixed-function core).
    decltype(&::glAlphaFunc) AlphaFunc;
    decltype(&::glBegin) Begin;
    decltype(&::glBindTexture) BindTexture;
    decltype(&::glBlendFunc) BlendFunc;
    decltype(&::glClear) Clear;
    decltype(&::glClearColor) ClearColor;
    decltype(&::glClearDepth) ClearDepth;
    decltype(&::glClearStencil) ClearStencil;
    decltype(&::glClipPlane) ClipPlane;
    decltype(&::glColor4f) Color4f;
    decltype(&::glColor4ub) Color4ub;
    decltype(&::glColorMask) ColorMask;
    decltype(&::glColorPointer) ColorPointer;
    decltype(&::glCopyTexSubImage2D) CopyTexSubImage2D;
    decltype(&::glCullFace) CullFace;
    decltype(&::glDeleteTextures) DeleteTextures;
    decltype(&::glDepthFunc) DepthFunc;
    decltype(&::glDepthMask) DepthMask;
    decltype(&::glDepthRange) DepthRange;
    decltype(&::glDisable) Disable;
    decltype(&::glDisableClientState) DisableClientState;
    decltype(&::glDrawArrays) DrawArrays;
    decltype(&::glDrawBuffer) DrawBuffer;
    decltype(&::glDrawElements) DrawElements;
    decltype(&::glEnable) Enable;
    decltype(&::glEnableClientState) EnableClientState;
    decltype(&::glEnd) End;
    decltype(&::glFinish) Finish;
    decltype(&::glFlush) Flush;
    decltype(&::glFogf) Fogf;
    decltype(&::glFogfv) Fogfv;
    decltype(&::glFogi) Fogi;
    decltype(&::glFrontFace) FrontFace;
    decltype(&::glGenTextures) GenTextures;
    decltype(&::glGetError) GetError;
    decltype(&::glGetFloatv) GetFloatv;
    decltype(&::glGetIntegerv) GetIntegerv;
    decltype(&::glGetLightfv) GetLightfv;
    decltype(&::glGetString) GetString;
    decltype(&::glGetTexImage) GetTexImage;
    decltype(&::glGetTexLevelParameteriv) GetTexLevelParameteriv;
    decltype(&::glGetTexEnviv) GetTexEnviv;
    decltype(&::glHint) Hint;
    decltype(&::glIsEnabled) IsEnabled;
    decltype(&::glLightModelfv) LightModelfv;
    decltype(&::glLightfv) Lightfv;
    decltype(&::glLineWidth) LineWidth;
    decltype(&::glLoadIdentity) LoadIdentity;
    decltype(&::glLoadMatrixf) LoadMatrixf;
    decltype(&::glMaterialfv) Materialfv;
    decltype(&::glMatrixMode) MatrixMode;
    decltype(&::glMultMatrixf) MultMatrixf;
    decltype(&::glNormal3f) Normal3f;
    decltype(&::glNormalPointer) NormalPointer;
    decltype(&::glOrtho) Ortho;
    decltype(&::glPixelStorei) PixelStorei;
    decltype(&::glPointSize) PointSize;
    decltype(&::glPolygonMode) PolygonMode;
    decltype(&::glPolygonOffset) PolygonOffset;
    decltype(&::glPopAttrib) PopAttrib;
    decltype(&::glPopMatrix) PopMatrix;
    decltype(&::glPushAttrib) PushAttrib;
    decltype(&::glPushMatrix) PushMatrix;
    decltype(&::glReadBuffer) ReadBuffer;
    decltype(&::glReadPixels) ReadPixels;
    decltype(&::glRotatef) Rotatef;
    decltype(&::glScalef) Scalef;
    decltype(&::glScissor) Scissor;
    decltype(&::glShadeModel) ShadeModel;
    decltype(&::glStencilFunc) StencilFunc;
    decltype(&::glStencilMask) StencilMask;
    decltype(&::glStencilOp) StencilOp;
    decltype(&::glTexCoord2f) TexCoord2f;
    decltype(&::glTexCoordPointer) TexCoordPointer;
    decltype(&::glTexEnvf) TexEnvf;
    decltype(&::glTexEnvi) TexEnvi;
    decltype(&::glTexEnvfv) TexEnvfv;
    decltype(&::glTexImage2D) TexImage2D;
    decltype(&::glTexParameterf) TexParameterf;
    decltype(&::glTexParameteri) TexParameteri;
    decltype(&::glTexSubImage2D) TexSubImage2D;
    decltype(&::glTranslatef) Translatef;
    decltype(&::glVertex2f) Vertex2f;
    decltype(&::glVertex3f) Vertex3f;
    decltype(&::glVertexPointer) VertexPointer;
    decltype(&::glViewport) Viewport;

    // GL 1.2 and GL_ARB_multitexture (both part of the required core).
    PFNGLTEXIMAGE3DPROC TexImage3D;
    PFNGLDRAWRANGEELEMENTSPROC DrawRangeElements;
    PFNGLACTIVETEXTUREARBPROC ActiveTextureARB;
    PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTextureARB;
    PFNGLMULTITEXCOORD2FARBPROC MultiTexCoord2fARB;

    // GL_ARB_vertex_buffer_object.
    PFNGLGENBUFFERSARBPROC GenBuffersARB;
    PFNGLBINDBUFFERARBPROC BindBufferARB;
    PFNGLBUFFERDATAARBPROC BufferDataARB;
    PFNGLBUFFERSUBDATAARBPROC BufferSubDataARB;
    PFNGLDELETEBUFFERSARBPROC DeleteBuffersARB;

    // GL_ARB_vertex_program and GL_ARB_fragment_program.
    PFNGLVERTEXATTRIBPOINTERARBPROC VertexAttribPointerARB;
    PFNGLENABLEVERTEXATTRIBARRAYARBPROC EnableVertexAttribArrayARB;
    PFNGLDISABLEVERTEXATTRIBARRAYARBPROC DisableVertexAttribArrayARB;
    PFNGLPROGRAMSTRINGARBPROC ProgramStringARB;
    PFNGLBINDPROGRAMARBPROC BindProgramARB;
    PFNGLDELETEPROGRAMSARBPROC DeleteProgramsARB;
    PFNGLGENPROGRAMSARBPROC GenProgramsARB;
    PFNGLPROGRAMENVPARAMETER4DARBPROC ProgramEnvParameter4dARB;
    PFNGLPROGRAMENVPARAMETER4DVARBPROC ProgramEnvParameter4dvARB;
    PFNGLPROGRAMENVPARAMETER4FARBPROC ProgramEnvParameter4fARB;
    PFNGLPROGRAMENVPARAMETER4FVARBPROC ProgramEnvParameter4fvARB;
    PFNGLPROGRAMLOCALPARAMETER4DARBPROC ProgramLocalParameter4dARB;
    PFNGLPROGRAMLOCALPARAMETER4DVARBPROC ProgramLocalParameter4dvARB;
    PFNGLPROGRAMLOCALPARAMETER4FARBPROC ProgramLocalParameter4fARB;
    PFNGLPROGRAMLOCALPARAMETER4FVARBPROC ProgramLocalParameter4fvARB;
    PFNGLGETPROGRAMENVPARAMETERDVARBPROC GetProgramEnvParameterdvARB;
    PFNGLGETPROGRAMENVPARAMETERFVARBPROC GetProgramEnvParameterfvARB;
    PFNGLGETPROGRAMLOCALPARAMETERDVARBPROC GetProgramLocalParameterdvARB;
    PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC GetProgramLocalParameterfvARB;
    PFNGLGETPROGRAMIVARBPROC GetProgramivARB;
    PFNGLGETPROGRAMSTRINGARBPROC GetProgramStringARB;
    PFNGLGETVERTEXATTRIBDVARBPROC GetVertexAttribdvARB;
    PFNGLGETVERTEXATTRIBFVARBPROC GetVertexAttribfvARB;
    PFNGLGETVERTEXATTRIBIVARBPROC GetVertexAttribivARB;
    PFNGLGETVERTEXATTRIBPOINTERVARBPROC GetVertexAttribPointervARB;
    PFNGLISPROGRAMARBPROC IsProgramARB;

    // GL_ARB_texture_compression.
    PFNGLCOMPRESSEDTEXIMAGE1DARBPROC CompressedTexImage1DARB;
    PFNGLCOMPRESSEDTEXIMAGE2DARBPROC CompressedTexImage2DARB;
    PFNGLCOMPRESSEDTEXIMAGE3DARBPROC CompressedTexImage3DARB;
    PFNGLGETCOMPRESSEDTEXIMAGEARBPROC GetCompressedTexImageARB;

    // GL_ARB_occlusion_query (optional: null when missing).
    PFNGLGENQUERIESARBPROC GenQueriesARB;
    PFNGLDELETEQUERIESARBPROC DeleteQueriesARB;
    PFNGLISQUERYARBPROC IsQueryARB;
    PFNGLBEGINQUERYARBPROC BeginQueryARB;
    PFNGLENDQUERYARBPROC EndQueryARB;
    PFNGLGETQUERYIVARBPROC GetQueryivARB;
    PFNGLGETQUERYOBJECTIVARBPROC GetQueryObjectivARB;
    PFNGLGETQUERYOBJECTUIVARBPROC GetQueryObjectuivARB;

    // GL_EXT_stencil_two_side and GL_ATI_separate_stencil (optional).
    PFNGLACTIVESTENCILFACEEXTPROC ActiveStencilFaceEXT;
    PFNGLSTENCILOPSEPARATEATIPROC StencilOpSeparateATI;
    PFNGLSTENCILFUNCSEPARATEATIPROC StencilFuncSeparateATI;

    // GL_EXT_framebuffer_object (optional).
    PFNGLGENFRAMEBUFFERSEXTPROC GenFramebuffersEXT;
    PFNGLDELETEFRAMEBUFFERSEXTPROC DeleteFramebuffersEXT;
    PFNGLBINDFRAMEBUFFEREXTPROC BindFramebufferEXT;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC FramebufferTexture2DEXT;
    PFNGLGENRENDERBUFFERSEXTPROC GenRenderbuffersEXT;
    PFNGLDELETERENDERBUFFERSEXTPROC DeleteRenderbuffersEXT;
    PFNGLBINDRENDERBUFFEREXTPROC BindRenderbufferEXT;
    PFNGLRENDERBUFFERSTORAGEEXTPROC RenderbufferStorageEXT;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC FramebufferRenderbufferEXT;
    // GL_EXT_framebuffer_blit (optional).
    PFNGLBLITFRAMEBUFFEREXTPROC BlitFramebufferEXT;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC CheckFramebufferStatusEXT;
};

// The entry points of the current context. All null until loaded.
extern GlEntryPoints gl;

// The driver's address of a GL function by name; needs a current context. Null when unknown.
// (Some drivers hand out a dispatch stub for any name: presence is told by the extension string.)
void* GetGlProcAddress(const char* name);

// Each group loader fills its part of `gl` and returns false, after logging
// "OpenGL entry point missing: %s" for the first name the driver does not know.
bool LoadGlCoreEntryPoints();             // GL 1.1, glTexImage3D, glDrawRangeElements, multitexture
bool LoadGlBufferObjectEntryPoints();     // GL_ARB_vertex_buffer_object
bool LoadGlProgramEntryPoints();          // GL_ARB_vertex_program (and the fragment program)
bool LoadGlTextureCompressionEntryPoints();  // GL_ARB_texture_compression
bool LoadGlOcclusionQueryEntryPoints();   // GL_ARB_occlusion_query
bool LoadGlStencilTwoSideEntryPoints();   // GL_EXT_stencil_two_side
bool LoadGlSeparateStencilEntryPoints();  // GL_ATI_separate_stencil
bool LoadGlFramebufferObjectEntryPoints();  // GL_EXT_framebuffer_object
bool LoadGlFramebufferBlitEntryPoints();    // GL_EXT_framebuffer_blit
// Forgets every entry point (the context is gone).
void ClearGlEntryPoints();

// Whether name appears as a whole entry of a space-separated extension list. The list is read
// in place (it is several kilobytes long and is never copied).
bool HasGlExtension(const char* extensions, const char* name);

// Reads the colour buffer that is being drawn (the back buffer, before the swap) as RGBA bytes,
// rows bottom-up, width * height * 4 bytes. False when no context is current.
bool ReadFramebufferRgba(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba);
