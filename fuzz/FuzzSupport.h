#pragma once
// What the fuzz targets share: the failure check, and the start of the object system before the
// first input. The start keeps diagnoses quiet (initializeSystem installs its own handler, so the
// quiet one is set again after it); a fuzzing run has no use for them, and they would drown a
// finding's report.
#include "core/morvane/ClassObject.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzsupport {

// A failed check is a finding: the fuzzer stops on the trap and keeps the input.
inline void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline void quiet(nuvo::ErrorLevel, const char*) {}

// Starts the object system with diagnoses quiet. Each target calls it once, from its own one-time
// set-up, since one driver program links every target.
inline void startObjectSystem()
{
    nuvo::Platform::setDiagnosisHandler(&quiet);
    morvane::System::initializeSystem(0, nullptr);
    nuvo::Platform::setDiagnosisHandler(&quiet);
}

// Traps unless every class is registered: without them every input would be a plain refusal,
// and the target would fuzz nothing.
inline void requireClasses(std::initializer_list<const morvane::ClassObject*> classes)
{
    for (const morvane::ClassObject* classObject : classes)
        check(morvane::ClassObject::isReady(classObject));
}

// Sends what the code under test prints (its refusals and their reasons) nowhere.
inline void silenceOutput()
{
    static FILE* sink = std::fopen("/dev/null", "w");
    if (sink)
        nuvo::Platform::setOutputStream(sink);
}

// A new folder "<stem>_XXXXXX" under TMPDIR (else /tmp), removed with all it holds when the run
// ends: a fuzzing run writes its inputs there, and run after run they would pile up. Empty when
// no folder could be made.
inline std::string scratchFolder(const char* stem)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + stem + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    // Never destroyed, so the removal at exit finds it whatever ran down before.
    static std::vector<std::string>* const made = [] {
        std::atexit([] {
            for (const std::string& folder : *made) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
        return new std::vector<std::string>;
    }();
    made->push_back(pattern);
    return pattern;
}

} // namespace fuzzsupport
