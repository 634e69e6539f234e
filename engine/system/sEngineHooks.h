#pragma once
// Entry points of the engine parts that sit on top of the system layer: the scene front, the
// scene managers with their packet pool, the immediate primitives, the scene databases, the debug
// text overlay and the model renderer. Each of those parts fills its entries when it starts. An
// entry left null means that part is not in the program, and the step that would call it is
// skipped, so the window, the GL state and the frame loop run on their own. The shader manager
// sits in the GL layer itself and is called directly.

class _sSceneManager;
struct _sSceneInitParam;

struct _sEngineHooks
{
    // Scene front: graphics start-up and shut-down, the draw phase and the frame wait, in the
    // order the frame loop calls them. pSceneCreate resets the settings a program may change
    // between _sSystem::create and _sSystem::initialize (the FSAA sample count).
    void (*pSceneCreate)();
    void (*pSceneInitializeGraph)(_sSceneInitParam* param);
    void (*pSceneInitialize)();
    void (*pSceneInitializeShader)();
    void (*pSceneBeginGraph)();
    void (*pSceneExecute)();
    void (*pSceneEndGraph)();
    void (*pSceneWaitFrame)();
    void (*pSceneTerminate)();
    void (*pSceneTerminateShader)();
    void (*pSceneTerminateGraph)();

    // Debug text overlay.
    void (*pFixSetPosition)(long x, long y);
    void (*pFixExecute)(); // draws the queued text at the end of the draw phase
    void (*pFixTerminate)();

    // Scene managers. The draw phase asks each registered manager whether it has begun a packet
    // list; a begun one draws its sorted packets and empties its list in pExecutePacketList.
    bool (*pIsPacketListBegun)(const _sSceneManager* manager);
    void (*pExecutePacketList)(_sSceneManager* manager);
    void (*pTerminateSceneManager)(_sSceneManager* manager);
    void (*pInitializePacket)(); // rewinds the shared scene-packet pool
    void (*pResetPrimitive)();   // empties the immediate-primitive work buffer

    // Scene databases: the per-frame release check, and the release of every occupied slot at
    // engine end.
    void (*pCheckKill)();
    void (*pTerminateSceneDatabases)();

    // Model renderer: UV animation of a texture layer back to scale (1, 1) and offset (0, 0).
    void (*pResetUVAnim)();
};

// Process-wide, zero at start; main thread only.
extern _sEngineHooks g_engineHooks;
