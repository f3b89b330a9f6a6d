// Lets engine sources write GL calls by their GL names, so that the text a
// GL_CHECK logs is exactly the call as written. Include only from .cc files
// of the core, never from a header: the names become macros for the table.
#pragma once

#include "engine/gl/gl_functions.h"

// Replaces each plain GL name with the matching pointer in the g_gl table, so glClear(mask) in an
// engine source becomes a call through ::velkor::g_gl.glClear. A macro is not expanded again
// inside its own result, which is why the member name survives. The include above has to come
// first: these macros would rewrite the names while GlFunctions is being declared. Calls work only
// after LoadGlFunctions has filled the table.
#define glGetError ::velkor::g_gl.glGetError
#define glClear ::velkor::g_gl.glClear
#define glClearColor ::velkor::g_gl.glClearColor
#define glDrawElements ::velkor::g_gl.glDrawElements
#define glViewport ::velkor::g_gl.glViewport
#define glEnable ::velkor::g_gl.glEnable
#define glDisable ::velkor::g_gl.glDisable
#define glBlendFunc ::velkor::g_gl.glBlendFunc
#define glBindTexture ::velkor::g_gl.glBindTexture
#define glGenTextures ::velkor::g_gl.glGenTextures
#define glDeleteTextures ::velkor::g_gl.glDeleteTextures
#define glIsTexture ::velkor::g_gl.glIsTexture
#define glTexParameteri ::velkor::g_gl.glTexParameteri
#define glTexImage2D ::velkor::g_gl.glTexImage2D
#define glTexSubImage2D ::velkor::g_gl.glTexSubImage2D
#define glPixelStorei ::velkor::g_gl.glPixelStorei
// From here the names belong to the extension list in gl_functions.h; callers see no difference,
// as both lists fill the same table.
#define glActiveTexture ::velkor::g_gl.glActiveTexture
#define glAttachShader ::velkor::g_gl.glAttachShader
#define glBindAttribLocation ::velkor::g_gl.glBindAttribLocation
#define glCompileShader ::velkor::g_gl.glCompileShader
#define glCreateProgram ::velkor::g_gl.glCreateProgram
#define glCreateShader ::velkor::g_gl.glCreateShader
#define glDeleteProgram ::velkor::g_gl.glDeleteProgram
#define glDeleteShader ::velkor::g_gl.glDeleteShader
#define glEnableVertexAttribArray ::velkor::g_gl.glEnableVertexAttribArray
#define glGetProgramiv ::velkor::g_gl.glGetProgramiv
#define glGetProgramInfoLog ::velkor::g_gl.glGetProgramInfoLog
#define glGetShaderiv ::velkor::g_gl.glGetShaderiv
#define glGetShaderInfoLog ::velkor::g_gl.glGetShaderInfoLog
#define glGetUniformLocation ::velkor::g_gl.glGetUniformLocation
#define glLinkProgram ::velkor::g_gl.glLinkProgram
#define glShaderSource ::velkor::g_gl.glShaderSource
#define glUseProgram ::velkor::g_gl.glUseProgram
#define glUniform1i ::velkor::g_gl.glUniform1i
#define glUniform2i ::velkor::g_gl.glUniform2i
#define glUniform3i ::velkor::g_gl.glUniform3i
#define glUniform4i ::velkor::g_gl.glUniform4i
#define glUniform1f ::velkor::g_gl.glUniform1f
#define glUniform2f ::velkor::g_gl.glUniform2f
#define glUniform3f ::velkor::g_gl.glUniform3f
#define glUniform4f ::velkor::g_gl.glUniform4f
#define glVertexAttribPointer ::velkor::g_gl.glVertexAttribPointer
#define glGenFramebuffers ::velkor::g_gl.glGenFramebuffers
#define glDeleteFramebuffers ::velkor::g_gl.glDeleteFramebuffers
// GlFramebuffer records the bound id in g_gl_caches before this call. Binding without updating the
// cache could make a later Bind skip a call it needs.
#define glBindFramebuffer ::velkor::g_gl.glBindFramebuffer
#define glFramebufferTexture2D ::velkor::g_gl.glFramebufferTexture2D
// Returns a value, so a caller that needs it must call it outside GL_CHECK, whose do-while block
// yields nothing.
#define glCheckFramebufferStatus ::velkor::g_gl.glCheckFramebufferStatus
#define glBlendFuncSeparate ::velkor::g_gl.glBlendFuncSeparate
#define glGenBuffers ::velkor::g_gl.glGenBuffers
#define glDeleteBuffers ::velkor::g_gl.glDeleteBuffers
#define glBindBuffer ::velkor::g_gl.glBindBuffer
#define glBufferData ::velkor::g_gl.glBufferData
#define glBufferSubData ::velkor::g_gl.glBufferSubData
