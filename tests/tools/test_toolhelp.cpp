// SPDX-License-Identifier: GPL-3.0-or-later
// calvextool's help, usage and man page come from its registry of commands,
// and the registry's options are the ones the parser takes.
#include "toolrun.h"

#include "testfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace calvex;

namespace {

TEST(ToolHelp, SynopsisNamesExactlyTheOptionsTheParserTakes) {
    ASSERT_FALSE(ToolCommands().isEmpty());
    const QRegularExpression optionWithValue(QStringLiteral("(-{1,2}[a-z][a-z-]*)(?: ([A-Z][A-Za-z.,]*))?"));
    for (const ToolCommand& c : ToolCommands()) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_NE(c.Run, nullptr);
        EXPECT_FALSE(c.Summary.isEmpty());
        EXPECT_FALSE(c.Help.isEmpty());
        QStringList inSynopsis;
        for (const QRegularExpressionMatch& m : optionWithValue.globalMatch(c.Synopsis)) {
            inSynopsis << m.captured(1);
            const auto option = std::find_if(c.Options.cbegin(), c.Options.cend(),
                                             [&](const ToolOption& o) { return o.Name == m.captured(1); });
            ASSERT_NE(option, c.Options.cend()) << m.captured(1).toStdString();
            EXPECT_EQ(option->Value, m.captured(2)) << m.captured(1).toStdString();
            EXPECT_FALSE(option->Help.isEmpty());
        }
        QStringList registered;
        for (const ToolOption& o : c.Options)
            registered << o.Name;
        EXPECT_EQ(inSynopsis, registered);
        // The parser knows each of them: none is refused as unknown.
        for (const ToolOption& o : c.Options) {
            QStringList args{c.Name, o.Name};
            if (!o.Value.isEmpty())
                args << QStringLiteral("x");
            EXPECT_FALSE(tool(args).err.contains(QStringLiteral("unknown option"))) << o.Name.toStdString();
        }
    }
}

TEST(ToolHelp, EachCommandExplainsItself) {
    for (const ToolCommand& c : ToolCommands()) {
        SCOPED_TRACE(c.Name.toStdString());
        const ToolRun r = tool({c.Name, QStringLiteral("--help")});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        // The usage first, a long synopsis continued on the next lines.
        const qsizetype usageEnd = r.out.indexOf(QStringLiteral("\n\n"));
        EXPECT_EQ(r.out.left(usageEnd).simplified(),
                  QStringLiteral("usage: calvextool %1 %2").arg(c.Name, c.Synopsis));
        EXPECT_TRUE(r.out.contains(c.Help));
        for (const ToolOption& o : c.Options)
            EXPECT_TRUE(r.out.contains(QStringLiteral("\n  ") + o.Name)) << o.Name.toStdString();
        for (const QString& line : r.out.split(QLatin1Char('\n')))
            EXPECT_LE(line.size(), 78) << line.toStdString();
        // The same help however asked, and before any complaint about the rest.
        const QList<QStringList> sameHelp = {{QStringLiteral("help"), c.Name},
                                             {c.Name, QStringLiteral("-h")},
                                             {c.Name, QStringLiteral("--bogus"), QStringLiteral("--help")},
                                             {c.Name, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                              QStringLiteral("d"), QStringLiteral("--help")}};
        for (const QStringList& args : sameHelp) {
            const ToolRun again = tool(args);
            EXPECT_EQ(again.status, 0) << args.join(' ').toStdString();
            EXPECT_EQ(again.out, r.out) << args.join(' ').toStdString();
        }
    }
}

