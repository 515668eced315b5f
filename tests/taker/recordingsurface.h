// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "report.h"

#include <QList>
#include <QString>

// A report surface that logs every call. Measures are fixed so positions can
// be checked exactly: a character is size x 10 units wide, a line size x 23
// units high (230 for 10 points).
class RecordingSurface : public calvex::ReportSurface {
public:
    struct Call {
        QString op;  // "face", "size", "bold", "italic", "pos", "text", "width", "line"
        QString text;
        double x = 0, y = 0, x2 = 0, y2 = 0;
        QString face;
        double size = 0;
        bool bold = false;
        bool italic = false;
        int lineWidth = 0;
    };

    void setFontFace(const QString& face) override {
        face_ = face;
        log("face");
    }
    void setFontSize(double points) override {
        size_ = points;
        log("size");
    }
    void setFontBold(bool bold) override {
        bold_ = bold;
        log("bold");
    }
    void setFontItalic(bool italic) override {
        italic_ = italic;
        log("italic");
    }
    void setPosition(double x, double y) override {
        x_ = x;
        y_ = y;
        log("pos");
    }
    double currentX() const override { return x_; }
    double currentY() const override { return y_; }
    void drawText(const QString& text) override {
        Call c = make("text");
        c.text = text;
        calls.append(c);
        x_ += textWidth(text);
    }
    double textWidth(const QString& text) override { return text.size() * size_ * 10; }
    double textHeight(const QString&) override { return size_ * 23; }
    void setLineWidth(int devicePixels) override {
        width_ = devicePixels;
        log("width");
    }
    void drawLine(double x1, double y1, double x2, double y2) override {
        Call c = make("line");
        c.x = x1;
        c.y = y1;
        c.x2 = x2;
        c.y2 = y2;
        calls.append(c);
    }

    QList<Call> texts() const { return only(QStringLiteral("text")); }
    QList<Call> lines() const { return only(QStringLiteral("line")); }
    // The first text drawn that equals text, or nullptr.
    const Call* find(const QString& text) const {
        for (const Call& c : calls)
            if (c.op == QLatin1String("text") && c.text == text)
                return &c;
        return nullptr;
    }

    QList<Call> calls;

private:
    Call make(const char* op) const {
        Call c;
        c.op = QString::fromLatin1(op);
        c.x = x_;
        c.y = y_;
        c.face = face_;
        c.size = size_;
        c.bold = bold_;
        c.italic = italic_;
        c.lineWidth = width_;
        return c;
    }
    void log(const char* op) { calls.append(make(op)); }
    QList<Call> only(const QString& op) const {
        QList<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.append(c);
        return out;
    }

    QString face_;
    double size_ = 0;
    bool bold_ = false;
    bool italic_ = true;  // so a surface that is never told "italic off" shows it
    double x_ = -1, y_ = -1;
    int width_ = 0;
};
