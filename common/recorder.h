// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "resulttable.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace calvex {

// The privileged result writer's side of the station: calvex-record, a small
// program of the package, setgid to a group no person is in, that alone may
// write the shared log folder. The station hands it one finished test on
// standard input; it checks the test, writes the log under a name of its own
// choosing (never replacing a file) and appends the row to the results
// table. An examinee can therefore add no row but through it, and can
// neither change nor remove one afterwards, their own included.
//
// The request, at most MaxRecorderRequestBytes:
//   calvex-record 1              the protocol and its version
//   new | resume                 resume: an earlier attempt may have got part
//                                of the way; what it wrote is not written again
//   log=NAME                     (resume) the log's file name as the earlier
//                                attempt reported it, or "log="
//   the results table header and one row, as the station appends them
//
// The reply, one line per step, each as soon as the step is done:
//   log PATH | log-found PATH    the log written, or found from before
//   row PATH | row-found PATH    the row added, or found from before
//   error log|row|request REASON
// Exit status 0 when the log and the row are there, 1 when a step failed,
// 2 for a request that does not read.

inline constexpr qint64 MaxRecorderRequestBytes = 4 * 1024 * 1024;
// The log's permissions: its writer and the group read it; no one may change it.
inline constexpr int RecordedLogMode = 0640;

QByteArray RecorderRequest(const ResultRecord& record, bool resume, const QString& earlierLog);

// Serves one request: the work of calvex-record once its folder is settled.
// reply gets each line of the reply without its line end.
int ServeRecorderRequest(const QByteArray& request, const QString& folder,
                         const std::function<void(const QByteArray& line)>& reply);

}  // namespace calvex
