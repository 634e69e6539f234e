/*
 * Drives one sequence through its life: stubTick applies requests recorded since the last tick,
 * then runs the create, tick or exit hook that the life state calls for. stubUpdate and stubDraw
 * reach running sequences only. The base hooks do nothing, so a derived class overrides just those
 * it needs.
 */
#include "app/cSequence.h"

#include <cstdio>
#include <cstring>

cSequence::cSequence() = default;

cSequence::~cSequence()
{
    delete[] name;
}

void cSequence::onCreate(void*) {}
void cSequence::onTick(void*) {}
void cSequence::onExit(void*) {}
void cSequence::onUpdate(void*) {}
void cSequence::onDraw(void*) {}
void cSequence::childTerminationHandler(long, long) {}

bool cSequence::parentSignalHandler(long, long, void*)
{
    return false;
}

void cSequence::makeName()
{
    char text[48];
    std::snprintf(text, sizeof text, "cSequence [%p]", static_cast<void*>(this));
    setName(text);
}

void cSequence::setName(const char* text)
{
    delete[] name;
    name = nullptr;
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    name = new char[length + 1];
    std::memcpy(name, text, length + 1);
}

void cSequence::stubTick(void* arg)
{
    if (lifeChangePending) {
        lifeChangePending = false;
        life = nextLife;
    }
    stateChanged = state != nextState;
    state = nextState;
    if (stateChanged)
        stateCount = 0;

    switch (life) {
    case LIFE_CREATED:
        makeName();
        onCreate(arg);
        life = LIFE_RUNNING;
        // Forced, because changeState before the first tick, or in onCreate, has already copied
        // the state, and the comparison above would miss this first entry.
        stateChanged = true;
        [[fallthrough]];
    case LIFE_RUNNING:
        onTick(arg);
        // kill() only takes effect at the next tick; a hook that set `life` itself exits now.
        if (life == LIFE_EXITING) {
            onExit(arg);
            life = LIFE_DEAD;
        }
        break;
    case LIFE_EXITING:
        onExit(arg);
        life = LIFE_DEAD;
        break;
    default:
        break;
    }
}

void cSequence::stubUpdate(void* arg)
{
    if (life == LIFE_RUNNING)
        onUpdate(arg);
}

void cSequence::stubDraw(void* arg)
{
    if (life == LIFE_RUNNING)
        onDraw(arg);
}

void cSequence::kill()
{
    // A sequence killed before its first tick goes straight to exiting: onExit runs without
    // onCreate or onTick.
    if (life == LIFE_CREATED || life == LIFE_RUNNING) {
        nextLife = LIFE_EXITING;
        lifeChangePending = true;
    }
}
