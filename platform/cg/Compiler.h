#pragma once
// The shading compiler behind cgCreateProgram: a source in the language of ShaderSyntax.h to
// ARB vertex program text (profiles vp20, vp30, vp40, arbvp1) or ARB fragment program text
// (fp20, fp30, fp40, arbfp1), whichever profile is asked for, since ARB text is what this GL
// loads.
//
// The text the engine reads:
// - "!!ARBvp1.0" or "!!ARBfp1.0", then one "#var " line per parameter the program uses:
//   "#var <type> <name> : $vin.<WORD> : <WORD> : <n> : 1" for a varying input (a structure
//   parameter's fields named "<param>.<field>"), "#var <type> <name> :  : c[<r>] : <n> : 1"
//   for a uniform, ", <rows>" after the register for a matrix, one line "<name>[<i>]" per array
//   element, and ":  : texunit <u> :" for a sampler;
// - constants as program.local[r], registers given in the order of first use; samplers take
//   texture units in declaration order; vertex inputs read generic attributes (POSITION 0,
//   WEIGHT 1, NORMAL 2, COLOR0 3, COLOR1 4, BLENDINDICES 7, TEXCOORDn 8 + n, TANGENT 14,
//   BINORMAL 15, ATTRn n);
// - a uniform matrix occupies one register per row: mul(M, v) gives the dot products of v with
//   the rows, mul(v, M) the sum of v's components times the rows.
#include <string>

#include "platform/cg/Cg.h"

namespace cg::detail {

// False with the error, "line N: error: ...", in `listing` (lines of the text as given).
bool compileProgram(const char* source, CGprofile profile, const char* entry,
                    const char* const* args, std::string* compiled, std::string* listing);

} // namespace cg::detail
