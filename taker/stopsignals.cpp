// SPDX-License-Identifier: GPL-3.0-or-later
#include "stopsignals.h"

#include <QSocketNotifier>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace calvex {

#ifdef Q_OS_UNIX

namespace {

// Carries SIGTERM and SIGHUP out of the signal handler into Qt's event loop. onStop writes to
// g_pipe[1]; the notifier on g_pipe[0] calls readPipe, which emits received. The pair is global
// because a plain handler gets no object.
int g_pipe[2] = {-1, -1};
constexpr int Stops[] = {SIGTERM, SIGHUP};

// Only async-signal-safe calls: one byte into the pipe.
void onStop(int signalNumber) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so the handler cannot stall and readPipe's loop ends once empty. On failure
    // the handlers stay uninstalled.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : Stops)
        ::sigaction(s, &action, nullptr);
}

StopSignals::~StopSignals() {
    // Handlers go first, before their descriptors are closed.
    for (int s : Stops)
        ::signal(s, SIG_DFL);
    delete notifier_;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void StopSignals::readPipe() {
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit received(byte);
}

void StopSignals::endAsSignalled(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    // Reached if the signal is blocked: SIGTERM, 15, gives 143.
    std::_Exit(128 + signalNumber);
}

#else

StopSignals::StopSignals(QObject* parent) : QObject(parent) {}
StopSignals::~StopSignals() = default;
void StopSignals::readPipe() {}
void StopSignals::endAsSignalled(int signalNumber) { std::_Exit(128 + signalNumber); }

#endif

}  // namespace calvex
