// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary program folder with a station state and a stand-in main
// window, for the start-up, login and selection tests.
#include "fakeshell.h"
#include "prompts.h"
#include "state.h"
#include "testfolder.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

struct StationKit {
    TestFolder folder;
    calvex::StationState state;
    FakeShell shell;

    StationKit() {
        calvex::Prompts::setTestMode(true);
        state.setProgramFolder(folder.path());
    }
    ~StationKit() { calvex::Prompts::setTestMode(false); }

    // The INI paths are fixed when the folder is set; files written later
    // under another letter case are found again by setting it once more.
    void refresh() { state.setProgramFolder(folder.path()); }

    void language(const QString& body) {
        folder.writeCp1250(QStringLiteral("lng.ini"), QStringLiteral("[Language]\n") + body);
        refresh();
    }
    void settings(const QString& body) {
        folder.writeCp1250(QStringLiteral("calvex.ini"), body);
        refresh();
    }

    // A test file with the general section only (plus empty questions).
    QString test(const QString& relative, const QString& name, const QString& count,
                 const QString& time = QStringLiteral("20"),
                 const QString& code = QStringLiteral("T-1")) {
        QString text = QStringLiteral("; Created by Calvedit on 01-02-2025, 10:00:00\n[General]\n");
        if (!name.isNull())
            text += QStringLiteral("TestName=") + name + QLatin1Char('\n');
        text += QStringLiteral("QuestionCount=") + count + QStringLiteral("\nSuggestedTime=") +
                time + QStringLiteral("\nPassPercent=50\n");
        if (!code.isNull())
            text += QStringLiteral("TestCode=") + code + QLatin1Char('\n');
        text += QStringLiteral("Author=\nDate=01-02-2025\n\n\n");
        return folder.writeCp1250(relative, text);
    }
};

// Runs the actions one after another, each on the modal window that is open
// when its turn comes (nullptr when none), while the code under test runs
// its modal loops. Windows left open at the end are rejected so nothing
// hangs. Records the objectName of each window an action was given.
class ModalScript : public QObject {
public:
    using Action = std::function<void(QWidget*)>;
    explicit ModalScript(QList<Action> actions) : actions_(std::move(actions)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start();
    }
    QStringList seen;

private:
    void step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_)
            return;
        last_ = modal;
        seen.append(modal->objectName());
        if (actions_.isEmpty()) {
            seen.append(QStringLiteral("(unexpected)"));
            QMetaObject::invokeMethod(modal, "done", Qt::QueuedConnection, Q_ARG(int, 0));
            return;
        }
        actions_.takeFirst()(modal);
    }
    QList<Action> actions_;
    QTimer timer_;
    QPointer<QWidget> last_;
};
