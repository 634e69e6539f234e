#pragma once
// Optional binding to the GPU performance-counter library, loaded at run time so that the game
// starts and runs without it. NVPMinfoWrapInitialize loads the library and resolves its thirty
// entry points; every nvpm function forwards to its entry point and answers 3 when it is missing
// (library not loaded, or symbol absent). Nothing of the frame calls it; profiling builds do.
// One process-wide handle and table; call from one thread.
#include <cstdint>

typedef int NVPMATTRIBUTE;
struct _NVPMSampleValue
{
    uint32_t unCounterIndex;
    uint64_t ulValue;
    uint64_t ulCycles;
};

// 1 when the library is loaded and the table filled; 0 (and a line on standard error) when no
// library file opens.
int NVPMinfoWrapInitialize();
// Forgets the entry points and unloads the library; returns 0.
int NVPMinfoWrapTerminate();

namespace nvpm {

enum : int { kNOT_LOADED = 3 };

typedef int (*EnumCallback)(uint32_t index, char* name);

int Init();
int SetWarningLevel(uint32_t level);
int Shutdown();
int EnumCounters(EnumCallback callback);
int GetNumCounters(uint32_t* count);
int GetCounterName(uint32_t index, char* name, uint32_t* length);
int GetCounterDescription(uint32_t index, char* text, uint32_t* length);
int GetCounterIndex(char* name, uint32_t* index);
int GetCounterClockRate(char* name, float* rate);
int GetCounterAttribute(uint32_t index, NVPMATTRIBUTE attribute, uint64_t* value);
int AddCounterByName(char* name);
int AddCounter(uint32_t index);
int AddCounters(uint32_t count, uint32_t* indices);
int RemoveCounterByName(char* name);
int RemoveCounter(uint32_t index);
int RemoveCounters(uint32_t count, uint32_t* indices);
int RemoveAllCounters();
int AllocObjects(int count);
int DeleteObjects();
int BeginExperiment(int* passes);
int EndExperiment();
int BeginPass(int pass);
int EndPass(int pass);
int BeginObject(int object);
int EndObject(int object);
int Sample(_NVPMSampleValue* values, uint32_t* count);
int GetCounterValueByName(char* name, int object, uint64_t* value, uint64_t* cycles);
int GetCounterValue(uint32_t index, int object, uint64_t* value, uint64_t* cycles);
int GetGPUBottleneckName(uint64_t value, char* name);
int GetExtendedError(uint32_t* error);

} // namespace nvpm
