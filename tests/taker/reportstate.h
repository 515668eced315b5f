// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "state.h"
#include "testfolder.h"

// A finished test run as the report sees it: a full examinee, one selected
// test of 10 questions at pass mark 70, 8 correct and 1 wrong, a Serbian
// language file and a company line.
inline const char* ReportLanguageText() {
    // Held as UTF-8 here; ReportState has it written in code page 1250. 4010 and 4011 are the
    // masculine pass and fail words, 4020 and 4021 the feminine ones.
    return "[Language]\n"
           "1004=Šifra korisnika:\n"
           "1021=Test:\n"
           "1061=Ukupno pitanja:\n"
           "1062=Odgovoreno:\n"
           "1063=Neodgovoreno:\n"
           "1064=Potrebno:\n"
           "1065=Tačno:\n"
           "1066=Netačno:\n"
           "4000=Datum:\n"
           "4001=Šifra ispita:\n"
           "4002=Ispitivač\n"
           "4003=Ispitanik\n"
           "4010=POLOŽIO\n"
           "4011=NIJE POLOŽIO\n"
           "4020=POLOŽILA\n"
           "4021=NIJE POLOŽILA\n";
}

// The state keeps pointing into folder, so folder must outlive it. Passing false for languageFile
// or company leaves that file out, for a report that has to do without it.
inline calvex::StationState ReportState(const TestFolder& folder, bool languageFile = true,
                                        bool company = true) {
    if (languageFile)
        folder.writeCp1250(QStringLiteral("lng.ini"), QString::fromUtf8(ReportLanguageText()));
    if (company)
        folder.writeCp1250(QStringLiteral("calvex.ini"),
                           QStringLiteral("[Company]\nData=Obrazovni centar Đerdap, Kladovo\n"));
    calvex::StationState s;
    // Set after the files are written, because the INI paths are fixed at this call.
    s.setProgramFolder(folder.path());
    s.Examinee.Name = QStringLiteral("Žarko Petrović");
    s.Examinee.Address = QStringLiteral("Kneza Miloša 12, Beograd");
    s.Examinee.Phone = QStringLiteral("011 123 456");
    s.Examinee.Email = QStringLiteral("zarko@example.rs");
    s.Examinee.UserCode = QStringLiteral("A-17");
    calvex::TestInfo t;
    t.TestName = QStringLiteral("Osnove računara");
    t.TestCode = QStringLiteral("OR-1");
    t.PassPercent = 70;
    // Differs from the 10 asked, so a report that took the wrong count would show 40.
    t.QuestionCount = 40;
    t.AskedCount = 10;
    s.TestCatalogue.append(t);
    // Counts from 1: this is the entry just appended.
    s.SelectedTest = 1;
    // 8 of 10 is 80 percent, above the mark of 70; 10 - 8 - 1 leaves one question unanswered.
    s.Results.Correct = 8;
    s.Results.AnsweredWrong = 1;
    return s;
}
