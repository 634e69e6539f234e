#pragma once
// The generated avatar files (tools/gamedbgen) in a folder of their own, which the avatar builder
// reads while the object lives; the default folder comes back after it.
#include <sys/stat.h>

#include <string>

#include "player/card/AvatarBuilder.h"
#include "tests/player/DatabaseTestSupport.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace avatartest {

class AvatarFolder
{
public:
    AvatarFolder()
    {
        ok = !folder.path.empty();
        for (const gamedbgen::File& f : gamedbgen::avatarFiles()) {
            struct stat written;
            const std::string path = folder.write(f.path, f.bytes);
            ok = ok && stat(path.c_str(), &written) == 0 && size_t(written.st_size) == f.bytes.size();
        }
        avatar::setFolder(folder.file("AVATAR").c_str());
    }
    ~AvatarFolder() { avatar::setFolder(nullptr); }
    AvatarFolder(const AvatarFolder&) = delete;
    AvatarFolder& operator=(const AvatarFolder&) = delete;

    dbtest::TempFolder folder;
    bool ok = false;
};

} // namespace avatartest
