/*
 * Builds a computer driver from an id and a name; the name copy is bounded, so longer text is cut
 * and null becomes an empty name.
 */
#include "seq/replay/cSimpleCharacter.h"

#include <cstdio>

cSimpleCharacter g_simpleChara(int32_t(0xFEFFFFFFu), "SIMPLE");

cSimpleCharacter::cSimpleCharacter(int32_t id, const char* text)
    : cCharacter(KIND_SIMPLE), charaId(id)
{
    currentCar.init();
    setName(text);
}

cSimpleCharacter::~cSimpleCharacter() = default;

void cSimpleCharacter::setName(const char* text)
{
    std::snprintf(name, sizeof name, "%s", text ? text : "");
}
