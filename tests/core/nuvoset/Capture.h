#pragma once
// Test helpers: catch what the platform layer prints, and what reaches a diagnosis handler.
#include "core/nuvoset/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace nuvotest {

// Points the platform's prints at a memory stream for the lifetime of the object.
class OutputCapture
{
public:
    OutputCapture() : _stream(open_memstream(&_buffer, &_size))
    {
        nuvo::Platform::setOutputStream(_stream);
    }
    ~OutputCapture()
    {
        nuvo::Platform::setOutputStream(nullptr);
        std::free(_buffer);
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    std::string text()
    {
        std::fflush(_stream);
        return std::string(_buffer, _size);
    }

private:
    char* _buffer = nullptr;
    size_t _size = 0;
    FILE* _stream;
};

struct Report
{
    nuvo::ErrorLevel level;
    std::string message;
};

// Records every diagnosis while installed; the handler before is restored at the end.
class DiagnosisRecorder
{
public:
    DiagnosisRecorder() : _previous(nuvo::Platform::setDiagnosisHandler(&record))
    {
        reports().clear();
    }
    ~DiagnosisRecorder() { nuvo::Platform::setDiagnosisHandler(_previous); }
    DiagnosisRecorder(const DiagnosisRecorder&) = delete;
    DiagnosisRecorder& operator=(const DiagnosisRecorder&) = delete;

    static std::vector<Report>& reports()
    {
        static std::vector<Report> list;
        return list;
    }

private:
    static void record(nuvo::ErrorLevel level, const char* message)
    {
        reports().push_back({level, message});
    }

    nuvo::DiagnosisHandler _previous;
};

} // namespace nuvotest
