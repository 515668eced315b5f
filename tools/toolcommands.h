// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QHash>
#include <QList>
#include <QSet>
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

// ---- The registry of commands ------------------------------------------------
// Every command is one entry of ToolCommands(): its name, synopsis, help and
// options are what the parser accepts and what --help, COMMAND --help and
// the man page say, so they cannot drift apart.

struct ToolOption {
    QString Name;   // "--size"
    QString Value;  // what follows it, "N"; "" for a flag
    QString Help;   // one line
};

// A command's arguments as the parser split them by its options.
struct ToolArguments {
    QStringList Positional;
    QHash<QString, QString> Values;
    QSet<QString> Flags;
};

// What a handler writes to and how it reads a secret.
struct ToolIo {
    QTextStream& Out;
    QTextStream& Err;
    SecretReader ReadSecret;
    bool RepeatSecret = false;
};

struct ToolCommand {
    QString Name;
    QString Synopsis;  // the arguments after the name, as in the usage line
    QString Summary;   // one line for the command list
    QString Help;      // paragraphs (lines wrapped at 76, blank line between)
    QList<ToolOption> Options;
    int (*Run)(const ToolArguments& args, ToolIo& io) = nullptr;
};

const QList<ToolCommand>& ToolCommands();
// The entry of that name, or nullptr.
const ToolCommand* FindToolCommand(const QString& name);

// "usage: calvextool ..." with one line per command.
QString ToolUsage();
// What `calvextool --help` prints: the usage and one line per command.
QString ToolHelp();
// What `calvextool COMMAND --help` prints.
QString ToolCommandHelp(const ToolCommand& command);
// Sections of the man page in roff: SYNOPSIS and COMMANDS (with their .SH).
QString ToolManSynopsis();
QString ToolManCommands();

}  // namespace calvex
