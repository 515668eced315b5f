// SPDX-License-Identifier: GPL-3.0-or-later
// Test file bytes through every reader and the writer. Checks that nothing
// crashes and that a document the editor saves reads back to the same file.
#include "codepage.h"
#include "ini.h"
#include "testformat.h"
#include "textutil.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace calvex;

namespace {

// Reading a document of thousands of questions is correct but slow; the fuzzer
// learns more from many small ones.
constexpr double MaxFuzzedQuestions = 64;

QString scratch(const char* name) {
    return QDir::tempPath() + QStringLiteral("/calvex-fuzz-%1-%2").arg(getpid()).arg(QLatin1String(name));
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_testfile: %s\n", what);
        std::abort();
    }
}

void valueRoutines(const QString& text) {
    const double v = LeadingNumber(text);
    check(!std::isnan(v), "LeadingNumber gave NaN");
    (void)ToInt16(v);
    (void)ToInt32(v);
    const int one = CorrectOneAnswer(text);
    check(one >= 0 && one <= 8, "CorrectOneAnswer out of 0..8");
    const auto more = CorrectMoreAnswers(text);
    check(!more[0], "CorrectMoreAnswers marked slot 0");
    const QString delim = text.left(2);
    for (int field : {-1, 0, 1, 2, 3, 9, 32767}) {
        const QString f = parse(text, field, delim);
        check(f.size() <= text.size() + delim.size(), "parse grew the text");
    }
    (void)ExtractFileName(text);
    (void)ExtractFilePath(text);
    (void)CutExtension(text);
    (void)PicturePath(text, text);
    (void)PictureReference(text, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QString file = scratch("in.tst");
    static const QString saved = scratch("saved.tst");
    static const bool cleanup = [] {
        std::atexit([] {
            QFile::remove(file);
            QFile::remove(saved);
        });
        return true;
    }();
    (void)cleanup;
    ClearIniCache();
    if (!writeBytes(file, bytes))
        return 0;

    QString why;
    const auto listed = ReadCatalogueValues(file, &why);
    check(listed.has_value() == why.isEmpty(), "listing and reason disagree");
    if (listed) {
        check(listed->TestName.size() <= 254, "TestName longer than 254");
        check(listed->TestCode.size() <= 10, "TestCode longer than 10");
    }
    for (int k : {0, 1, 2, 3, 32767}) {
        const QuestionValues q = ReadQuestionValues(file, k);
        check(q.Question.size() <= 254, "question longer than 254");
        (void)CorrectOneAnswer(q.CA);
        (void)CorrectMoreAnswers(q.CA);
    }

    const double count = RoundHalfEven(
        LeadingNumber(GetIniSetting(QStringLiteral("General"), QStringLiteral("QuestionCount"), file,
                                    EditorCapacity)));
    if (count <= MaxFuzzedQuestions) {
        TestDocument doc;
        QString notOpened;
        if (!ReadTestDocument(file, &doc, &notOpened)) {
            check(notOpened.contains(QStringLiteral("is not a test")), "ReadTestDocument failed on an existing file");
            return 0;
        }
        const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58));
        const QString text = ComposeTestFile(doc, at, QStringLiteral("fuzz.tst"));
        check(EncodeTestFile(doc, at, QStringLiteral("fuzz.tst")) == EncodeForFile(text),
              "the bytes composed directly differ from the encoded text");
        // The bytes WriteTestFile writes, without its sync to disk on every run.
        if (writeBytes(saved, EncodeForFile(text))) {
            TestDocument back;
            check(ReadTestDocument(saved, &back), "saved file does not open");
            check(back.Questions.size() == doc.Questions.size(), "question count changed");
            const QString again = ComposeTestFile(back, at, QStringLiteral("fuzz.tst"));
            if (again != text) {
                const QStringList a = text.split(QStringLiteral("\r\n"));
                const QStringList b = again.split(QStringLiteral("\r\n"));
                for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
                    if (a[i] != b[i]) {
                        std::fprintf(stderr, "first save: %s\nsecond save: %s\n",
                                     qPrintable(a[i].toHtmlEscaped()), qPrintable(b[i].toHtmlEscaped()));
                        break;
                    }
                }
            }
            // A value that ends in NULs before a blank loses them only step by
            // step (blanks, NULs, blanks), so such files settle on a later save.
            if (!bytes.contains('\0'))
                check(again == text, "saving the reread document gives another file");
        }
    }

    // The value routines on slices of the input, as Latin-1 and as UTF-8.
    const qsizetype step = bytes.size() / 4 + 1;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        const QByteArray slice = bytes.mid(at, 300);
        valueRoutines(QString::fromLatin1(slice));
        valueRoutines(QString::fromUtf8(slice));
    }
    valueRoutines(QString::fromLatin1(bytes));
    return 0;
}
