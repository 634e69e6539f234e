#pragma once
// The selection time limit: a countdown of whole seconds on the frame clock (milliseconds of the
// timer pool), shown by the counter module with code 1 of the basic layout's trunk 1, whose
// digits turn red in the warning period, with a beep due at each of its last whole seconds:
//
//     cVeloTimeLeft* t = createTimeLeft(false);
//     t->startTimer(20, 10);
//     per frame: t->updateTimer(); if (t->isSoundRinging()) beep; if (t->isExpired()) ...
//     disposeTimeLeft(t);
//
// Deadlines compare by the signed difference of the 32-bit clock, so the wrap costs nothing.
// Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloTimeLeft : public cVeloEffect
{
public:
    static constexpr long kCOUNTER_CODE = 1;
    static constexpr long kTRUNK = 1;

    cVeloTimeLeft();

    using cVeloEffect::initialize;
    // Started on trunk 1 showing 60.
    virtual void initialize();
    void tick(float step) override;

    void startTimer(long seconds, long warnSeconds);
    void updateTimer();
    bool isExpired() const;
    long getLeftTime() const;
    bool isSoundRinging();
    void decTimer();
    void pauseTimer();
    void resumeTimer();
    void restartTimer(long seconds);
    void eraseTimer();

    // The frame clock in ms: the pool's pause time while paused, else frame time minus offset.
    static int32_t clock();

    int32_t shownSeconds = 60;
    int32_t limit = 0;
    int32_t warningSeconds = 10;
    int32_t deadline = 0;
    int32_t pausedSeconds = -1; // -1 while running
    int32_t warningsLeft = 0;

private:
    // deadline - clock, signed.
    int32_t remaining() const;
};

cVeloTimeLeft* createTimeLeft(bool hidden);
void disposeTimeLeft(cVeloTimeLeft* timeLeft);
