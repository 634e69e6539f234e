#pragma once
// Static registrars: every reflected class and library has one static instance, constructed at
// program load, that registers it when the object system starts, without a central list.

#include "core/morvane/NonCopyable.h"

namespace morvane {

class SelfRegister : public NonCopyable
{
public:
    // Joins the front of the pending list while no object system exists; otherwise the derived
    // registrar registers at once and is not listed.
    SelfRegister();
    // Leaves the list as it is: only program exit destroys registrars.
    virtual ~SelfRegister();
    virtual void doRegister() = 0;

    // doRegister of every listed registrar, from the one constructed last. Each start of the
    // object system runs it, so a restarted system is filled again.
    static void registerAll();

    static SelfRegister* getRoot() { return _pRoot; }
    SelfRegister* getNext() const { return _pNext; }

    static SelfRegister* _pRoot;

private:
    SelfRegister* _pNext;
};

} // namespace morvane
