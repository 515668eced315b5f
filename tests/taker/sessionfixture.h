// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program folder with a language file and one test file, and a station
// state that has chosen that test, for the session and results tests.
#include "state.h"
#include "testfolder.h"

#include <QImage>
#include <QStringList>

namespace sessiontest {

// One question section's lines after "[Qk]", e.g. {"Question=Q", "A1=x", "Type=0", "CA=1"}.
using Section = QStringList;

inline QString TestFileText(const QVector<Section>& questions) {
    QString text = QStringLiteral("; test\n[General]\nTestName=Probni test\nQuestionCount=%1\n"
                                  "SuggestedTime=10\nPassPercent=50\nTestCode=PT1\n\n")
                       .arg(questions.size());
    for (int i = 0; i < questions.size(); ++i)
        text += QStringLiteral("[Q%1]\n").arg(i + 1) + questions[i].join(QLatin1Char('\n')) +
                QStringLiteral("\n\n");
    return text;
}

inline const char* LanguageText() {
    return "[Language]\n1040=Pitanje\n1041=Jedan odgovor\n1042=Više odgovora\n1043=Slika\n"
           "1044=Nazad\n1068=Položio\n1069=Nije položio\n3002=Vreme:\n3003=Vreme je isteklo!\n"
           "3004=Da li želite da završite test?\n";
}

// Writes a picture of the given size in pixels.
inline QString WritePicture(const TestFolder& folder, const QString& relative, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = folder.filePath(relative);
    folder.write(relative, QByteArray());  // creates the folders
    image.save(path, "BMP");
    return path;
}

struct Session {
    TestFolder folder;
    calvex::StationState state;

    // questions go to tests/probni.tst; asked = n (0: all of them).
    explicit Session(const QVector<Section>& questions, int asked = 0, bool language = true) {
        if (language)
            folder.writeCp1250(QStringLiteral("lng.ini"), QString::fromUtf8(LanguageText()));
        state.setProgramFolder(folder.path());
        const QString file =
            folder.writeCp1250(QStringLiteral("tests/probni.tst"), TestFileText(questions));
        calvex::TestInfo info;
        info.TestName = QStringLiteral("Probni test");
        info.QuestionCount = static_cast<qint16>(questions.size());
        info.SuggestedTime = 10;
        info.PassPercent = 50;
        info.TestCode = QStringLiteral("PT1");
        info.FilePath = file;
        info.AskedCount = static_cast<qint16>(asked > 0 ? asked : questions.size());
        state.TestCatalogue = {info};
        state.SelectedTest = 1;
        state.TimeLimitSeconds = 600;
    }
    calvex::TestInfo& test() { return state.TestCatalogue[0]; }
    // Puts question numbers at positions 1.. (the draw is tested on its own).
    void setOrder(const QVector<int>& order) {
        state.QuestionsArray.resize(order.size());
        for (int i = 0; i < order.size(); ++i)
            state.QuestionsArray[i] = {static_cast<qint16>(order[i]), QString(), 0};
    }
};

}  // namespace sessiontest
