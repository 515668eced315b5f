// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

class QSocketNotifier;

namespace calvex {

// The requests to end the program that the system sends (SIGTERM, SIGHUP on
// a log-out or a hang-up) as a Qt signal on the window thread: the handler
// only writes the signal's number into a pipe, and the event loop, any modal
// loop included, reads it. Where the platform has no such signals nothing is
// received. One instance at a time; the handlers go with it.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // Ends the process as the signal would have without a handler, so
    // whoever sent it sees it obeyed.
    [[noreturn]] static void endAsSignalled(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace calvex
