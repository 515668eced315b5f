// SPDX-License-Identifier: GPL-3.0-or-later
#include "secretinput.h"

#include <QByteArray>
#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#endif

namespace calvex {

namespace {

constexpr qsizetype MaxLine = 4096;

#ifdef Q_OS_UNIX
termios g_saved{};
bool g_echoOff = false;
struct sigaction g_oldActions[3];
constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Puts the echo back before the interrupted program ends.
void restoreAndRaise(int signalNumber) {
    if (g_echoOff)
        ::tcsetattr(0, TCSAFLUSH, &g_saved);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

class EchoOff {
public:
    EchoOff() {
        if (::tcgetattr(0, &g_saved) != 0)
            return;
        struct sigaction action {};
        action.sa_handler = restoreAndRaise;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 3; ++i)
            ::sigaction(Interrupts[i], &action, &g_oldActions[i]);
        termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        g_echoOff = ::tcsetattr(0, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (g_echoOff)
            ::tcsetattr(0, TCSAFLUSH, &g_saved);
        g_echoOff = false;
        for (int i = 0; i < 3; ++i)
            ::sigaction(Interrupts[i], &g_oldActions[i], nullptr);
    }
};

bool readByte(char* c) {
    for (;;) {
        const ssize_t n = ::read(0, c, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}
#else
#ifdef Q_OS_WIN
class EchoOff {
public:
    EchoOff() : in_(GetStdHandle(STD_INPUT_HANDLE)) {
        if (GetConsoleMode(in_, &saved_))
            on_ = SetConsoleMode(in_, saved_ & ~DWORD(ENABLE_ECHO_INPUT));
    }
    ~EchoOff() {
        if (on_)
            SetConsoleMode(in_, saved_);
    }

private:
    HANDLE in_;
    DWORD saved_ = 0;
    bool on_ = false;
};
#else
struct EchoOff {};
#endif

bool readByte(char* c) {
    const int v = std::fgetc(stdin);
    if (v == EOF)
        return false;
    *c = char(v);
    return true;
}
#endif

}  // namespace

bool InputIsTerminal() {
#ifdef Q_OS_UNIX
    return ::isatty(0) == 1;
#elif defined(Q_OS_WIN)
    return _isatty(_fileno(stdin)) != 0;
#else
    return false;
#endif
}

bool ReadSecretLine(const QString& prompt, QString* line, QString* error) {
    const bool terminal = InputIsTerminal();
    QByteArray bytes;
    bool ended = true;
    {
        std::unique_ptr<EchoOff> quiet;
        if (terminal) {
            quiet = std::make_unique<EchoOff>();
            const QByteArray p = prompt.toUtf8();
            std::fwrite(p.constData(), 1, size_t(p.size()), stderr);
            std::fflush(stderr);
        }
        char c = 0;
        while (readByte(&c)) {
            if (c == '\n') {
                ended = false;
                break;
            }
            if (bytes.size() == MaxLine) {
                *error = QStringLiteral("the password is longer than %1 bytes").arg(MaxLine);
                return false;
            }
            bytes.append(c);
        }
    }
    if (ended && bytes.isEmpty()) {
        *error = QStringLiteral("no password on the input");
        return false;
    }
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    *line = QString::fromUtf8(bytes);
    return true;
}

}  // namespace calvex
