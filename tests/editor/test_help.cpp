// SPDX-License-Identifier: GPL-3.0-or-later
// The help: the file found at start-up, the help window at a topic, and the
// messages when there is no help to show. The shipped help file is checked
// against the shipped language file.
#include "help.h"
#include "ini.h"
#include "prompts.h"
#include "testfolder.h"
#include "weblinks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

using namespace calvex;

namespace {

// Follows the help from finding its file to moving about in it. HelpFileAtStartup yields a path,
// and ShowHelp either opens a frmHelp under the main window at a topic or reports through Prompts
// why it cannot. The window tests judge the position by the text at the top of the browser, so
// they let pending events run before looking. Messages and web addresses are read back from
// Prompts and WebLinks, both in test mode. The last tests call ReadHelpFile directly and compare
// the shipped help with the shipped language file, without a window.
const QString ShippedHelp = QStringLiteral(CALVEX_SOURCE_DIR "/content/calvex.hlp");

// A small help file with two topics far enough apart that showing the second
// scrolls the first out of view.
QByteArray twoTopics() {
    // The three links are the three cases a click can meet: an anchor in this file, a web address,
    // and another file in the same folder.
    QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body>"
                      "<h1><a name=\"contents\"></a>Start</h1><p><a href=\"#b\">to b</a> "
                      "<a href=\"http://web.example/x\">web</a> <a href=\"secret.txt\">file</a></p>";
    for (int i = 0; i < 80; ++i)
        html += "<p>filler</p>";
    // The bytes c5 a0 are Š in UTF-8, in keeping with the charset declared above.
    html += "<h2><a name=\"b\"></a>Topic \xc5\xa0 b</h2>";
    // Topic b needs more than a window's height of text after it; otherwise the scroll bar reaches
    // its end before b gets to the top, and topLine reads a filler paragraph.
    for (int i = 0; i < 80; ++i)
        html += "<p>more</p>";
    return html + "</body></html>";
}

// The text of the block at the top of what the browser shows.
QString topLine(QTextBrowser* browser) {
    // The position is in viewport coordinates, so it follows the scrolling; 4,4 lies just inside
    // the top left corner.
    return browser->cursorForPosition(QPoint(4, 4)).block().text().trimmed();
}

struct Help : ::testing::Test {
    TestFolder folder;
    // Declared after folder and so destroyed first, taking a help window left open with it while
    // folder still exists.
    QWidget main;

    Help() {
        Prompts::setTestMode(true);
        WebLinks::setTestMode(true);
        main.setObjectName(QStringLiteral("frmRudizMain"));
        main.resize(568, 400);
        main.show();
    }
    ~Help() override {
        Prompts::setTestMode(false);
        WebLinks::setTestMode(false);
    }

