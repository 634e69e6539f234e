// Decides which OpenGL extension groups the running driver can serve and keeps the addresses of
// their entry points for later lookup by name. init_extensions drives it with a current context:
// it stores the core addresses, reads the GL strings, lets decideGroups set the flags, then picks
// the wrap table and prints a report. One constant table, kGroups, ties each flag to its
// entry-point names, core version and extension names. Addresses lie in apGroupEntry in the order
// that table is walked, so decideGroups, term_extensions and getEntryPoint must all count slots
// the same way. Until init_extensions has run, flags and addresses hold no driver data.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/glh_helper.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "core/nuvoset/Platform.h"
#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/gl/glh_util.h"
#include "engine/render/gl/sRender.h"

namespace ko {

// Static storage is zeroed before the constructor runs, and the constructor sets no member, so
// before init_extensions each flag is false, each stored address is null and both strings are
// null.
glh_helper g_glh_helper;

// The tables below keep the layout they were written in: packed names, one group a row.
// clang-format off
// The GL 1.0 and 1.1 entry points, glAccum to glViewport.
const char* const glh_helper::kCoreEntryNames[kCORE_ENTRY_POINTS] = {
    "glAccum", "glAlphaFunc", "glAreTexturesResident", "glArrayElement", "glBegin", "glBindTexture",
    "glBitmap", "glBlendFunc", "glCallList", "glCallLists", "glClear", "glClearAccum",
    "glClearColor", "glClearDepth", "glClearIndex", "glClearStencil", "glClipPlane", "glColor3b",
    "glColor3bv", "glColor3d", "glColor3dv", "glColor3f", "glColor3fv", "glColor3i", "glColor3iv",
    "glColor3s", "glColor3sv", "glColor3ub", "glColor3ubv", "glColor3ui", "glColor3uiv",
    "glColor3us", "glColor3usv", "glColor4b", "glColor4bv", "glColor4d", "glColor4dv", "glColor4f",
    "glColor4fv", "glColor4i", "glColor4iv", "glColor4s", "glColor4sv", "glColor4ub", "glColor4ubv",
    "glColor4ui", "glColor4uiv", "glColor4us", "glColor4usv", "glColorMask", "glColorMaterial",
    "glColorPointer", "glCopyPixels", "glCopyTexImage1D", "glCopyTexImage2D", "glCopyTexSubImage1D",
    "glCopyTexSubImage2D", "glCullFace", "glDeleteLists", "glDeleteTextures", "glDepthFunc",
    "glDepthMask", "glDepthRange", "glDisable", "glDisableClientState", "glDrawArrays",
    "glDrawBuffer", "glDrawElements", "glDrawPixels", "glEdgeFlag", "glEdgeFlagPointer",
    "glEdgeFlagv", "glEnable", "glEnableClientState", "glEnd", "glEndList", "glEvalCoord1d",
    "glEvalCoord1dv", "glEvalCoord1f", "glEvalCoord1fv", "glEvalCoord2d", "glEvalCoord2dv",
    "glEvalCoord2f", "glEvalCoord2fv", "glEvalMesh1", "glEvalMesh2", "glEvalPoint1", "glEvalPoint2",
    "glFeedbackBuffer", "glFinish", "glFlush", "glFogf", "glFogfv", "glFogi", "glFogiv",
    "glFrontFace", "glFrustum", "glGenLists", "glGenTextures", "glGetBooleanv", "glGetClipPlane",
    "glGetDoublev", "glGetError", "glGetFloatv", "glGetIntegerv", "glGetLightfv", "glGetLightiv",
    "glGetMapdv", "glGetMapfv", "glGetMapiv", "glGetMaterialfv", "glGetMaterialiv",
    "glGetPixelMapfv", "glGetPixelMapuiv", "glGetPixelMapusv", "glGetPointerv",
    "glGetPolygonStipple", "glGetString", "glGetTexEnvfv", "glGetTexEnviv", "glGetTexGendv",
    "glGetTexGenfv", "glGetTexGeniv", "glGetTexImage", "glGetTexLevelParameterfv",
    "glGetTexLevelParameteriv", "glGetTexParameterfv", "glGetTexParameteriv", "glHint",
    "glIndexMask", "glIndexPointer", "glIndexd", "glIndexdv", "glIndexf", "glIndexfv", "glIndexi",
    "glIndexiv", "glIndexs", "glIndexsv", "glIndexub", "glIndexubv", "glInitNames",
    "glInterleavedArrays", "glIsEnabled", "glIsList", "glIsTexture", "glLightModelf",
    "glLightModelfv", "glLightModeli", "glLightModeliv", "glLightf", "glLightfv", "glLighti",
    "glLightiv", "glLineStipple", "glLineWidth", "glListBase", "glLoadIdentity", "glLoadMatrixd",
    "glLoadMatrixf", "glLoadName", "glLogicOp", "glMap1d", "glMap1f", "glMap2d", "glMap2f",
    "glMapGrid1d", "glMapGrid1f", "glMapGrid2d", "glMapGrid2f", "glMaterialf", "glMaterialfv",
    "glMateriali", "glMaterialiv", "glMatrixMode", "glMultMatrixd", "glMultMatrixf", "glNewList",
    "glNormal3b", "glNormal3bv", "glNormal3d", "glNormal3dv", "glNormal3f", "glNormal3fv",
    "glNormal3i", "glNormal3iv", "glNormal3s", "glNormal3sv", "glNormalPointer", "glOrtho",
    "glPassThrough", "glPixelMapfv", "glPixelMapuiv", "glPixelMapusv", "glPixelStoref",
    "glPixelStorei", "glPixelTransferf", "glPixelTransferi", "glPixelZoom", "glPointSize",
    "glPolygonMode", "glPolygonOffset", "glPolygonStipple", "glPopAttrib", "glPopClientAttrib",
    "glPopMatrix", "glPopName", "glPrioritizeTextures", "glPushAttrib", "glPushClientAttrib",
    "glPushMatrix", "glPushName", "glRasterPos2d", "glRasterPos2dv", "glRasterPos2f",
    "glRasterPos2fv", "glRasterPos2i", "glRasterPos2iv", "glRasterPos2s", "glRasterPos2sv",
    "glRasterPos3d", "glRasterPos3dv", "glRasterPos3f", "glRasterPos3fv", "glRasterPos3i",
    "glRasterPos3iv", "glRasterPos3s", "glRasterPos3sv", "glRasterPos4d", "glRasterPos4dv",
    "glRasterPos4f", "glRasterPos4fv", "glRasterPos4i", "glRasterPos4iv", "glRasterPos4s",
    "glRasterPos4sv", "glReadBuffer", "glReadPixels", "glRectd", "glRectdv", "glRectf", "glRectfv",
    "glRecti", "glRectiv", "glRects", "glRectsv", "glRenderMode", "glRotated", "glRotatef",
    "glScaled", "glScalef", "glScissor", "glSelectBuffer", "glShadeModel", "glStencilFunc",
    "glStencilMask", "glStencilOp", "glTexCoord1d", "glTexCoord1dv", "glTexCoord1f",
    "glTexCoord1fv", "glTexCoord1i", "glTexCoord1iv", "glTexCoord1s", "glTexCoord1sv",
    "glTexCoord2d", "glTexCoord2dv", "glTexCoord2f", "glTexCoord2fv", "glTexCoord2i",
    "glTexCoord2iv", "glTexCoord2s", "glTexCoord2sv", "glTexCoord3d", "glTexCoord3dv",
    "glTexCoord3f", "glTexCoord3fv", "glTexCoord3i", "glTexCoord3iv", "glTexCoord3s",
    "glTexCoord3sv", "glTexCoord4d", "glTexCoord4dv", "glTexCoord4f", "glTexCoord4fv",
    "glTexCoord4i", "glTexCoord4iv", "glTexCoord4s", "glTexCoord4sv", "glTexCoordPointer",
    "glTexEnvf", "glTexEnvfv", "glTexEnvi", "glTexEnviv", "glTexGend", "glTexGendv", "glTexGenf",
    "glTexGenfv", "glTexGeni", "glTexGeniv", "glTexImage1D", "glTexImage2D", "glTexParameterf",
    "glTexParameterfv", "glTexParameteri", "glTexParameteriv", "glTexSubImage1D", "glTexSubImage2D",
    "glTranslated", "glTranslatef", "glVertex2d", "glVertex2dv", "glVertex2f", "glVertex2fv",
    "glVertex2i", "glVertex2iv", "glVertex2s", "glVertex2sv", "glVertex3d", "glVertex3dv",
    "glVertex3f", "glVertex3fv", "glVertex3i", "glVertex3iv", "glVertex3s", "glVertex3sv",
    "glVertex4d", "glVertex4dv", "glVertex4f", "glVertex4fv", "glVertex4i", "glVertex4iv",
    "glVertex4s", "glVertex4sv", "glVertexPointer", "glViewport",
};

namespace {

// Pointer to a bool member, which lets the constant table name a flag without having an object.
// The methods apply it with this->*group.flag, so a group's result has to be a plain bool of
// glh_helper.
typedef bool glh_helper::*Flag;

// One capability group. An entry-point group (entries not null) is usable when every entry point
// is found and the GL has the functions: coreVersion (major * 10 + minor, 0 = never core) is
// reached or an extension of extensions is named (whole words). A string group (entries null) is
// usable when one of its extensions is named as a substring of the extension string. alsoNeeds
// is an extension that must be named as well.
struct Group
{
    // Printed by listGroups, whose output is separated by blanks, so a label must not contain one
    // itself.
    const char* label;
    Flag flag;
    // Null or not null selects how the group is decided. A null list also takes no slots in
    // apGroupEntry.
    const char* const* entries;
    // Compared with the result of parseGLVersion, so 1.4 is written 14 and 3.0 is written 30.
    int coreVersion;
    // Alternatives: one match is enough. Places left out of an initialiser are null and end the
    // search early; with all three filled, the bound of 3 in the search loops ends it.
    const char* extensions[3];
    // Tested after either kind of decision, and can only turn a flag off, never on.
    const char* alsoNeeds;
};

// Like the other name lists here, this one ends with a null pointer, which the walking loops rely
// on to stop. term_extensions recognises this list by its address, so the table has to refer to
// this array and not to a copy with the same names.
const char* const kTextureObject[] = {"glAreTexturesResident", "glBindTexture", "glDeleteTextures",
                                      "glGenTextures", "glIsTexture", "glPrioritizeTextures", nullptr};
// The group's coreVersion is 14, so a 1.3 context needs one of the two extension names as well as
// the address, while a 1.4 context needs only the address.
const char* const kBlendColor[] = {"glBlendColor", nullptr};
const char* const kPolygonOffset[] = {"glPolygonOffset", nullptr};
const char* const kBlendEquation[] = {"glBlendEquation", nullptr};
const char* const kDrawRangeElements[] = {"glDrawRangeElements", nullptr};
// The order matters here: term_extensions singles out index 4, glMultiTexCoord3f, and leaves its
// address in place. Inserting or moving a name changes which call is kept.
const char* const kMultitexture[] = {"glActiveTexture", "glClientActiveTexture", "glMultiTexCoord2f",
                                     "glMultiTexCoord2fv", "glMultiTexCoord3f", nullptr};
const char* const kTransposeMatrix[] = {"glLoadTransposeMatrixf", "glLoadTransposeMatrixd",
                                        "glMultTransposeMatrixf", "glMultTransposeMatrixd", nullptr};
const char* const kSampleCoverage[] = {"glSampleCoverage", nullptr};
// All seven calls have to be found, the 1D and 3D ones included, before the group counts as
// usable. term_extensions clears these slots as well, again by comparing the array's address.
const char* const kTextureCompression[] = {
    "glCompressedTexImage3D",    "glCompressedTexImage2D",    "glCompressedTexImage1D",
    "glCompressedTexSubImage3D", "glCompressedTexSubImage2D", "glCompressedTexSubImage1D",
    "glGetCompressedTexImage",   nullptr};
const char* const kPointParameters[] = {"glPointParameterf", "glPointParameterfv", nullptr};
const char* const kBlendFuncSeparate[] = {"glBlendFuncSeparate", nullptr};
// Sixteen separate lookups feed one flag, so a driver lacking only one of the variants is reported
// as missing the whole group.
const char* const kWindowPos[] = {
    "glWindowPos2d",  "glWindowPos2f",  "glWindowPos2i",  "glWindowPos2s",  "glWindowPos3d",
    "glWindowPos3f",  "glWindowPos3i",  "glWindowPos3s",  "glWindowPos2dv", "glWindowPos2fv",
    "glWindowPos2iv", "glWindowPos2sv", "glWindowPos3dv", "glWindowPos3fv", "glWindowPos3iv",
    "glWindowPos3sv", nullptr};
const char* const kVertexBufferObject[] = {
    "glBindBuffer", "glDeleteBuffers",       "glGenBuffers",       "glIsBuffer",
    "glBufferData", "glBufferSubData",       "glGetBufferSubData", "glMapBuffer",
    "glUnmapBuffer", "glGetBufferParameteriv", "glGetBufferPointerv", nullptr};
const char* const kOcclusionQuery[] = {"glGenQueries", "glDeleteQueries", "glIsQuery",
                                       "glBeginQuery", "glEndQuery",      "glGetQueryiv",
                                       "glGetQueryObjectiv", "glGetQueryObjectuiv", nullptr};
// The group has coreVersion 0, so a high GL version does not make it usable by itself: even with
// 4.5 the string must name GL_ARB_shader_objects, and each of these names must also resolve.
const char* const kShaderObjects[] = {
    "glDeleteObject",        "glGetHandle",          "glDetachObject",     "glCreateShaderObject",
    "glShaderSource",        "glCompileShader",      "glCreateProgramObject", "glAttachObject",
    "glLinkProgram",         "glUseProgramObject",   "glValidateProgram",  "glUniform1f",
    "glUniform2f",           "glUniform3f",          "glUniform4f",        "glUniform1i",
    "glUniform2i",           "glUniform3i",          "glUniform4i",        "glUniform1fv",
    "glUniform2fv",          "glUniform3fv",         "glUniform4fv",       "glUniform1iv",
    "glUniform2iv",          "glUniform3iv",         "glUniform4iv",       "glUniformMatrix2fv",
    "glUniformMatrix3fv",    "glUniformMatrix4fv",   "glGetObjectParameterfv",
    "glGetObjectParameteriv", "glGetInfoLog",        "glGetAttachedObjects",
    "glGetUniformLocation",  "glGetActiveUniform",   "glGetUniformfv",     "glGetUniformiv",
    "glGetShaderSource",     nullptr};
// Decided apart from the shader-object list and also without a core version, so bVertexShader can
// be false while bShaderObjects is true. Code that needs both has to ask both.
const char* const kVertexShader[] = {"glBindAttribLocation", "glGetActiveAttrib",
                                     "glGetAttribLocation", nullptr};
const char* const kDrawBuffers[] = {"glDrawBuffers", nullptr};
const char* const kClampColor[] = {"glClampColor", nullptr};
// The group asks for version 1.2 rather than 1.1 because glCopyTexSubImage3D arrived with 3D
// textures in 1.2; the other four calls are already in 1.1.
const char* const kTextureCopy[] = {"glCopyTexImage1D", "glCopyTexImage2D", "glCopyTexSubImage1D",
                                    "glCopyTexSubImage2D", "glCopyTexSubImage3D", nullptr};
// These names are in kCoreEntryNames too. There the address is merely stored; here it is looked up
// again and its absence turns bVertexArray off.
const char* const kVertexArray[] = {"glArrayElement", "glColorPointer",  "glDrawArrays",
                                    "glEdgeFlagPointer", "glGetPointerv", "glIndexPointer",
                                    "glNormalPointer", "glTexCoordPointer", "glVertexPointer", nullptr};
const char* const kBlendEquationSeparate[] = {"glBlendEquationSeparate", nullptr};
// Either a 3.0 context or one of the two framebuffer extensions satisfies the offer, but the whole
// list must resolve in both cases, including glGenerateMipmap and the 1D and 3D attachments.
const char* const kFramebufferObject[] = {
    "glIsRenderbuffer",      "glBindRenderbuffer",     "glDeleteRenderbuffers",
    "glGenRenderbuffers",    "glRenderbufferStorage",  "glGetRenderbufferParameteriv",
    "glIsFramebuffer",       "glBindFramebuffer",      "glDeleteFramebuffers",
    "glGenFramebuffers",     "glCheckFramebufferStatus", "glFramebufferTexture1D",
    "glFramebufferTexture2D", "glFramebufferTexture3D", "glFramebufferRenderbuffer",
    "glGetFramebufferAttachmentParameteriv", "glGenerateMipmap", nullptr};
const char* const kNVFence[] = {"glDeleteFencesNV", "glGenFencesNV",     "glIsFenceNV",
                                "glTestFenceNV",    "glGetFenceivNV",    "glFinishFenceNV",
                                "glSetFenceNV",     nullptr};
const char* const kNVProgramParameters[] = {"glProgramParameters4fvNV", nullptr};
// The only group with an alsoNeeds name: the extension string must list GL_NV_half_float and
// GL_NV_vertex_program, and the twelve calls must be found.
const char* const kNVHalfFloat[] = {
    "glVertexAttrib1hNV",  "glVertexAttrib2hNV",  "glVertexAttrib3hNV",  "glVertexAttrib4hNV",
    "glVertexAttrib1hvNV", "glVertexAttrib2hvNV", "glVertexAttrib3hvNV", "glVertexAttrib4hvNV",
    "glVertexAttribs1hvNV", "glVertexAttribs2hvNV", "glVertexAttribs3hvNV", "glVertexAttribs4hvNV",
    nullptr};
// Without a core version, this group depends on GL_NVX_instanced_arrays being named and on all
// five addresses.
const char* const kNVXInstancedArrays[] = {
    "glInstanceDivisorNVX", "glDrawInstancedArraysNVX", "glMultiDrawInstancedArraysNVX",
    "glDrawInstancedElementsNVX", "glMultiDrawInstancedElementsNVX", nullptr};
// Looked up without a group test.
const char* const kVertexProgramEntries[] = {
    "glVertexAttrib1s",    "glVertexAttrib1f",    "glVertexAttrib1d",    "glVertexAttrib2s",
    "glVertexAttrib2f",    "glVertexAttrib2d",    "glVertexAttrib3s",    "glVertexAttrib3f",
    "glVertexAttrib3d",    "glVertexAttrib4s",    "glVertexAttrib4f",    "glVertexAttrib4d",
    "glVertexAttrib4Nub",  "glVertexAttrib1sv",   "glVertexAttrib1fv",   "glVertexAttrib1dv",
    "glVertexAttrib2sv",   "glVertexAttrib2fv",   "glVertexAttrib2dv",   "glVertexAttrib3sv",
    "glVertexAttrib3fv",   "glVertexAttrib3dv",   "glVertexAttrib4bv",   "glVertexAttrib4sv",
    "glVertexAttrib4iv",   "glVertexAttrib4ubv",  "glVertexAttrib4usv",  "glVertexAttrib4uiv",
    "glVertexAttrib4fv",   "glVertexAttrib4dv",   "glVertexAttrib4Nbv",  "glVertexAttrib4Nsv",
    "glVertexAttrib4Niv",  "glVertexAttrib4Nubv", "glVertexAttrib4Nusv", "glVertexAttrib4Nuiv",
    "glVertexAttribPointer", "glEnableVertexAttribArray", "glDisableVertexAttribArray",
    "glProgramString",     "glBindProgram",       "glDeletePrograms",    "glGenPrograms",
    "glProgramEnvParameter4d", "glProgramEnvParameter4dv", "glProgramEnvParameter4f",
    "glProgramEnvParameter4fv", "glProgramLocalParameter4d", "glProgramLocalParameter4dv",
    "glProgramLocalParameter4f", "glProgramLocalParameter4fv", "glGetProgramEnvParameterdv",
    "glGetProgramEnvParameterfv", "glGetProgramLocalParameterdv", "glGetProgramLocalParameterfv",
    "glGetProgramiv",      "glGetProgramString",  "glGetVertexAttribdv", "glGetVertexAttribfv",
    "glGetVertexAttribiv", "glGetVertexAttribPointerv", "glIsProgram", nullptr};

// In the order the groups are decided.
const Group kGroups[] = {
    {"texture-objects", &glh_helper::bTextureObject, kTextureObject, 11, {"GL_EXT_texture_object"}, nullptr},
    {"blend-colour", &glh_helper::bBlendColor, kBlendColor, 14, {"GL_EXT_blend_color", "GL_ARB_imaging"}, nullptr},
    {"polygon-offset", &glh_helper::bPolygonOffset, kPolygonOffset, 11, {"GL_EXT_polygon_offset"}, nullptr},
    {"texture-lod", &glh_helper::bTextureLod, nullptr, 0, {"GL_SGIS_texture_lod"}, nullptr},
    {"blend-equation", &glh_helper::bBlendEquation, kBlendEquation, 14, {"GL_EXT_blend_minmax", "GL_ARB_imaging"}, nullptr},
    {"draw-range-elements", &glh_helper::bDrawRangeElements, kDrawRangeElements, 12, {"GL_EXT_draw_range_elements"}, nullptr},
    {"multitexture", &glh_helper::bMultitexture, kMultitexture, 13, {"GL_ARB_multitexture"}, nullptr},
    {"transpose-matrix", &glh_helper::bTransposeMatrix, kTransposeMatrix, 13, {"GL_ARB_transpose_matrix"}, nullptr},
    {"sample-coverage", &glh_helper::bSampleCoverage, kSampleCoverage, 13, {"GL_ARB_multisample"}, nullptr},
    {"texture-env-add", &glh_helper::bTextureEnvAdd, nullptr, 0, {"GL_ARB_texture_env_add", "GL_EXT_texture_env_add"}, nullptr},
    {"cube-map", &glh_helper::bTextureCubeMap, nullptr, 0, {"GL_ARB_texture_cube_map", "GL_EXT_texture_cube_map"}, nullptr},
    {"texture-compression", &glh_helper::bTextureCompression, kTextureCompression, 13, {"GL_ARB_texture_compression"}, nullptr},
    {"point-parameters", &glh_helper::bPointParameters, kPointParameters, 14, {"GL_ARB_point_parameters", "GL_EXT_point_parameters"}, nullptr},
    {"texture-env-combine", &glh_helper::bTextureEnvCombine, nullptr, 0, {"GL_ARB_texture_env_combine", "GL_EXT_texture_env_combine"}, nullptr},
    {"texture-env-crossbar", &glh_helper::bTextureEnvCrossbar, nullptr, 0, {"GL_ARB_texture_env_crossbar", "GL_EXT_texture_env_crossbar"}, nullptr},
    {"depth-texture", &glh_helper::bDepthTexture, nullptr, 0, {"GL_ARB_depth_texture"}, nullptr},
    {"shadow", &glh_helper::bShadow, nullptr, 0, {"GL_ARB_shadow", "GL_EXT_shadow"}, nullptr},
    {"blend-func-separate", &glh_helper::bBlendFuncSeparate, kBlendFuncSeparate, 14, {"GL_EXT_blend_func_separate"}, nullptr},
    {"window-pos", &glh_helper::bWindowPos, kWindowPos, 14, {"GL_ARB_window_pos", "GL_MESA_window_pos"}, nullptr},
    {"vertex-program", &glh_helper::bVertexProgram, nullptr, 0, {"GL_ARB_vertex_program"}, nullptr},
    {"fragment-program", &glh_helper::bFragmentProgram, nullptr, 0, {"GL_ARB_fragment_program"}, nullptr},
    {"vertex-buffer-object", &glh_helper::bVertexBufferObject, kVertexBufferObject, 15, {"GL_ARB_vertex_buffer_object"}, nullptr},
    {"occlusion-query", &glh_helper::bOcclusionQuery, kOcclusionQuery, 15, {"GL_ARB_occlusion_query"}, nullptr},
    {"shader-objects", &glh_helper::bShaderObjects, kShaderObjects, 0, {"GL_ARB_shader_objects"}, nullptr},
    {"vertex-shader", &glh_helper::bVertexShader, kVertexShader, 0, {"GL_ARB_vertex_shader"}, nullptr},
    {"fragment-shader", &glh_helper::bFragmentShader, nullptr, 0, {"GL_ARB_fragment_shader"}, nullptr},
    {"non-power-of-two", &glh_helper::bTextureNonPowerOfTwo, nullptr, 0, {"GL_ARB_texture_non_power_of_two"}, nullptr},
    {"point-sprite", &glh_helper::bPointSprite, nullptr, 0, {"GL_ARB_point_sprite"}, nullptr},
    {"fragment-program-shadow", &glh_helper::bFragmentProgramShadow, nullptr, 0, {"GL_ARB_fragment_program_shadow"}, nullptr},
    {"draw-buffers", &glh_helper::bDrawBuffers, kDrawBuffers, 20, {"GL_ARB_draw_buffers", "GL_ATI_draw_buffers"}, nullptr},
    {"texture-rectangle", &glh_helper::bTextureRectangle, nullptr, 0, {"GL_ARB_texture_rectangle"}, nullptr},
    {"clamp-colour", &glh_helper::bClampColor, kClampColor, 30, {"GL_ARB_color_buffer_float"}, nullptr},
    {"half-float-pixel", &glh_helper::bHalfFloatPixel, nullptr, 0, {"GL_ARB_half_float_pixel"}, nullptr},
    {"float-texture", &glh_helper::bTextureFloat, nullptr, 0, {"GL_ARB_texture_float", "GL_ATI_texture_float"}, nullptr},
    {"pixel-buffer-object", &glh_helper::bPixelBufferObject, nullptr, 0, {"GL_ARB_pixel_buffer_object", "GL_EXT_pixel_buffer_object"}, nullptr},
    {"abgr", &glh_helper::bABGR, nullptr, 0, {"GL_EXT_abgr"}, nullptr},
    {"texture-copy", &glh_helper::bTextureCopy, kTextureCopy, 12, {"GL_EXT_copy_texture"}, nullptr},
    {"vertex-array", &glh_helper::bVertexArray, kVertexArray, 11, {"GL_EXT_vertex_array"}, nullptr},
    {"anisotropic", &glh_helper::bAnisotropic, nullptr, 0, {"GL_EXT_texture_filter_anisotropic"}, nullptr},
    {"blend-equation-separate", &glh_helper::bBlendEquationSeparate, kBlendEquationSeparate, 20, {"GL_EXT_blend_equation_separate", "GL_ATI_blend_equation_separate"}, nullptr},
    {"framebuffer-object", &glh_helper::bFramebufferObject, kFramebufferObject, 30, {"GL_EXT_framebuffer_object", "GL_ARB_framebuffer_object"}, nullptr},
    {"packed-depth-stencil", &glh_helper::bPackedDepthStencil, nullptr, 0, {"GL_EXT_packed_depth_stencil"}, nullptr},
    {"nv-combine4", &glh_helper::bNVCombine4, nullptr, 0, {"GL_NV_texture_env_combine4"}, nullptr},
    {"nv-fence", &glh_helper::bNVFence, kNVFence, 0, {"GL_NV_fence"}, nullptr},
    {"nv-program-parameters", &glh_helper::bNVProgramParameters, kNVProgramParameters, 0, {"GL_NV_vertex_program"}, nullptr},
    {"multisample-filter-hint", &glh_helper::bMultisampleFilterHint, nullptr, 0, {"GL_NV_multisample_filter_hint"}, nullptr},
    {"nv-half-float-attributes", &glh_helper::bNVHalfFloat, kNVHalfFloat, 0, {"GL_NV_half_float"}, "GL_NV_vertex_program"},
    {"primitive-restart", &glh_helper::bPrimitiveRestart, nullptr, 0, {"GL_NV_primitive_restart"}, nullptr},
    {"nv-gpu-program-parameters", &glh_helper::bNVGpuProgramParameters, nullptr, 0, {"GL_NV_gpu_program_parameters"}, nullptr},
    {"nvx-instanced-arrays", &glh_helper::bNVXInstancedArrays, kNVXInstancedArrays, 0, {"GL_NVX_instanced_arrays"}, nullptr},
    {"volatile-texture", &glh_helper::bVolatileTexture, nullptr, 0, {"GL_NVX_volatile_texture"}, nullptr},
    {"ati-combine3", &glh_helper::bATICombine3, nullptr, 0, {"GL_ATI_texture_env_combine3"}, nullptr},
};
// clang-format on

int countEntries(const char* const* entries)
{
    // A null list counts as 0 entries, which lets term_extensions pass over string groups without
    // moving its slot number.
    int n = 0;
    while (entries && entries[n])
        ++n;
    return n;
}

// Matches anywhere in the text, so a longer name that contains the sought one also counts:
// GL_ARB_fragment_program is found inside GL_ARB_fragment_program_shadow. The list must not be
// null, which is why decideGroups passes it through orEmpty.
bool namedSubstring(const char* list, const char* const* names)
{
    for (int i = 0; i < 3 && names[i]; ++i)
        if (std::strstr(list, names[i]))
            return true;
    return false;
}

// The stricter counterpart used for entry-point groups, where each candidate goes through
// hasExtension. The first hit decides; with no name given, or none found, the result is false.
bool namedWord(const char* list, const char* const* names)
{
    for (int i = 0; i < 3 && names[i]; ++i)
        if (hasExtension(list, names[i]))
            return true;
    return false;
}

// glGetString returns null when it fails, and neither strstr nor a %s conversion accepts null. An
// empty text makes each extension search come out as not found instead.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

// Only the GLX half is set up here. This runs for a global object, when no GL context can be
// assumed, so everything that asks GL for something waits for init_extensions.
glh_helper::glh_helper()
{
    g_glh_helper_glx.create_glx();
}

// Counterpart of the constructor. The stored GL strings and entry addresses belong to the driver,
// so nothing of them is freed.
glh_helper::~glh_helper()
{
    g_glh_helper_glx.destroy_glx();
}

// Reads only the leading "major.minor" and ignores the rest: "4.5 Mesa" gives 45 and "1.4.0" gives
// 14. Text that does not start with a number, such as "OpenGL ES 3.2", gives 0, which lies below
// each nonzero coreVersion, so the groups then depend on the extension string alone.
int glh_helper::parseGLVersion(const char* version)
{
    int major = 0;
    int minor = 0;
    // A minor above 9 would spill into the major digit, since 1.10 would come out as 20, the same
    // as 2.0. Such a version is treated as unreadable.
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major < 0 || minor < 0
        || minor > 9 || major > 99)
        return 0;
    return major * 10 + minor;
}

// True means only that the marker was found, not that a number followed: "NVIDIA x" returns true
// with 0 and 0. Both pointers are written unconditionally and must not be null.
bool glh_helper::parseNvidiaDriverVersion(const char* version, int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    // The search is needed because the marker follows the GL version: "2.1.0 NVIDIA 96.62" is
    // parsed from the N onward and yields 96 and 62.
    const char* p = version ? std::strstr(version, "NVIDIA ") : nullptr;
    if (!p)
        return false;
    // One converted number is enough, so "NVIDIA 96" gives major 96 and leaves minor at the 0 set
    // above.
    if (std::sscanf(p, "NVIDIA %d.%d", major, minor) < 1)
        *major = 0;
    return true;
}

// Maps two independent extension tests to one of four tables held by _sRender. The caller gets a
// pointer to a shared table and must not free it. A null string is accepted and selects the normal
// table.
const uint32_t* glh_helper::chooseWrapTable(const char* extensions)
{
    const char* list = orEmpty(extensions);
    const bool border = std::strstr(list, " GL_ARB_texture_border_clamp") != nullptr;
    const bool mirror = std::strstr(list, "GL_ARB_texture_mirrored_repeat") != nullptr;
    // The combined case has to come first, because either of the single tests below would also be
    // true for it and would pick a table lacking the other mode.
    if (border && mirror)
        return _sRender::wrap_tableWithMirrorAndBorder;
    if (border)
        return _sRender::wrap_tableWithBorder;
    if (mirror)
        return _sRender::wrap_tableWithMirror;
    return _sRender::wrap_tableNormal;
}

// Walks kGroups once, sets each flag and stores each address, then settles the values that depend
// on those flags. Every flag is rewritten, so it may be called again with other strings; a null
// extensions or version string counts as offering nothing. With query set a current GL context is
// needed, because limits are then read from GL.
void glh_helper::decideGroups(const char* extensions, const char* version, bool query)
{
    const char* list = orEmpty(extensions);
    const int glVersion = parseGLVersion(version);
    // Runs on across all groups and the vertex-program list: texture objects take slots 0 to 5,
    // glBlendColor 6, glPolygonOffset 7. String groups take none.
    int slot = 0;
    for (const Group& group : kGroups) {
        bool& flag = this->*group.flag;
        // Cleared through the reference before the tests, so a result from an earlier call cannot
        // survive.
        flag = false;
        if (group.entries) {
            // The loop does not stop at the first missing name. Each name must use up its slot, or
            // the later groups would no longer lie where getEntryPoint and term_extensions look
            // for them.
            bool found = true;
            for (const char* const* name = group.entries; *name; ++name) {
                // Starts at null for each name, so an address from the previous name cannot be
                // stored in this slot.
                void* address = nullptr;
                sGLH_GET_EXTPROC_notype(&address, *name);
                // A null address is stored too and still advances the slot. Past the end of the
                // array nothing is written, but the group is still judged by the addresses found.
                if (slot < kGROUP_ENTRY_POINTS)
                    apGroupEntry[slot++] = address;
                found = found && address != nullptr;
            }
            // A loader may hand out an address for any name; the GL must also offer the calls.
            const bool offered = (group.coreVersion != 0 && glVersion >= group.coreVersion)
                                 || namedWord(list, group.extensions);
            // Both halves are required. With version "1.3" (13) multitexture needs no extension
            // name, since its coreVersion is 13, but it is still off if glMultiTexCoord3f is not
            // found.
            flag = found && offered;
        } else {
            // There are no functions to look up for these groups, and the GL version plays no
            // part, so only the string can turn them on.
            flag = namedSubstring(list, group.extensions);
        }
        if (flag && group.alsoNeeds && !hasExtension(list, group.alsoNeeds))
            flag = false;
    }
    // These follow the last group in the array and set no flag. A non-null address here therefore
    // does not show that vertex programs are usable; bVertexProgram, taken from the extension
    // string, does.
    for (const char* const* name = kVertexProgramEntries; *name; ++name) {
        void* address = nullptr;
        sGLH_GET_EXTPROC_notype(&address, *name);
        if (slot < kGROUP_ENTRY_POINTS)
            apGroupEntry[slot++] = address;
    }

    // One unit is what a GL without multitexturing has, and it also stands when no query is
    // allowed.
    nTextureUnits = 1;
    if (bMultitexture && query) {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        // Clamped to the range 1 to kTEXTURE_UNITS, so a larger driver limit is never reported
        // beyond the renderer's own count. A failed query leaves units at 1.
        nTextureUnits = units < 1                          ? 1
                        : units > _sRender::kTEXTURE_UNITS ? _sRender::kTEXTURE_UNITS
                                                           : units;
    }
    // Both limits are reset first, so they read 1 whenever the extension is absent or GL is not
    // asked.
    fMaxAnisotropy = 1.0f;
    nMaxAnisotropy = 1;
    if (bAnisotropic) {
        if (query) {
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fMaxAnisotropy);
            GLint value = 1;
            glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
            nMaxAnisotropy = value;
        }
        // The flag is withdrawn when the limit is 1, as that allows no anisotropic filtering.
        // Because the limit stays 1 without query, such a call always ends with bAnisotropic
        // false, even if the extension was named.
        bAnisotropic = nMaxAnisotropy > 1;
    }

