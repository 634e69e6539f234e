// The performance-counter binding: the library found by the dynamic loader, one entry point per
// symbol in table order, forwarding functions that answer 3 for a missing entry point.
#include "render/perf/NVPMinfoWrap.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

// The X-list of entry points: symbol suffix, parameters, arguments.
#define NVPM_ENTRY_POINTS(E)                                                                       \
    E(Init, (), ())                                                                                \
    E(SetWarningLevel, (uint32_t level), (level))                                                  \
    E(Shutdown, (), ())                                                                            \
    E(EnumCounters, (nvpm::EnumCallback callback), (callback))                                     \
    E(GetNumCounters, (uint32_t * count), (count))                                                 \
    E(GetCounterName, (uint32_t index, char* name, uint32_t* length), (index, name, length))       \
    E(GetCounterDescription, (uint32_t index, char* text, uint32_t* length),                      \
      (index, text, length))                                                                       \
    E(GetCounterIndex, (char* name, uint32_t* index), (name, index))                               \
    E(GetCounterClockRate, (char* name, float* rate), (name, rate))                                \
    E(GetCounterAttribute, (uint32_t index, NVPMATTRIBUTE attribute, uint64_t* value),            \
      (index, attribute, value))                                                                   \
    E(AddCounterByName, (char* name), (name))                                                      \
    E(AddCounter, (uint32_t index), (index))                                                       \
    E(AddCounters, (uint32_t count, uint32_t* indices), (count, indices))                          \
    E(RemoveCounterByName, (char* name), (name))                                                   \
    E(RemoveCounter, (uint32_t index), (index))                                                    \
    E(RemoveCounters, (uint32_t count, uint32_t* indices), (count, indices))                       \
    E(RemoveAllCounters, (), ())                                                                   \
    E(AllocObjects, (int count), (count))                                                          \
    E(DeleteObjects, (), ())                                                                       \
    E(BeginExperiment, (int* passes), (passes))                                                    \
    E(EndExperiment, (), ())                                                                       \
    E(BeginPass, (int pass), (pass))                                                               \
    E(EndPass, (int pass), (pass))                                                                 \
    E(BeginObject, (int object), (object))                                                         \
    E(EndObject, (int object), (object))                                                           \
    E(Sample, (_NVPMSampleValue * values, uint32_t * count), (values, count))                     \
    E(GetCounterValueByName, (char* name, int object, uint64_t* value, uint64_t* cycles),         \
      (name, object, value, cycles))                                                               \
    E(GetCounterValue, (uint32_t index, int object, uint64_t* value, uint64_t* cycles),           \
      (index, object, value, cycles))                                                              \
    E(GetGPUBottleneckName, (uint64_t value, char* name), (value, name))                           \
    E(GetExtendedError, (uint32_t * error), (error))

// Holds one pointer per row of the list above, each starting as null. A freshly built EntryPoints
// is therefore the state in which nothing is resolved, and both initialize and terminate assign
// one to reset the table.
struct EntryPoints
{
// The parameter list of a row is pasted in as the function type, so AddCounter gives
// int(*pAddCounter)(uint32_t index). dlsym knows nothing of types, so a row that disagrees with
// the library's real signature would compile and then fail at the call.
#define NVPM_POINTER(name, params, args) int(*p##name) params = nullptr;
    NVPM_ENTRY_POINTS(NVPM_POINTER)
#undef NVPM_POINTER
};

// Null means that no library is held. Initialize opens one only in that state, and terminate
// closes one only outside it.
void* s_pLibrary = nullptr;
EntryPoints s_entries;

// T is deduced from the table field, which gives the untyped address from dlsym the right pointer
// type. An absent symbol yields null, and the forwarding function reads that null as not loaded.
template <typename T>
void resolve(T& entry, const char* symbol)
{
    entry = reinterpret_cast<T>(dlsym(s_pLibrary, symbol));
}

} // namespace

int NVPMinfoWrapInitialize()
{
    // A repeated call keeps the handle and only fills the table again. dlopen counts references,
    // so opening once more would need a second dlclose before the library could unload.
    if (s_pLibrary == nullptr) {
        // Tried in order, the unversioned name first; the first one that opens wins. The names
        // hold no directory, so the dynamic loader's own search path decides where they are found.
        static const char* const names[] = {"libNVPerfSDK.so", "libNVPerfSDK.so.1",
                                            "libNVPerfSDK.so.1.0.9200"};
        for (const char* name : names) {
            s_pLibrary = dlopen(name, RTLD_LAZY);
            if (s_pLibrary != nullptr) {
                std::fprintf(stderr, "%s(%d): found libNVPerfSDK as '%s'\n",
                             "Renderer/NVPMinfoWrap", 289, name);
                break;
            }
        }
        // Reached with a null handle only when each name failed. The table is still all null here,
        // so the forwarding functions keep answering 3.
        if (s_pLibrary == nullptr) {
            std::fprintf(stderr, "%s(%d): not found libNVPerfSDK\n", "Renderer/NVPMinfoWrap",
                         296);
            return 0;
        }
    }
    s_entries = EntryPoints();
// The suffix is turned into text and joined to the prefix, so Init looks up "NVPMInit". A symbol
// that isn't found does not change the result: initialize still returns 1 and only that one
// function answers 3.
#define NVPM_RESOLVE(name, params, args) resolve(s_entries.p##name, "NVPM" #name);
    NVPM_ENTRY_POINTS(NVPM_RESOLVE)
#undef NVPM_RESOLVE
    return 1;
}

int NVPMinfoWrapTerminate()
{
    // The pointers go before the library does, because after dlclose they could lead into unmapped
    // code. Calling terminate with nothing loaded is harmless.
    s_entries = EntryPoints();
    if (s_pLibrary != nullptr)
        dlclose(s_pLibrary);
    // Lets a later initialize open the library again.
    s_pLibrary = nullptr;
    return 0;
}

namespace nvpm {

// The args column carries its own parentheses and so becomes the call itself: AddCounter(7) runs
// s_entries.pAddCounter(7) when the pointer is set. The library's result is passed back unchanged.
#define NVPM_FORWARD(name, params, args)                                                           \
    int name params                                                                                \
    {                                                                                              \
        return s_entries.p##name ? s_entries.p##name args : kNOT_LOADED;                           \
    }
// One row of the list yields the field, the lookup and this definition together; the declaration
// in the header is kept by hand and must match.
NVPM_ENTRY_POINTS(NVPM_FORWARD)
#undef NVPM_FORWARD

} // namespace nvpm
