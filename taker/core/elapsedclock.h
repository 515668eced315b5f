// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDate>
#include <QElapsedTimer>
#include <QTime>

namespace calvex {

// Where the session takes its time from. The time limit follows the monotonic
// part, so a stalled event loop or a changed wall clock never gives extra
// time; the wall-clock part only names and dates the result log and seeds
// the draw. Tests hand in a clock of their own.
class StationClock {
public:
    virtual ~StationClock() = default;
    // Milliseconds since restart(), never going backwards.
    virtual qint64 elapsedMs() const = 0;
    virtual void restart() = 0;
    virtual QDate currentDate() const = 0;
    virtual QTime currentTime() const = 0;
    // Seconds since midnight with fractions, single precision, cheap enough
    // to be read before every single draw.
    virtual float secondsSinceMidnight() const = 0;
};

class RealClock : public StationClock {
public:
    RealClock();
    qint64 elapsedMs() const override;
    void restart() override;
    QDate currentDate() const override;
    QTime currentTime() const override;
    float secondsSinceMidnight() const override;

private:
    QElapsedTimer since_;      // since restart()
    qint64 baseNs_ = 0;        // the seed clock when baseMs_ was taken
    qint64 baseMs_ = 0;        // milliseconds since midnight at construction
};

}  // namespace calvex
