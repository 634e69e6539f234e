#pragma once
// Base of a singleton class T. The creator stores the object in _pInstance right after
// constructing it and clears it after deleting it; users reach the object only through it.

template <class T>
class tSingletonSupport
{
public:
    static T* _pInstance;
};

template <class T>
T* tSingletonSupport<T>::_pInstance = nullptr;
