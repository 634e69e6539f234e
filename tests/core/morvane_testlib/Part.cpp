/*
 * Implements the part classes and counts their hook calls: creation and destruction over all
 * parts, copies in each object.
 */
#include "tests/core/morvane_testlib/Part.h"

#include "core/morvane/ReflectionImpl.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

namespace morvane_test {

MORVANE_CLASS_IMPLEMENT(Part)
MORVANE_CLASS_IMPLEMENT(Wheel)

int Part::_nPostCreate = 0;
int Part::_nPreDestroy = 0;

void Part::postCreate()
{
    morvane::Object::postCreate();
    ++_nPostCreate;
}

void Part::preDestroy()
{
    // The base hook runs last here but first in postCreate.
    ++_nPreDestroy;
    morvane::Object::preDestroy();
}

void Part::userCopy(const morvane::Object* source)
{
    morvane::Object::userCopy(source);
    ++userCopies;
}

} // namespace morvane_test
