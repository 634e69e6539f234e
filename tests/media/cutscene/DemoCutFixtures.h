#pragma once
// The cut and controller tests' working folder, where the cut files tools/demogen writes (camera
// tracks, people, layout effects, voices and effects; balloon files of shakes and fades) lie.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/demogen/DemoFiles.h"

namespace demofixtures {

// A folder made the working directory for the test, where cut files lie under DEMO/<pack>/.
class WorkFolder
{
public:
    WorkFolder()
    {
        char pattern[] = "/tmp/demo_cut_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made != nullptr ? made : "/tmp";
        char here[4096];
        previous = getcwd(here, sizeof here) != nullptr ? here : "/";
        ok = made != nullptr && chdir(root.c_str()) == 0;
    }
    ~WorkFolder()
    {
        if (chdir(previous.c_str()) != 0)
            std::abort();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path at = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string root, previous;
    bool ok = false;
};

} // namespace demofixtures
