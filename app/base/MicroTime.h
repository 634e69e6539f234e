#pragma once
// The microsecond clock of the race start, its network synchronisation and the versus senders:
// the time of day as seconds x 1,000,000 + microseconds in 32 bits, so it wraps about every
// 71.6 minutes. Users keep the low 32 bits and take unsigned differences, which stay right over
// the wrap.

// Nothing to prepare; called once when the application is created.
void _initgetmicrotime();
// Stores the 32-bit stamp, sign-extended, into *out; returns 0.
int _getmicrotime(long long* out);
