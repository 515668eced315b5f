// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "elapsedclock.h"

namespace calvex {

// A clock that moves only when told to.
class FakeClock : public StationClock {
public:
    qint64 elapsedMs() const override { return ms_; }
    void restart() override { ms_ = 0; }
    QDate currentDate() const override { return date_; }
    QTime currentTime() const override { return time_; }
    float secondsSinceMidnight() const override { return seconds_; }

    void advanceMs(qint64 ms) { ms_ += ms; }
    void setDateTime(const QDate& date, const QTime& time) {
        date_ = date;
        time_ = time;
    }
    void setSecondsSinceMidnight(float s) { seconds_ = s; }

private:
    qint64 ms_ = 0;
    QDate date_{2024, 3, 7};
    QTime time_{9, 5, 3};
    float seconds_ = 32703.0f;
};

}  // namespace calvex
