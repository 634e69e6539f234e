#pragma once
// Base of a replaceable polled device T (input device, force feedback, card unit client). The
// application polls whatever pInstance holds; a concrete device overrides the steps it needs.

template <class T>
class tInterfaceSupport
{
public:
    static T* pInstance;

    virtual ~tInterfaceSupport() = default;
    virtual void initialize() {}
    // 1: done; a device that needs several frames to start or stop returns 0 until it is.
    virtual int initPolling(long) { return 1; }
    virtual void terminate() {}
    virtual int termPolling(long) { return 1; }
    virtual void execute() {}
    virtual void postExecute() {}
};

template <class T>
T* tInterfaceSupport<T>::pInstance = nullptr;
