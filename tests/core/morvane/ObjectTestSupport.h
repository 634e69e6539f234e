#pragma once
// Helpers of the object-system tests: catching prints and diagnoses, owning test objects, and
// moving field values through the primitive operators as the stream reader and writer do.

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Object.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/nuvoset/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace morvanetest {

// Points the platform's prints at memory while it lives.
class PrintCapture
{
public:
    PrintCapture() : _stream(open_memstream(&_buffer, &_size))
    {
        nuvo::Platform::setOutputStream(_stream);
    }
    ~PrintCapture()
    {
        nuvo::Platform::setOutputStream(nullptr);
        std::free(_buffer);
    }
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;

    std::string text()
    {
        std::fflush(_stream);
        return std::string(_buffer, _size);
    }

    std::vector<std::string> lines()
    {
        std::vector<std::string> result;
        std::istringstream in(text());
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

private:
    char* _buffer = nullptr;
    size_t _size = 0;
    FILE* _stream;
};

// Records the diagnoses made while it lives.
class DiagnosisLog
{
public:
    DiagnosisLog() : _previous(nuvo::Platform::setDiagnosisHandler(&record)) { messages().clear(); }
    ~DiagnosisLog() { nuvo::Platform::setDiagnosisHandler(_previous); }
    DiagnosisLog(const DiagnosisLog&) = delete;
    DiagnosisLog& operator=(const DiagnosisLog&) = delete;

    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> all;
        return all;
    }

    bool contains(const std::string& part) const
    {
        for (const std::string& message : messages()) {
            if (message.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    static void record(nuvo::ErrorLevel, const char* message) { messages().push_back(message); }

    nuvo::DiagnosisHandler _previous;
};

// Drops the creator's count of a test object at the end of a scope.
struct Unlinker
{
    void operator()(morvane::Object* object) const
    {
        if (object)
            object->unlink();
    }
};

template <class T>
using Owned = std::unique_ptr<T, Unlinker>;

template <class T>
Owned<T> make()
{
    return Owned<T>(T::_create());
}

template <class T>
Owned<T> own(T* object)
{
    return Owned<T>(object);
}

typedef std::vector<unsigned char> Bytes;

inline Bytes written(const morvane::PrimitiveOperator& op)
{
    const auto& buffer = op.getOutputBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

inline std::unique_ptr<morvane::PrimitiveOperator> writer(bool big)
{
    if (big)
        return std::make_unique<morvane::PrimitiveOperatorBE>();
    return std::make_unique<morvane::PrimitiveOperatorLE>();
}

// A reading operator over bytes that it keeps alive.
class Reader
{
public:
    Reader(const Bytes& bytes, bool big) : _bytes(bytes), _op(writer(big))
    {
        _stream.initializeReadBuffer(_bytes.data(), static_cast<unsigned>(_bytes.size()));
        _op->setInputStream(&_stream);
    }

    morvane::PrimitiveOperator& op() { return *_op; }
    bool atEnd() const { return _stream.isTerminated(); }

private:
    Bytes _bytes;
    morvane::MemoryStream _stream;
    std::unique_ptr<morvane::PrimitiveOperator> _op;
};

// The own field of a class level by name; fails the test when absent.
template <class FIELD>
const FIELD* field(const morvane::ClassObject* classObject, const char* name)
{
    const morvane::FieldObject* found = classObject ? classObject->getFieldByName(name) : nullptr;
    return FIELD::dynamicCast(static_cast<const morvane::Object*>(found));
}

} // namespace morvanetest
