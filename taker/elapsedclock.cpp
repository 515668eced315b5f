#include "elapsedclock.h"

namespace calvex {

RealClock::RealClock() {
    since_.start();
    sinceBase_.start();
    baseMs_ = QTime::currentTime().msecsSinceStartOfDay();
}

qint64 RealClock::elapsedMs() const { return since_.elapsed(); }

void RealClock::restart() { since_.restart(); }

QDate RealClock::currentDate() const { return QDate::currentDate(); }

QTime RealClock::currentTime() const { return QTime::currentTime(); }

float RealClock::secondsSinceMidnight() const {
    // Local time of day without a time-zone conversion per call: the base
    // taken once plus the monotonic time since, wrapped at midnight.
    const qint64 ns = sinceBase_.nsecsElapsed() + baseMs_ * 1000000;
    const qint64 day = qint64(86400) * 1000000000;
    return static_cast<float>(static_cast<double>(ns % day) / 1e9);
}

}  // namespace calvex
