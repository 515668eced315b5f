#pragma once
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace calvex {

// Where a command reads a secret line: the prompt and the line; false at the
// end of the input (error says why). Standard input without echo unless
// given (tests give their own).
using SecretReader = std::function<bool(const QString& prompt, QString* line, QString* error)>;

// The command-line companion: args without the program name. Returns the
// exit status: 0 done, 2 bad input (one line on err says why).
// repeatSecret: whether a secret is asked twice (on a terminal).
int RunTool(const QStringList& args, QTextStream& out, QTextStream& err,
            const SecretReader& readSecret = {}, bool repeatSecret = false);

}  // namespace calvex
