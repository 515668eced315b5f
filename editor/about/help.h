// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QUrl>
#include <QWidget>

class QPushButton;

namespace calvex {

class HelpBrowser;

// The help file lives beside the program as "calvex.hlp": an HTML document
// whose topics are its anchors.
inline constexpr char HelpFileName[] = "calvex.hlp";
// The topic of the editor's main window.
inline constexpr char MainWindowHelpTopic[] = "editor";
// A help file larger than this is refused rather than read into memory.
inline constexpr qint64 MaxHelpFileBytes = 4 * 1024 * 1024;

// The program's help file as start-up sets it: the program folder and
// "calvex.hlp" (found in any letter case) when that file exists, else "".
QString HelpFileAtStartup(const QString& programFolder);

// The help text, decoded by the charset the document declares (UTF-8 when it
// declares none). False with a readable reason when the file is missing,
// unreadable or too large.
bool ReadHelpFile(const QString& path, QString* html, QString* error);

// The help window: the help file in a browser of its own, with Contents,
// Back and Close. Links inside the file move within it; web links open in
// the user's browser; nothing else is fetched.
class frmHelp : public QWidget {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);

    // Shows html (read from helpFile) at topic; an unknown topic shows the start.
    void showTopic(const QString& helpFile, const QString& html, const QString& topic);

private:
    HelpBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    QUrl file_;
};

// The Help button: shows helpFile at topic in the help window of parent's
// window (one per window: asking again reuses it and brings it to the front).
// Without a help file ("" because none was found at start-up, or a file that
// can no longer be read) a message says so and nothing opens.
void ShowHelp(QWidget* parent, const QString& helpFile,
              const QString& topic = QLatin1String(MainWindowHelpTopic));

}  // namespace calvex
