// The OpenGL ES 3.0 entry points the renderer uses, in one table filled through the context's
// get-proc-address (SDL, EGL or the browser): no link-time dependency on a GL library.
//
// Each field is named exactly after the GL function it holds, so `gl.glDrawArrays(...)` reads as
// the GL call it is. Only ES 3.0 functions are listed: the same code runs on WebGL2.
#pragma once

#ifndef GL_GLES_PROTOTYPES
// Set before gl3.h is included, so that the header supplies the constants and the function pointer
// types but declares no functions. A call that bypasses the table then fails to compile rather
// than asking the linker for a GL library. The guard keeps a value the build has already chosen,
// and a source file that includes gl3.h ahead of this header gets that header's own default
// instead.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <string>

namespace lt {

// The single list behind both the fields and their loading: the argument X is a macro that is
// expanded once for each row with a pointer type and a name. To add a function, add one row, and
// the field and its lookup follow. The name is also turned into the string given to the loader, so
// it must be spelled exactly as GL spells it. The type must belong to that name, because load()
// casts whatever address it receives and a mismatched pair would still compile. Every row but the
// last ends in a backslash.
#define LT_GL_FUNCTIONS(X)                                                   \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                 \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                           \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                         \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                   \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                           \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                       \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                     \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)             \
    X(PFNGLCLEARPROC, glClear)                                               \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                     \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                               \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                 \
    X(PFNGLCULLFACEPROC, glCullFace)                                         \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                     \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                               \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                   \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                 \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                     \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                       \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                       \
    X(PFNGLDISABLEPROC, glDisable)                                           \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                     \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)                   \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                 \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)               \
    X(PFNGLENABLEPROC, glEnable)                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)           \
    X(PFNGLFINISHPROC, glFinish)                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                 \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                       \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                     \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                             \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                           \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                         \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                           \
    X(PFNGLGETERRORPROC, glGetError)                                         \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv) \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                       \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                 \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                         \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                   \
    X(PFNGLGETSTRINGPROC, glGetString)                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                   \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                   \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                               \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                     \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                     \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                   \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
    X(PFNGLSCISSORPROC, glScissor)                                           \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                 \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                     \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                               \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                               \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                       \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                       \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                       \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                     \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                     \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                         \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                     \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                             \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                   \
    X(PFNGLVIEWPORTPROC, glViewport)

// A plain table of function pointers that owns nothing. The entries start null, so no GL function
// may be called through it until load() has returned true; after a false return some may be set
// and others not. The addresses come from the loader's library and are of use only while that
// stays loaded, which is why EglOffscreen keeps its library beside its table. Copying the table
// copies the pointers and loads nothing.
struct GlApi {
// Turns a row into a field: X(PFNGLCLEARPROC, glClear) becomes PFNGLCLEARPROC glClear = nullptr.
// The macro is undefined again straight after use, so it does not leak into files that include
// this header.
#define LT_GL_FIELD(type, name) type name = nullptr;
    // The fields stand in the order of the rows, and load() asks for them in that order too, so
    // the name it reports is the first in the list that the loader could not find. With
    // glActiveTexture on top, a loader that finds nothing reports that one.
    LT_GL_FUNCTIONS(LT_GL_FIELD)
#undef LT_GL_FIELD

    // Whether the context is OpenGL ES (shaders say `#version 300 es`) or desktop GL 3.3 core
    // (`#version 330 core`); the shader bodies are the same.
    bool es = true;

    using Loader = void* (*)(const char* name, void* user);
    // Fills every entry through the loader. False, with the first missing name in *missing, when
    // the context lacks one: the renderer cannot run on it.
    bool load(Loader loader, void* user, std::string* missing);

    // The first line every shader starts with on this context.
    const char* shader_header() const;
};

}  // namespace lt
