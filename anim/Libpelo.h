#pragma once
// The class library "pelo": every stored class of the animation library belongs to it. Streams
// record it as version kVersion and it reads streams of kFirstVersion to kVersion. Animation
// databases travel as plain binary object streams (either byte order) in files with the
// extension "pelo". The serializer's handler list holds extensions of up to 3 letters, so the
// library registers no handler: the registry reads "pelo" files itself, as the binary handler
// would (AnimDatabase::createFromFile).

#include "core/morvane/LibraryBase.h"

namespace pelo {

class Libpelo : public morvane::LibraryBase
{
    MORVANE_LIBRARY(Libpelo)

public:
    static constexpr int kVersion = 0x10000;
    static constexpr int kFirstVersion = 0x10000;
    // Below this object-system version the library refuses to start ("obsolete system!").
    static constexpr int kSystemVersion = 0x10000;

    static constexpr const char* kExtension = "pelo";
};

} // namespace pelo
