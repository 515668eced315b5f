#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace calvex {

// Message boxes, the masked input box and the beep go through here, so tests
// can answer them instead of a person (set test mode, queue the answers).
class Prompts {
public:
    // Exclamation icon, OK button.
    static void exclamation(QWidget* parent, const QString& title, const QString& text);
    // Empty prompt and title, masked entry; cancel gives "".
    static QString maskedInput(QWidget* parent);
    static void beep();

    // ---- test seam ----
    static void setTestMode(bool on);
    static bool testMode();
    static void queueInput(const QString& answer);  // next maskedInput() returns it
    struct Record {
        QString kind;  // "exclamation", "input", "beep"
        QString title;
        QString text;
    };
    static const QList<Record>& shown();
    static void clearShown();
};

}  // namespace calvex