    // Null for no window and also for two or more, so a non-null result proves there is exactly
    // one.
    frmHelp* window() const {
        const auto all = main.findChildren<frmHelp*>();
        return all.size() == 1 ? all.first() : nullptr;
    }
    QTextBrowser* browser() const {
        frmHelp* w = window();
        return w ? w->findChild<QTextBrowser*>(QStringLiteral("txtHelp")) : nullptr;
    }
    // Handling one event can post others, such as layout and scrolling after a page is set, so
    // several rounds are run.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

TEST_F(Help, HelpFileIsFoundBesideTheProgramInAnyCase) {
    EXPECT_EQ(HelpFileAtStartup(folder.path()), "");
    EXPECT_EQ(HelpFileAtStartup(QString()), "");

    QDir(folder.path()).mkdir(QStringLiteral("calvex.hlp"));  // a folder is no help file
    EXPECT_EQ(HelpFileAtStartup(folder.path()), "");
    // Removed so that the folder does not stand in the way of the files written next.
    QDir(folder.path()).rmdir(QStringLiteral("calvex.hlp"));

    const QString upper = folder.write(QStringLiteral("CALVEX.HLP"), "<p>x</p>");
    EXPECT_EQ(QFileInfo(HelpFileAtStartup(folder.path())).fileName(), "CALVEX.HLP");
    // Where the file system ignores case, both names mean one file, and the exact spelling could
    // not be tested with the capitals still there.
    QFile::remove(upper);
    const QString exact = folder.write(QStringLiteral("calvex.hlp"), "<p>x</p>");
    EXPECT_EQ(HelpFileAtStartup(folder.path()), QDir::toNativeSeparators(exact));
}

TEST_F(Help, ShippedHelpOpensAtTheMainWindowTopic) {
    // Works on a copy in the test folder, found the way the program finds it. If the shipped file
    // cannot be opened the copy is empty, and the topic checks below fail.
    const QString file = folder.write(QStringLiteral("calvex.hlp"), [] {
        QFile f(ShippedHelp);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    // No topic is given, so this also fixes the default one, "editor".
    ShowHelp(&main, HelpFileAtStartup(folder.path()));
    settle();
    EXPECT_TRUE(Prompts::shown().isEmpty());
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowTitle(), "Calvex Help");
    ASSERT_TRUE(browser());
    EXPECT_EQ(browser()->source().fragment(), "editor");
    EXPECT_EQ(browser()->source().toLocalFile(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(topLine(browser()), "Writing a test with Calvedit");
    // Letters beyond ASCII arrive as written.
    EXPECT_TRUE(browser()->toPlainText().contains(QString::fromUtf8("Šifra korisnika")));
}

TEST_F(Help, ContentsBackAndASecondRequestUseTheSameWindow) {
    const QString file = folder.write(QStringLiteral("calvex.hlp"), twoTopics());
    ShowHelp(&main, file, QStringLiteral("b"));
    settle();
    ASSERT_TRUE(browser());
    EXPECT_EQ(topLine(browser()), QString::fromUtf8("Topic Š b"));
    auto* back = window()->findChild<QPushButton*>(QStringLiteral("cmdBack"));
    // The topic the window opens at is the start of its history, so there is nothing to go back to
    // yet.
    EXPECT_FALSE(back->isEnabled());

    QTest::mouseClick(window()->findChild<QPushButton*>(QStringLiteral("cmdContents")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(topLine(browser()), "Start");
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    settle();
    EXPECT_EQ(topLine(browser()), QString::fromUtf8("Topic Š b"));

    // Help again while the window is open: the same window, at the new topic.
    ShowHelp(&main, file, QStringLiteral("contents"));
    settle();
    ASSERT_TRUE(window());  // exactly one
    EXPECT_EQ(topLine(browser()), "Start");
    // A new request starts the history afresh: the earlier steps to b and the contents can no
    // longer be reached with Back.
    EXPECT_FALSE(back->isEnabled());

    QTest::mouseClick(window()->findChild<QPushButton*>(QStringLiteral("cmdClose")),
                      Qt::LeftButton);
    settle();
    // processEvents does not deliver deferred deletes when no event loop is running, so without
    // this the closed window would still be found as a child of main.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window());
}

TEST_F(Help, LinksStayInsideTheFileOrOpenInTheBrowser) {
    const QString file = folder.write(QStringLiteral("calvex.hlp"), twoTopics());
    // The file really exists, so its text staying out of the window is not just a failed load.
    folder.write(QStringLiteral("secret.txt"), "not for the help window");
    ShowHelp(&main, file, QStringLiteral("contents"));
    settle();
    ASSERT_TRUE(browser());

    // Emitting the signal runs the window's own handler without having to find where the link is
    // drawn.
    emit browser()->anchorClicked(QUrl(QStringLiteral("#b")));
    settle();
    EXPECT_EQ(topLine(browser()), QString::fromUtf8("Topic Š b"));

    emit browser()->anchorClicked(QUrl(QStringLiteral("secret.txt")));
    emit browser()->anchorClicked(QUrl(QStringLiteral("http://web.example/x")));
    settle();
    // Still at b: neither the file link nor the web link moved the help window.
    EXPECT_EQ(browser()->source().fragment(), "b");
    EXPECT_FALSE(browser()->toPlainText().contains(QStringLiteral("not for the help window")));
    // A single entry shows that secret.txt was not passed on to the web browser either.
    ASSERT_EQ(WebLinks::opened().size(), 1);
    EXPECT_EQ(WebLinks::opened().at(0).toString(), "http://web.example/x");
}

TEST_F(Help, WithoutAHelpFileItSaysSoAndOpensNothing) {
    const QString gone = folder.write(QStringLiteral("calvex.hlp"), "<p>x</p>");
    // Written and then removed, which leaves a well-formed path in an existing folder with no file
    // behind it.
    QFile::remove(gone);
    const QString huge = folder.write(QStringLiteral("big/calvex.hlp"), "<p>");
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(QFile::resize(huge, MaxHelpFileBytes + 1));

    const struct {
        QString file;
        const char* says;
    } cases[] = {
        {QString(), "calvex.hlp belongs in the program folder"},  // none at start-up
        {gone, "does not exist"},                                  // removed since
        {huge, "larger than 4 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Cleared for each case, so the count of 1 below belongs to this case alone.
        Prompts::clearShown();
        ShowHelp(&main, c.file);
        settle();
        ASSERT_EQ(Prompts::shown().size(), 1);
        EXPECT_EQ(Prompts::shown().at(0).kind, "exclamation");
        EXPECT_EQ(Prompts::shown().at(0).title, "Calvedit");
        EXPECT_TRUE(Prompts::shown().at(0).text.contains(QLatin1String(c.says)))
            << Prompts::shown().at(0).text.toStdString();
        // With no file found at start-up there is no path for the message to name.
        if (!c.file.isEmpty()) {
            EXPECT_TRUE(Prompts::shown().at(0).text.contains(QDir::toNativeSeparators(c.file)));
        }
        EXPECT_FALSE(window());
    }
}

// The same letter Š is the single byte 8a in windows-1250 but c5 a0 in UTF-8, so a wrong choice of
// charset shows in the text. Both forms of the meta declaration are covered, and the file without
// one.
TEST(HelpFile, DecodedByItsDeclaredCharset) {
    TestFolder folder;
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"<meta charset=\"windows-1250\"><p>\x8a" "ifra</p>", "Šifra"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><p>\xc5\xa0</p>", "Š"},
        {"<p>\xc5\xa0" "ifra</p>", "Šifra"},  // no declaration: UTF-8
    };
    for (const auto& c : cases) {
        const QString path = folder.write(QStringLiteral("calvex.hlp"), c.bytes);
        QString html, error;
        ASSERT_TRUE(ReadHelpFile(path, &html, &error)) << error.toStdString();
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.text))) << html.toStdString();
    }
}

TEST(ShippedHelp, CoversItsTopicsAndEveryLanguageKey) {
    QString html, error;
    ASSERT_TRUE(ReadHelpFile(ShippedHelp, &html, &error)) << error.toStdString();
    for (const char* topic : {"contents", "taking", "editor", "files", "settings", "logs",
                              "language", "tool"})
        EXPECT_TRUE(html.contains(QStringLiteral("<a name=\"%1\"></a>").arg(QLatin1String(topic))))
            << topic;
    // Every link inside the file has its anchor.
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    // The capture is the name after the #, so href="#b" asks for an anchor named b.
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        EXPECT_TRUE(html.contains(QStringLiteral("<a name=\"%1\"></a>").arg(name))) << name.toStdString();
    }

    // The key table lists each key of the shipped language file with its text.
    const QString lng = QStringLiteral(CALVEX_SOURCE_DIR "/content/lng.ini");
    QFile f(lng);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only lines that begin with digits and an equals sign count as keys; section headings,
    // comments and blank lines are passed over.
    const QRegularExpression keyLine(QStringLiteral("^(\\d+)="));
    int keys = 0;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Latin-1 is enough because just the ASCII digits are taken from this line; the text
        // itself comes from GetIniSetting.
        const auto m = keyLine.match(QString::fromLatin1(raw));
        if (!m.hasMatch())
            continue;
        ++keys;
        const QString key = m.captured(1);
        const QString text = GetIniSetting(QStringLiteral("Language"), key, lng);
        // Texts are compared in escaped form, as HTML source holds them: an & in the language file
        // has to appear as &amp; in the table.
        EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>%1</td><td>%2</td>")
                                      .arg(key, text.toHtmlEscaped())))
            << key.toStdString() << " " << text.toStdString();
    }
    // Guards the loop above, which would pass without checking anything if no line matched.
    EXPECT_GE(keys, 50);
    // Every setting the shipped settings file documents is described.
    for (const char* key : {"BackColor", "Password", "Data", "HomePageHost"})
        EXPECT_TRUE(html.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(key)))) << key;
}

}  // namespace
