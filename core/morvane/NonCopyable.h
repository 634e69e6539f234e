#pragma once
// Base without data that forbids copying and assignment. Object-system classes, primitive
// operators, serialise handlers, containers and thread classes derive from it; through Core it
// also brings the platform layer's static services into their scope.

#include "core/morvane/Core.h"

namespace morvane {

class NonCopyable : public Core
{
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

} // namespace morvane
