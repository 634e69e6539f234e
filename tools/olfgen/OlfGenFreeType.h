#pragma once
// Conversion of a TrueType/OpenType font into an olfgen::FontSpec through FreeType's outline
// decomposition (no hinting, unscaled outlines scaled to the target units per em). FreeType is
// a dependency of this tool and of the tests and benchmarks that compare against it only.
#include "tools/olfgen/OlfGen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace olfgen {

struct ConvertOptions
{
    Variant variant = Variant::OneK;
    // Unicode code points to convert (BMP only); empty: every mapped code of the font's Unicode
    // character map, in code order, up to maxGlyphs.
    std::vector<uint32_t> codes;
    size_t maxGlyphs = 65535;
    // 0: 1000 for the 1K variant, 256 for the normal variant.
    int16_t unitsPerEm = 0;
    // Derive stem hints from straight antiparallel horizontal and vertical edge pairs.
    bool detectStems = true;
};

// The free outline font the tests and benchmarks convert (Debian's fonts-dejavu-core).
const char* defaultFontPath();

// The scale from the source font's units to the font description's units: target upm / source upm.
struct ConvertResult
{
    FontSpec spec;
    int32_t sourceUnitsPerEm = 0;
    size_t skipped = 0; // glyphs that could not be encoded (empty outlines are kept)
};

bool convertFont(const char* fontPath, const ConvertOptions& options, ConvertResult* result,
                 std::string* error);

} // namespace olfgen
