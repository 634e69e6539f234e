#pragma once
// Base of every stored scene class: a short name and a full name. The stream stores an object's
// fields from its own class up to this one, so both names come last in a record.

#include "core/morvane/Reflection.h"

namespace _sSerial {

class Lib_sSerial;

#define _sResource_FIELDS(F)                                                                       \
    F(TEXT, name, 0)                                                                               \
    F(TEXT, fullName, 0)

class _sResource : public morvane::Object
{
    MORVANE_CLASS(_sSerial, _sResource, morvane::Object, Lib_sSerial)
};

} // namespace _sSerial