TEST(ToolHelp, OverviewListsEveryCommand) {
    const ToolRun r = tool({QStringLiteral("--help")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith(ToolUsage()));
    // One entry per command, each on a line of its own or continued under it.
    EXPECT_EQ(ToolUsage().count(QStringLiteral("calvextool ")), ToolCommands().size());
    for (const QString& line : ToolUsage().split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 78) << line.toStdString();
    const QStringList entries =
        ToolUsage().split(QRegularExpression(QStringLiteral("\n(?=usage: |       calvextool )")));
    ASSERT_EQ(entries.size(), ToolCommands().size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ToolCommand& c = ToolCommands().at(i);
        EXPECT_TRUE(entries.at(i).simplified().endsWith(QStringLiteral("calvextool %1 %2").arg(c.Name, c.Synopsis)))
            << entries.at(i).toStdString();
        EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\n  %1 +%2\n")
                                                          .arg(QRegularExpression::escape(c.Name),
                                                               QRegularExpression::escape(c.Summary)))))
            << c.Name.toStdString();
    }
    EXPECT_EQ(tool({QStringLiteral("-h")}).out, r.out);
    EXPECT_EQ(tool({QStringLiteral("help")}).out, r.out);
    const ToolRun bare = tool({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, ToolUsage());

    const ToolRun unknown = tool({QStringLiteral("help"), QStringLiteral("frobnicate")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, QStringLiteral("calvextool: unknown command frobnicate (try --help)\n"));
}

TEST(ToolHelp, HelpAsAnOptionsValueIsTheValue) {
    TestFolder dir;
    const QString ini = dir.writeCp1250("a.ini", "[S]\nk=v\n");
    const ToolRun r = tool({QStringLiteral("ini"), ini, QStringLiteral("S"), QStringLiteral("none"),
                            QStringLiteral("--default"), QStringLiteral("--help")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("--help\n"));
}

TEST(ToolHelp, ManSectionsAreCleanRoff) {
    const QString synopsis = ToolManSynopsis();
    const QString commands = ToolManCommands();
    EXPECT_TRUE(synopsis.startsWith(QStringLiteral(".SH SYNOPSIS\n")));
    EXPECT_TRUE(commands.startsWith(QStringLiteral(".SH COMMANDS\n")));
    for (const ToolCommand& c : ToolCommands()) {
        EXPECT_TRUE(synopsis.contains(QStringLiteral("\\fBcalvextool %1\\fR").arg(c.Name).replace(
            QLatin1Char('-'), QLatin1String("\\-"))));
    }
    EXPECT_FALSE((synopsis + commands).contains(QRegularExpression(QStringLiteral("[^\\\\]-"))))
        << "a hyphen roff would not print as a minus";

    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty())
        GTEST_SKIP() << "no groff to read the page";
    QProcess p;
    p.start(groff, {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"), QStringLiteral("-z")});
    ASSERT_TRUE(p.waitForStarted());
    p.write(".TH CALVEXTOOL 1\n.SH NAME\ncalvextool \\- companion\n" + (synopsis + commands).toUtf8());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
}

// The help file an author reads in the editor lists the same commands with
// the same synopsis, and names every option.
TEST(ToolHelp, ShippedHelpFileCoversEveryCommandAndOption) {
    QFile file(QStringLiteral(CALVEX_SOURCE_DIR "/content/calvex.hlp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const qsizetype tool = html.indexOf(QLatin1String("<a name=\"tool\"></a>"));
    ASSERT_GE(tool, 0);
    const qsizetype start = html.indexOf(QLatin1String("<pre>\n"), tool);
    const qsizetype end = html.indexOf(QLatin1String("</pre>"), start);
    ASSERT_TRUE(start >= 0 && end > start);
    QStringList listed = html.mid(start + 6, end - start - 6).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList registered;
    for (const ToolCommand& c : ToolCommands()) {
        registered << QStringLiteral("calvextool %1 %2").arg(c.Name, c.Synopsis).toHtmlEscaped();
        for (const ToolOption& o : c.Options)
            EXPECT_TRUE(html.contains(QStringLiteral("<code>%1").arg(o.Name))) << c.Name.toStdString() << " "
                                                                               << o.Name.toStdString();
    }
    listed.sort();
    registered.sort();
    EXPECT_EQ(listed, registered);
}

}  // namespace
