#pragma once
// The cabinet harness's two sides of a live cast, each stepped once per pass of the harness's
// loop on the real clock (the two cabinets are processes of their own):
//
// - the racing cabinet: once paired, a headless race of the race frame's bench (two scripted
//   cars on a straight road) in time attack, so that its ready hands the description to the
//   in-shop monitor and every racing frame goes to the pair as a live-cast packet; it prints the
//   packet of each frame it sends and leaves the race a given time after the viewer's start;
// - the idle cabinet: the attract loop under a parent that starts a new loop when one ends, the
//   live race as its live child; it prints the loop's states and children's ends, the live
//   race's states and description, and each newest packet the live cars took with the pose the
//   frame shows.
//
// Printed lines (the tests parse them):
//   race ready cars N course C            race exit T          sent T X0 X1 C0 C1
//   loop state S    loop signalled live   loop child ended R   loop ended R
//   live description cars N course C paired P                  live state S
//   follow T0 X0 T1 X1 shown S0 S1 cond C0 C1   (T, X: race time and x of car i's newest packet)
#include <cstdint>
#include <memory>

class cNetStatMonitor;
class cStoreMonitor;

namespace cabinet_live {

// The race of the racing cabinet; `castMs` is how long it races on after the viewer started.
class RaceCaster
{
public:
    explicit RaceCaster(int32_t castMs);
    ~RaceCaster();
    RaceCaster(const RaceCaster&) = delete;
    RaceCaster& operator=(const RaceCaster&) = delete;

    void frame(cStoreMonitor& monitor, const cNetStatMonitor& status);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The attract loop of the idle cabinet.
class LiveViewer
{
public:
    LiveViewer();
    ~LiveViewer();
    LiveViewer(const LiveViewer&) = delete;
    LiveViewer& operator=(const LiveViewer&) = delete;

    void frame();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace cabinet_live
