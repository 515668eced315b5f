// SPDX-License-Identifier: GPL-3.0-or-later
#include "elapsedclock.h"

#ifdef __linux__
#include <time.h>
#endif

namespace calvex {

namespace {
// Monotonic nanoseconds for the draw's seeds, read hundreds of thousands of
// times per draw: the coarse clock is several times cheaper and its few
// milliseconds of resolution are finer than the single-precision time value.
qint64 seedClockNs() {
#ifdef __linux__
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
#endif
    static QElapsedTimer fallback;
    if (!fallback.isValid())
        fallback.start();
    return fallback.nsecsElapsed();
}
}  // namespace

RealClock::RealClock() {
    since_.start();
    baseNs_ = seedClockNs();
    baseMs_ = QTime::currentTime().msecsSinceStartOfDay();
}

qint64 RealClock::elapsedMs() const { return since_.elapsed(); }

void RealClock::restart() { since_.restart(); }

QDate RealClock::currentDate() const { return QDate::currentDate(); }

QTime RealClock::currentTime() const { return QTime::currentTime(); }

float RealClock::secondsSinceMidnight() const {
    // Local time of day without a time-zone conversion per call: the base
    // taken once plus the monotonic time since, wrapped at midnight.
    const qint64 ns = seedClockNs() - baseNs_ + baseMs_ * 1000000;
    const qint64 day = qint64(86400) * 1000000000;
    return static_cast<float>(static_cast<double>(ns % day) / 1e9);
}

}  // namespace calvex
