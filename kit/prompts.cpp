#include "prompts.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace calvex {

namespace {
bool g_testMode = false;
QStringList g_inputs;
QList<Prompts::Record> g_shown;
}  // namespace

void Prompts::exclamation(QWidget* parent, const QString& title, const QString& text) {
    if (g_testMode) {
        g_shown.append({QStringLiteral("exclamation"), title, text});
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

QString Prompts::maskedInput(QWidget* parent) {
    if (g_testMode) {
        g_shown.append({QStringLiteral("input"), QString(), QString()});
        return g_inputs.isEmpty() ? QString() : g_inputs.takeFirst();
    }
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QString(), QString(), QLineEdit::Password,
                                               QString(), &ok);
    return ok ? text : QString();
}

void Prompts::beep() {
    if (g_testMode) {
        g_shown.append({QStringLiteral("beep"), QString(), QString()});
        return;
    }
    QApplication::beep();
}

void Prompts::setTestMode(bool on) {
    g_testMode = on;
    g_inputs.clear();
    g_shown.clear();
}

bool Prompts::testMode() { return g_testMode; }

void Prompts::queueInput(const QString& answer) { g_inputs.append(answer); }

const QList<Prompts::Record>& Prompts::shown() { return g_shown; }

void Prompts::clearShown() { g_shown.clear(); }

}  // namespace calvex
