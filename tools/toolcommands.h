#pragma once
#include <QStringList>
#include <QTextStream>

namespace calvex {

// The command-line companion: args without the program name. Returns the
// exit status: 0 done, 2 bad input (one line on err says why).
int RunTool(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace calvex
