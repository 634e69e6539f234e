#pragma once
// The generated avatar files (tools/gamedbgen) in a folder of their own, which the avatar builder
// reads while the object lives; the default folder comes back after it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "player/card/AvatarBuilder.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace avatartest {

class AvatarFolder
{
public:
    AvatarFolder()
    {
        char pattern[] = "/tmp/avatar_files_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made != nullptr ? made : "";
        for (const gamedbgen::File& f : gamedbgen::avatarFiles()) {
            const std::filesystem::path path = std::filesystem::path(root) / f.path;
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
            if (FILE* out = std::fopen(path.c_str(), "wb")) {
                ok = std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
                std::fclose(out);
            }
        }
        avatar::setFolder((root + "/AVATAR").c_str());
    }
    ~AvatarFolder()
    {
        avatar::setFolder(nullptr);
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    AvatarFolder(const AvatarFolder&) = delete;
    AvatarFolder& operator=(const AvatarFolder&) = delete;

    std::string root;
    bool ok = false;
};

} // namespace avatartest
