// SPDX-License-Identifier: GPL-3.0-or-later
// calvex-record: the privileged result writer of an installed station (see
// common/recorder.h). Installed setgid to a group no person is in, so it
// runs with an examinee's account and that group: whatever the examinee
// leaves it (environment, open files, limits, signals) must not steer it.
#include "recorder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A closed standard stream would hand its number to the next file opened,
// and the reply would be written into a log.
void keepStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd)
            std::_Exit(2);
    }
}

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Only a real folder of this program's group that others cannot write: the
// one the package made for it.
bool folderIsOurs(const QByteArray& folder) {
    struct stat st {};
    return !folder.isEmpty() && folder.startsWith('/') && ::lstat(folder.constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_gid == ::getegid() && (st.st_mode & S_IWOTH) == 0;
}

}  // namespace

int main() {
    keepStandardStreams();
#ifdef CALVEX_RECORD_TEST_HOOK
    // The test build only, never installed: the folder comes from the test.
    const char* given = std::getenv("CALVEX_RECORD_FOLDER");
    const QByteArray folder = given ? QByteArray(given) : QByteArray();
#else
    const QByteArray folder(CALVEX_SHARED_LOG_FOLDER);
#endif
    // Nothing of the caller's environment reaches the libraries (locale,
    // character tables, Qt's own variables).
    ::clearenv();
    // A file-size limit must fail a write, which is then taken back, rather
    // than end the program half way through a row.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // The group writes the table; others get nothing.
    ::umask(007);

    if (!folderIsOurs(folder)) {
        say("error log the log folder " + folder + " is not this program's");
        return 1;
    }
    QByteArray request;
    char buffer[65536];
    while (request.size() <= calvex::MaxRecorderRequestBytes) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        request.append(buffer, n);
    }
    return calvex::ServeRecorderRequest(request, QFile::decodeName(folder), say);
}
