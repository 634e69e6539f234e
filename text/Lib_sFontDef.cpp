#include "text/Lib_sFontDef.h"

#include "core/morvane/ReflectionImpl.h"
#include "core/nuvoset/Allocate.h"

namespace _sFontDef {

MORVANE_LIBRARY_IMPLEMENT(Lib_sFontDef, "_sFontDef", Lib_sFontDef::kVersion, Lib_sFontDef::kVersion,
                          Lib_sFontDef::kVersion, Lib_sFontDef::_sysVersion)

// No files: no handlers to register or remove.
void Lib_sFontDef::registerExtensions(bool) {}

} // namespace _sFontDef
