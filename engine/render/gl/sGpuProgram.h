#pragma once
// Loading ARB program text into GL program objects, shared by the vertex and pixel programs.
#include <cstdint>
#include <string>

#include "platform/cg/Cg.h"

class _sShaderConstantTable;

namespace _sGpuProgram {

enum { kNAME_BYTES = 256 }; // name buffers of programs and shaders; at most 255 bytes of text

// The text with every "program.local" replaced by "  program.env": the same length, every other
// byte in its place, so the program reads the environment parameters that the constant tables
// write when the driver has the NV parameter entry point.
std::string toEnvironment(const char* text);

// Generates a program object for target (GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB), binds
// it and loads text into it, switched to environment parameters when the NV parameter entry point
// was found. A text the driver rejects is reported on standard error with the driver's position
// and message. Returns the object name; *accepted tells whether the driver took the text.
uint32_t load(uint32_t target, const char* text, bool* accepted);

// The life of one vertex or pixel program's GL side. build: the GL program object and the constant
// table from text, or from the compiled text of program when text is null; a table left by an
// earlier build is released first. True when there was a text, the driver took it and the table
// was read (the object and the table are made either way). release: the table, the GL object
// (*programId keeps its value) and the compiler's program, which becomes null.
bool build(uint32_t target, const char* text, CGprogram program, uint32_t* programId,
           _sShaderConstantTable** table);
void release(uint32_t programId, _sShaderConstantTable** table, CGprogram* program);

// glProgramParameters4fvNV(target, index, count, data) and glProgramEnvParameters4fvNV(target,
// index, count, data), with the GL types spelt out so that this header needs no GL header.
typedef void (*ProgramParametersProc)(unsigned int target, unsigned int index, int count,
                                      const float* data);

// The NV parameter entry point when the extension helper found it (its flag set and the entry
// looked up), else null. Its presence switches every program to environment parameters.
ProgramParametersProc nvProgramParameters();
// The bulk environment-parameter entry point when the driver names its extension, else null.
ProgramParametersProc bulkEnvParameters();

// Copies name into a name buffer, cut at 255 bytes.
void copyName(char (&buffer)[kNAME_BYTES], const char* name);

} // namespace _sGpuProgram