    // Set to null before the test, so that addresses from an earlier call do not outlast a lost
    // extension. These pointers live outside apGroupEntry, so getEntryPoint does not find them.
    pglPrimitiveRestartIndexNV = pglPrimitiveRestartNV = nullptr;
    if (bPrimitiveRestart) {
        sGLH_GET_EXTPROC_notype(&pglPrimitiveRestartIndexNV, "glPrimitiveRestartIndexNV");
        sGLH_GET_EXTPROC_notype(&pglPrimitiveRestartNV, "glPrimitiveRestartNV");
    }
    // The same pattern as for primitive restart: the flag comes from the string, the two addresses
    // are fetched only when it is set, and a failed lookup does not change the flag.
    pglProgramEnvParameters4fvNV = pglProgramLocalParameters4fvNV = nullptr;
    if (bNVGpuProgramParameters) {
        sGLH_GET_EXTPROC_notype(&pglProgramEnvParameters4fvNV, "glProgramEnvParameters4fvNV");
        sGLH_GET_EXTPROC_notype(&pglProgramLocalParameters4fvNV, "glProgramLocalParameters4fvNV");
    }

    // A second way to turn the flag on, tried only when the extension was not named. It goes by
    // the NVIDIA driver number within the version string; for other drivers the flag stays false.
    if (!bVolatileTexture && version) {
        int major = 0;
        int minor = 0;
        if (parseNvidiaDriverVersion(version, &major, &minor)) {
            std::fprintf(stderr, "NVIDIA %d.%d", major, minor);
            // Major and minor are joined into one number for the comparison: 96.61 gives 9661 and
            // is refused, 96.62 gives 9662 and is accepted, 100.14 gives 10014 and is accepted.
            bVolatileTexture = major * 100 + minor > 9661;
        }
    }
}

