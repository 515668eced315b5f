// SPDX-License-Identifier: GPL-3.0-or-later
// calvextool hash-password: the setting line it prints, what it refuses, and
// how it reads the password from a pipe and, without echo, from a terminal.
#include "password.h"
#include "toolcommands.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace calvex;

namespace {

// Holds what one run left behind. The status of -1 matches neither the 0 nor the 2 the tests
// expect, so a run that set nothing can't pass, and prompts counts how often the reader was asked.
struct HashRun {
    int status = -1;
    QString out, err;
    QStringList prompts;
};

// The command with the given lines as what is typed.
HashRun HashPassword(const QStringList& args, QStringList lines, bool repeat) {
    HashRun r;
    // Both streams write into the strings of r, so r has to be declared before them and outlive
    // them.
    QTextStream out(&r.out), err(&r.err);
    // Hands out one typed line per call. The prompt is recorded first, so a read that then fails
    // is counted too.
    const SecretReader reader = [&](const QString& prompt, QString* line, QString* error) {
        r.prompts << prompt;
        // takeFirst needs a non-empty list. With only "a" typed and repeat on, the first call
        // takes "a" and the second ends here with an error.
        if (lines.isEmpty()) {
            *error = QStringLiteral("no password on the input");
            return false;
        }
        *line = lines.takeFirst();
        return true;
    };
    r.status = RunTool(QStringList{"hash-password"} << args, out, err, reader, repeat);
    out.flush();
    err.flush();
    return r;
}

QString SettingOf(const QString& out) {
    // Capture 1 is the setting without "Password=" and the line end:
    // "Password=pbkdf2-sha256$1000$c2E=$aGE=\n" gives "pbkdf2-sha256$1000$c2E=$aGE=". The anchors
    // reject text before or after the line.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Password=(pbkdf2-sha256\\$(\\d+)\\$[A-Za-z0-9+/=]+\\$"
                                          "[A-Za-z0-9+/=]+)\\n$"))
            .match(out);
    // An empty string means the output did not have the expected form.
    return m.hasMatch() ? m.captured(1) : QString();
}

TEST(HashPassword, PrintsTheSettingLine) {
    const struct {
        QStringList args;
        QStringList typed;
        bool repeat;
        // The count expected in the printed setting. The last case passes no option and so checks
        // the default.
        int iterations;
    } cases[] = {
        {{"--iterations", "1000"}, {QString::fromUtf8("Šifra 1")}, false, 1000},
        {{"--iterations", "1000"}, {"x", "x"}, true, 1000},
        // The smallest count the station takes.
        {{"--iterations", QString::number(MinPasswordIterations)}, {"y"}, false, MinPasswordIterations},
        {{}, {"Tajna"}, false, DefaultPasswordIterations},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.join('/').toStdString());
        const HashRun r = HashPassword(c.args, c.typed, c.repeat);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QString setting = SettingOf(r.out);
        ASSERT_FALSE(setting.isEmpty()) << r.out.toStdString();
        // Fields split at '$' count from 0, so field 1 of "pbkdf2-sha256$1000$..." is 1000.
        EXPECT_EQ(setting.section('$', 1, 1).toInt(), c.iterations);
        EXPECT_TRUE(IsPasswordHash(setting));
        EXPECT_TRUE(PasswordSettingProblem(setting, true).isEmpty());
        EXPECT_TRUE(PasswordMatches(setting, c.typed.first()));
        EXPECT_EQ(r.prompts.size(), c.repeat ? 2 : 1);
        EXPECT_TRUE(r.err.isEmpty());
    }
}

