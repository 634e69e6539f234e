#pragma once
// What the course calls of the drawn course, which sits above it: making, polling and deleting
// the course model. The drawn course fills the table when it starts and clears it when it goes.
// While the table is empty a course has no model and counts as created at once, so the course
// runs undrawn (as in the tests and the tools).

class cCourseData;
class cCourseModel;
class cPathUtil;

struct cCourseModelHooks
{
    // A new model initialised from the record, the centre path, the pair of tree paths, the
    // course code, the start path point and whether to make the navigation map; null when none
    // could be made.
    cCourseModel* (*pCreate)(const cCourseData* record, cPathUtil* centrePath,
                             cPathUtil** treePaths, unsigned long courseCode, long startPoint,
                             bool withNavimap);
    // One step of the model's asynchronous creation; true once it is complete.
    bool (*pCreatePolling)(cCourseModel* model);
    // Destroys and deletes a model pCreate made.
    void (*pDelete)(cCourseModel* model);
};

// Process-wide, zero at start; main thread only.
extern cCourseModelHooks g_courseModelHooks;
