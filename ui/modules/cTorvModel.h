#pragma once
// A holder of one of the renderer's model objects on the adaptor's deferred deletion: the model
// object's contents are destroyed and it is deleted with the holder. Counted in the registry's
// live support objects. Main thread only.
#include "layout/adaptor/ZrBase.h"

class cModelObject;

class cTorvModel : public OvContainer
{
public:
    cModelObject* model = nullptr;

    cTorvModel();
    ~cTorvModel() override;

    // Keeps the model object (owned from now on).
    void initialize(cModelObject* object) { model = object; }
    // Deferred deletion with delay 1.
    void destroy();
};