TEST(HashPassword, RefusesWhatLocksNothingOrDiffers) {
    const struct {
        QStringList args;
        QStringList typed;
        bool repeat;
    } cases[] = {
        {{}, {}, false},                      // nothing on the input
        {{}, {""}, false},                    // an empty password
        {{}, {"a", "b"}, true},               // typed twice, differently
        {{}, {"a"}, true},                    // the second line missing
        {{"--iterations"}, {"a"}, false},
        {{"--iterations", "0"}, {"a"}, false},
        {{"--iterations", "99999999"}, {"a"}, false},
        // One past each limit the station reads.
        {{"--iterations", QString::number(MinPasswordIterations - 1)}, {"a"}, false},
        {{"--iterations", QString::number(MaxPasswordIterations + 1)}, {"a"}, false},
        {{"--iterations", "many"}, {"a"}, false},
        {{"--salt", "x"}, {"a"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.args + c.typed).join(' ').toStdString());
        const HashRun r = HashPassword(c.args, c.typed, c.repeat);
        EXPECT_EQ(r.status, 2);
        // A refusal must leave standard output empty, so no setting line can be picked up from a
        // failed run.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

// From a pipe: one line, no prompt, a CR LF line end dropped.
TEST(HashPassword, ReadsAPipe) {
    for (const QByteArray& input : {QByteArray("Tajna\n"), QByteArray("Tajna\r\n"), QByteArray("Tajna")}) {
        QProcess p;
        p.start(QStringLiteral(CALVEX_TOOL_BINARY), {"hash-password", "--iterations", "1000"});
        ASSERT_TRUE(p.waitForStarted());
        p.write(input);
        // Ends the input. The third case has no line end, so only this tells the tool that its
        // line is complete.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(p.readAllStandardError().isEmpty());
        const QString setting = SettingOf(QString::fromUtf8(p.readAllStandardOutput()));
        // All three inputs must match plain "Tajna"; a CR kept from the second would change the
        // password and fail here.
        EXPECT_TRUE(PasswordMatches(setting, QStringLiteral("Tajna"))) << input.toStdString();
    }
}

// Reads from the pseudo-terminal's master side until text shows up (or the
// other side is gone).
QByteArray ReadUntil(int master, const QByteArray& text, QByteArray* seen) {
    QElapsedTimer t;
    t.start();
    // seen grows across calls, so text that arrived during an earlier wait ends the loop at once.
    // Each wait therefore needs a text not seen before; "Repeat password: " with its small p
    // doesn't satisfy a wait for "Password: ".
    while (!seen->contains(text) && t.elapsed() < 60000) {
        // The short poll returns every 200 ms at the latest, so the 60 second limit is rechecked
        // even when nothing arrives; a bare read could block past it.
        pollfd pfd{master, POLLIN, 0};
        if (::poll(&pfd, 1, 200) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;  // EIO once the tool has ended
        seen->append(buffer, n);
    }
    return *seen;
}

// From a terminal: prompts on it, asks twice, and nothing typed is echoed;
// the echo is back on afterwards.
TEST(HashPassword, TerminalEchoIsOffWhileTyping) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child needs setsid first, since only a session leader without a controlling terminal can
    // take the slave as its own. If execl fails, _exit leaves with 127 without running the test
    // program's exit handlers, and the exit status check below fails.
    if (child == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::close(master);
        ::execl(CALVEX_TOOL_BINARY, CALVEX_TOOL_BINARY, "hash-password", "--iterations", "1000",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QByteArray seen;
    ReadUntil(master, "Password: ", &seen);
    ASSERT_TRUE(seen.contains("Password: ")) << seen.toStdString();
    // Six letters and the newline make 7 bytes. They are sent only after the prompt has shown,
    // because the terminal would echo anything arriving while echo is still on.
    ASSERT_EQ(::write(master, "Tajna9\n", 7), 7);
    ReadUntil(master, "Repeat password: ", &seen);
    ASSERT_TRUE(seen.contains("Repeat password: ")) << seen.toStdString();
    ASSERT_EQ(::write(master, "Tajna9\n", 7), 7);
    ReadUntil(master, "\nPassword=pbkdf2", &seen);
    // Waits for the rest of the setting line. The terminal turns "\n" into "\r\n", and the "=" is
    // the base64 padding that ends the hash.
    ReadUntil(master, "=\r\n", &seen);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // seen holds everything the terminal showed since the start, so an echo of either entry would
    // be found.
    EXPECT_FALSE(seen.contains("Tajna9")) << seen.toStdString();
    // Not anchored, as the prompts come before the setting; \S+ stops at the CR.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Password=(pbkdf2-sha256\\S+)")).match(QString::fromLatin1(seen));
    ASSERT_TRUE(m.hasMatch()) << seen.toStdString();
    EXPECT_TRUE(PasswordMatches(m.captured(1), QStringLiteral("Tajna9")));
    termios after{};
    // Echo is a setting of the terminal, not of a process, so the slave kept open here still shows
    // what the tool left behind after it ended.
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO);
    ::close(master);
    ::close(slave);
}

}  // namespace