// Must run with the GL context current, since glGetString, the limit queries and the two state
// changes below all act on it. The order matters: the strings are needed by decideGroups, and its
// flags by the report at the end.
void glh_helper::init_extensions()
{
    g_glh_helper_glx.init_glx_extensions();
    // Each address is stored as returned, null included, and no flag depends on it. Index i
    // matches kCoreEntryNames[i].
    for (int i = 0; i < kCORE_ENTRY_POINTS; ++i)
        apCoreEntry[i] = g_pGetProcAddress(kCoreEntryNames[i]);

    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Only the pointers are kept. The text belongs to GL, so it must not be freed or changed.
    // Either may be null, hence the orEmpty calls further on.
    strVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    strExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    sGetGLU()->putConsoleSeparate(strExtensions, '-');

    // The final true permits the GL queries, which is correct here because the context is current.
    decideGroups(strExtensions, strVersion, true);
    _sRender::wrap_table = chooseWrapTable(strExtensions);

    const char* list = orEmpty(strExtensions);
    // The enum is known to GL only from 1.2 or with this extension, so it is set only when named.
    // It makes lighting keep the specular part apart from the primary colour, so that it is added
    // after texturing and not multiplied by the texture.
    if (std::strstr(list, "GL_EXT_separate_specular_color"))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // Enables adding the secondary colour to the textured fragment. Like the light model above,
    // this is context state that stays in force after the method returns.
    if (std::strstr(list, "GL_EXT_secondary_color"))
        glEnable(GL_COLOR_SUM);

    char usable[1024];
    char missing[1024];
    // Two passes over the same flags with opposite tests, so each group belongs to exactly one of
    // the two lists.
    listGroups(true, usable, sizeof(usable));
    listGroups(false, missing, sizeof(missing));
    nuvo::Platform::printf("[ko::glh_helper] GL %s, %s, %s\n", orEmpty(strVersion), orEmpty(vendor),
                           orEmpty(renderer));
    nuvo::Platform::printf("[ko::glh_helper] groups offered: %s\n", usable);
    nuvo::Platform::printf("[ko::glh_helper] groups missing: %s\n", missing);
    nuvo::Platform::printf(
        "[ko::glh_helper] GLX: swap control %s, video sync %s, fbconfig %s, pbuffer %s\n",
        g_glh_helper_glx.bSwapControl ? "yes" : "no", g_glh_helper_glx.bVideoSync ? "yes" : "no",
        g_glh_helper_glx.bFBConfig ? "yes" : "no", g_glh_helper_glx.bPBuffer ? "yes" : "no");
}

