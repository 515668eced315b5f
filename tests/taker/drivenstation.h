// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station program in a process of its own under its test hook
// (taker/testdriver.h): one command line in, one answer line out.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <csignal>

class DrivenStation {
public:
    // Starts program (the station, or whatever starts it) with the hook on,
    // sends the lines that come before "go", then "go". Its error output goes
    // to errorFile when one is named.
    DrivenStation(const QString& program, const QStringList& arguments,
                  QProcessEnvironment env, const QStringList& before,
                  const QString& errorFile = QString()) {
        env.insert(QStringLiteral("CALVEX_TEST_DRIVER"), QStringLiteral("stdin"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        if (!errorFile.isEmpty())
            process_.setStandardErrorFile(errorFile);
        process_.start(program, arguments);
        EXPECT_TRUE(process_.waitForStarted(20000)) << program.toStdString();
        for (const QString& line : before)
            EXPECT_EQ(send(line), QStringLiteral("ok")) << line.toStdString();
        EXPECT_EQ(send(QStringLiteral("go")), QStringLiteral("ok"));
    }
    ~DrivenStation() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(20000);
        }
    }
    DrivenStation(const DrivenStation&) = delete;
    DrivenStation& operator=(const DrivenStation&) = delete;

    // The whole answer line ("" when the program is gone).
    QString send(const QString& command) {
        process_.write(command.toUtf8() + '\n');
        QElapsedTimer t;
        t.start();
        while (!process_.canReadLine() && t.elapsed() < 45000) {
            if (!process_.waitForReadyRead(1000) && process_.state() == QProcess::NotRunning)
                break;
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // The value of an "ok" answer; a failure names the command.
    QString ok(const QString& command) {
        const QString answer = send(command);
        EXPECT_TRUE(answer == QLatin1String("ok") || answer.startsWith(QLatin1String("ok ")))
            << command.toStdString() << " -> " << answer.toStdString();
        return answer.mid(3);
    }
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    bool ended(int ms = 20000) { return process_.waitForFinished(ms); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};
