#pragma once
// Helpers of the game database tests: a folder of their own for the files a test writes
// (removed with it), the cabinet language for a scope, and the generated data sets written out.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cabinet/cSystem.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace dbtest {

class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/player_db_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    // Writes bytes into name (folders made as needed); the file's path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string target = file(name);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
        if (FILE* out = std::fopen(target.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return target;
    }

    std::string path;
};

// The machine services with the given language while the object lives (the databases ask
// isLanguageJapanese); the previous services come back after it.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(bool japanese) : saved_(cSystem::_pInstance)
    {
        machine_._config._nLanguage =
            japanese ? cSystem::LANGUAGE_JAPANESE : cSystem::LANGUAGE_ENGLISH;
        cSystem::_pInstance = &machine_;
    }
    ~ScopedLanguage() { cSystem::_pInstance = saved_; }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    cSystem machine_;
    cSystem* saved_;
};

// The generated set written into a folder of its own.
struct DataFolder
{
    explicit DataFolder(gamedbgen::SetSize size) : model(gamedbgen::makeModel(size))
    {
        ok = gamedbgen::writeDataFolder(model, folder.path, &error);
    }
    std::string path(const std::string& name) const { return folder.file(name); }

    TempFolder folder;
    gamedbgen::Model model;
    bool ok = false;
    std::string error;
};

} // namespace dbtest