void glh_helper::term_extensions()
{
    // The texture-object, multitexture and compressed-texture entry points, in table order.
    int slot = 0;
    // Repeats the slot count of decideGroups: groups that are kept still advance slot by their
    // number of entries. Thus slots 0 to 5 (texture objects), 10 to 13 (multitexture) and 20 to 26
    // (compression) become null.
    for (const Group& group : kGroups) {
        const int count = countEntries(group.entries);
        // Compares array addresses, not names. String groups have a null list and never match.
        const bool cleared = group.entries == kTextureObject || group.entries == kMultitexture
                             || group.entries == kTextureCompression;
        // Index 4 of the multitexture list is glMultiTexCoord3f, at slot 14, whose address stays
        // available through getEntryPoint after this call.
        for (int i = 0; i < count && slot < kGROUP_ENTRY_POINTS; ++i, ++slot)
            if (cleared && !(group.entries == kMultitexture && i == 4))
                apGroupEntry[slot] = nullptr;
    }
    g_glh_helper_glx.term_glx_extensions();
}

// Finds the slot by walking the names in the order decideGroups stored them, comparing whole,
// case-sensitive names. Null can mean an unknown name, an address the driver did not supply, a
// slot cleared by term_extensions, or a call made before init_extensions. Names found only in
// kCoreEntryNames, such as glBegin, also give null.
void* glh_helper::getEntryPoint(const char* name) const
{
    if (!name)
        return nullptr;
    int slot = 0;
    // The slot advances for each name that does not match, and string groups are passed over by
    // the null test on entry.
    for (const Group& group : kGroups)
        for (const char* const* entry = group.entries; entry && *entry; ++entry, ++slot)
            if (std::strcmp(*entry, name) == 0)
                return slot < kGROUP_ENTRY_POINTS ? apGroupEntry[slot] : nullptr;
    // Continues with the same slot number, because decideGroups placed these addresses directly
    // after the last group.
    for (const char* const* entry = kVertexProgramEntries; *entry; ++entry, ++slot)
        if (std::strcmp(*entry, name) == 0)
            return slot < kGROUP_ENTRY_POINTS ? apGroupEntry[slot] : nullptr;
    return nullptr;
}

// Writes the labels of the groups whose flag equals usable, in table order. The result is always
// terminated if the buffer has room for at least one character, and is empty when no group
// matches. A null buffer or a size of 0 is left untouched.
void glh_helper::listGroups(bool usable, char* buffer, unsigned long size) const
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    // Characters written so far without the terminator. It also decides the separator: while it is
    // 0, no blank is put before the label.
    size_t used = 0;
    for (const Group& group : kGroups) {
        if ((this->*group.flag) != usable)
            continue;
        const int n =
            std::snprintf(buffer + used, size - used, "%s%s", used ? " " : "", group.label);
        // snprintf returns the length it wanted to write, so a value equal to the remaining space
        // already means the terminator took the last character's place. With 10 left, a length of
        // 9 fits and 10 does not. Stopping here keeps size - used from wrapping round in the next
        // pass.
        if (n < 0 || size_t(n) >= size - used)
            break;
        used += size_t(n);
    }
}

} // namespace ko
