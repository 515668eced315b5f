// SPDX-License-Identifier: GPL-3.0-or-later
// The program in the tests of a save cut short: it saves CONTENT over TARGET
// the way the editor does (in place where the folder takes no new file), and
// the kernel steps in at one system call: "kill-at-fsync" and
// "kill-at-ftruncate" end the program there, "fail-ftruncate" makes the call
// fail with EIO. The writer's error, if it returns, goes to stdout.
// Exit 77: the kernel here cannot do that.
#include "savefile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstdio>

#if defined(Q_OS_LINUX) && (defined(__x86_64__) || defined(__aarch64__))
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace {

bool stepIn(long call, unsigned action) {
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#else
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, action),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool prepare(const QString& mode) {
    if (mode == QLatin1String("kill-at-fsync"))
        return stepIn(SYS_fsync, SECCOMP_RET_KILL_PROCESS);
    if (mode == QLatin1String("kill-at-ftruncate"))
        return stepIn(SYS_ftruncate, SECCOMP_RET_KILL_PROCESS);
    if (mode == QLatin1String("fail-ftruncate"))
        return stepIn(SYS_ftruncate, SECCOMP_RET_ERRNO | EIO);
    return false;
}

}  // namespace
#else
namespace {
bool prepare(const QString&) {
    return false;
}
}  // namespace
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: save_child MODE TARGET CONTENT\n");
        return 2;
    }
    QFile content(args.at(3));
    if (!content.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = content.readAll();
    if (!prepare(args.at(1)))
        return 77;
    QString error;
    const bool saved = calvex::WriteFileAtomically(args.at(2), bytes, &error, calvex::WriteMode::InPlaceFallback);
    std::printf("%s\n", qPrintable(error));
    return saved ? 0 : 1;
}
