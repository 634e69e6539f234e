#include "layout/VelotraCameraResource.h"

#include "core/morvane/ReflectionImpl.h"

namespace velotra_nuvo {

MORVANE_LIBRARY_IMPLEMENT(Libvelotra_nuvo, "velotra_nuvo", Libvelotra_nuvo::kVersion,
                          Libvelotra_nuvo::kFirstVersion, Libvelotra_nuvo::kVersion,
                          Libvelotra_nuvo::_sysVersion)

// The library stores no files of its own: no serialisation handler.
void Libvelotra_nuvo::registerExtensions(bool) {}

MORVANE_CLASS_IMPLEMENT(VelotraCameraResource)

} // namespace velotra_nuvo
