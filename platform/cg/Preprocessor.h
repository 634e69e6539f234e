#pragma once
// The shading compiler's preprocessor: comments, object-like macros and conditional blocks.
// The callers compose include files into the text themselves, so #include is refused.
#include <string>

namespace cg::detail {

// Expands `text` into `out`, keeping one output line per input line so that the compiler's
// line numbers are those of the composed text. `args` (ended by a null pointer, may be null)
// are compiler arguments: "-DNAME" and "-DNAME=VALUE" define macros; any other argument (the
// callers also pass the macro lines they put before the text) is not read. False with a message
// in `listing` on the first error.
bool preprocess(const std::string& text, const char* const* args, std::string* out,
                std::string* listing);

} // namespace cg::detail
