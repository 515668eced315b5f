// SPDX-License-Identifier: GPL-3.0-or-later
// The results table: the bytes of its header and rows, and reading them back.
#include "resulttable.h"

#include <gtest/gtest.h>

using namespace calvex;

namespace {

// Holds the table's writer and reader to each other: a filled-in sample record is formatted,
// compared byte for byte and parsed back to an equal record. Further tests edit the bytes of that
// good row or of the header, then check which rows survive, how many are left out and why. A table
// is refused as a whole over its header, while a bad row costs only itself. The edits search for
// the sample's own figures, so changing sampleRow can leave an edit without effect.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The figures agree with one another: 3 of 4 answered gives 75 and 25, and 2 correct of 4 gives
// 50, which is below the pass mark of 60, so Passed is false. The texts bring the special cases: a
// comma and quotes in Address, a leading + in Phone, a leading = in UserCode and letters beyond
// ASCII in Name.
ResultRecord sampleRow() {
    ResultRecord r;
    r.Date = QDate(2024, 3, 7);
    r.Time = QTime(9, 5, 3);
    r.LogFile = u("Đorđe Šarić 030724 090503.log");
    r.Name = u("Đorđe Šarić");
    r.Address = u("Ulica \"Mira\", 5");
    r.Phone = u("+381 11 123");
    r.Email = u("dj@x.rs");
    r.UserCode = u("=1+2");
    r.Female = false;
    r.TestName = u("Geografija, Evropa");
    r.TestCode = u("GEO-01");
    r.PassingScore = 60;
    r.QuestionNumber = 4;
    r.Answered = 3;
    r.AnsweredP = 75;
    r.NotAnswered = 1;
    r.NotAnsweredP = 25;
    r.Wrong = 2;
    r.WrongP = 50;
    r.Correct = 2;
    r.CorrectP = 50;
    r.Passed = false;
    r.MinutesAllowed = u("1.5");
    r.SecondsUsed = 75;
    r.HasItems = true;
    // Each item is a question number, the answers given and a verdict: 1 right, -1 wrong, 0 not
    // answered. Two right, one wrong and one unanswered fit the figures above, because Wrong
    // counts the unanswered question too.
    r.Items = {{1, "2", 1}, {7, "1,3", 1}, {3, "4", -1}, {5, "", 0}};
    return r;
}

TEST(ResultTable, HeaderAndRowBytes) {
    // The byte-order mark has a string literal to itself because the D of Date is a hex digit:
    // written directly after \xBF it would become part of that escape.
    EXPECT_EQ(ResultTableHeader(),
              QByteArray("\xEF\xBB\xBF"
                         "Date,Time,LogFile,Name,Address,Phone,Email,UserCode,Female,TestName,"
                         "TestCode,PassingScore,QuestionNumber,Answered,AnsweredP,NotAnswered,"
                         "NotAnsweredP,Wrong,WrongP,Correct,CorrectP,Result,MinutesAllowed,"
                         "MinutesUsed,SecondsUsed,Questions\r\n"));
    // Commas and quotes are quoted; what a spreadsheet would run as a
    // formula gets a leading apostrophe.
    EXPECT_EQ(FormatResultRow(sampleRow()),
              u("2024-03-07,09:05:03,Đorđe Šarić 030724 090503.log,Đorđe Šarić,"
                "\"Ulica \"\"Mira\"\", 5\",'+381 11 123,dj@x.rs,'=1+2,0,\"Geografija, Evropa\","
                "GEO-01,60,4,3,75,1,25,2,50,2,50,0,1.5,1,75,\"1:2:+ 7:1,3:+ 3:4:- 5::0\"\r\n")
                  .toUtf8());

    ResultRecord unknown = sampleRow();
    unknown.Time = QTime();
    unknown.LogFile.clear();
    unknown.Female.reset();
    unknown.MinutesAllowed.clear();
    unknown.SecondsUsed = -1;
    unknown.HasItems = false;
    unknown.Items.clear();
    unknown.Name = u("Ana\r\nAnić");  // a row stays on one line
    unknown.Address = u("-2+3");
    const QByteArray row = FormatResultRow(unknown);
    EXPECT_TRUE(row.startsWith(u("2024-03-07,,,Ana Anić,'-2+3,").toUtf8())) << row.toStdString();
    // The 0 is Result. The four commas after it open MinutesAllowed, MinutesUsed, SecondsUsed and
    // Questions, all empty: a SecondsUsed of -1 means not known and blanks both columns of time
    // used.
    EXPECT_TRUE(row.endsWith(",0,,,,\r\n")) << row.toStdString();
    EXPECT_EQ(row.count("\r\n"), 1);
}

TEST(ResultTable, RowsReadBackAsWritten) {
    QVector<ResultRecord> written;
    written.append(sampleRow());
    ResultRecord second = sampleRow();
    // An apostrophe that belongs to the text has to come back, although the one the writer puts
    // before a formula character must be taken off again.
    second.Name = u("'Navodnik'");
    second.UserCode = u("-");
    second.Phone = u("\"011\" 123");  // quotes, but no comma
    second.Female = true;
    second.Passed = true;
    second.Time = QTime();
    second.SecondsUsed = -1;
    second.HasItems = false;
    second.Items.clear();
    written.append(second);

    QByteArray bytes = ResultTableHeader();
    for (const ResultRecord& r : written)
        bytes += FormatResultRow(r);
    QVector<ResultRecord> read;
    QString error;
    // Starts at a value no count can have, so the 0 expected below shows that the parser set it.
    int skipped = -1;
    ASSERT_TRUE(ParseResultTable(bytes, &read, &error, &skipped)) << error.toStdString();
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(read, written);
}

TEST(ResultTable, ReadingOddTables) {
    const QByteArray header = ResultTableHeader();
    const QByteArray good = FormatResultRow(sampleRow());
    QByteArray badNumber = good;
    // The neighbouring values pin each pattern to one spot. Here QuestionNumber, between
    // PassingScore 60 and Answered 3, becomes unreadable.
    badNumber.replace(",60,4,", ",60,x,");
    QByteArray resultTwo = good;
    resultTwo.replace(",50,0,1.5,", ",50,2,1.5,");
    QByteArray noQuestions = good;
    noQuestions.replace(",4,3,75,", ",0,3,75,");
    // A last row counts only once its line end is there. Even a row lacking nothing but its CRLF
    // is skipped, since a cut in its last field would not show. Blank lines are passed over
    // without being counted as skipped.
    const struct {
        const char* what;
        QByteArray bytes;
        bool table;
        int rows, skipped;
    } cases[] = {
        {"empty file", "", false, 0, 0},
        {"header only", header, true, 0, 0},
        {"other csv", "a,b,c\r\n1,2,3\r\n", false, 0, 0},
        {"two rows", header + good + good, true, 2, 0},
        {"last row still being written", header + good + good.left(40), true, 1, 1},
        {"last row without its line end", header + good + good.chopped(2), true, 1, 1},
        {"blank lines and LF ends", header + "\r\n" + good.chopped(2) + "\n\n", true, 1, 0},
        {"bad number", header + badNumber + good, true, 1, 1},
        {"no questions asked", header + noQuestions, true, 0, 1},
        {"short row", header + "2024-03-07,09:05:03\r\n" + good, true, 1, 1},
        {"no byte-order mark", header.mid(3) + good, true, 1, 0},
        {"columns by name, in any order, extra ones ignored",
         "Extra,Result,CorrectP,Correct,QuestionNumber,TestCode,TestName,Name,Date\r\n"
         "x,1,80,4,5,T1,\"Test\nna dva reda\",Ana,2024-01-02\r\n",
         true, 1, 0},
        {"result above 1", header + resultTwo + good, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<ResultRecord> rows;
        QString error;
        int skipped = -1;
        EXPECT_EQ(ParseResultTable(c.bytes, &rows, &error, &skipped), c.table);
        EXPECT_EQ(error.isEmpty(), c.table);
        EXPECT_EQ(rows.size(), c.rows);
        // For a refused file the test asks nothing of the count.
        if (c.table) {
            EXPECT_EQ(skipped, c.skipped);
        }
    }

    QVector<ResultRecord> rows;
    // Index 11 is the case with reordered columns, so a case inserted before it shifts this
    // number. Its header has no Time or Questions, and both must read as not known instead of
    // failing the row.
    ASSERT_TRUE(ParseResultTable(cases[11].bytes, &rows));
    EXPECT_EQ(rows[0].TestName, u("Test\nna dva reda"));
    EXPECT_EQ(rows[0].CorrectP, 80);
    EXPECT_TRUE(rows[0].Passed);
    EXPECT_FALSE(rows[0].Time.isValid());
    EXPECT_FALSE(rows[0].HasItems);
}

TEST(ResultTable, RowsLeftOutAreNamedByLineAndReason) {
    const QByteArray header = ResultTableHeader();
    const QByteArray good = FormatResultRow(sampleRow());
    QByteArray resultTwo = good;
    resultTwo.replace(",50,0,1.5,", ",50,2,1.5,");
    // A name over two lines makes its row two lines long; a blank line counts.
    QByteArray twoLines = good;
    // The commas on both sides keep the match to Name, as LogFile begins with the same words. The
    // check after it makes sure the replacement took place.
    twoLines.replace(u(",Đorđe Šarić,").toUtf8(), u(",\"Đorđe\r\nŠarić\",").toUtf8());
    ASSERT_NE(twoLines, good);
    QVector<ResultRecord> rows;
    QVector<SkippedRow> skipped;
    ASSERT_TRUE(ParseResultTable(header + twoLines + "\r\n" + resultTwo + "2024-03-07,09:05:03\r\n" +
                                     good.left(40),
                                 &rows, nullptr, nullptr, &skipped));
    EXPECT_EQ(rows.size(), 1);
    ASSERT_EQ(skipped.size(), 3);
    EXPECT_EQ(skipped[0].Line, 5);
    EXPECT_EQ(skipped[0].Why, "Result \"2\" does not read");
    EXPECT_FALSE(skipped[0].Unfinished);
    EXPECT_EQ(skipped[1].Line, 6);
    EXPECT_EQ(skipped[1].Why, QStringLiteral("2 fields where the header has %1").arg(ResultTableColumns().size()));
    EXPECT_EQ(skipped[2].Line, 7);
    EXPECT_TRUE(skipped[2].Unfinished);

    // A pass mark below nought is the station's too: the row reads.
    ResultRecord below = sampleRow();
    below.PassingScore = -5;
    below.Passed = true;
    ASSERT_TRUE(ParseResultTable(header + FormatResultRow(below), &rows));
    // The list still held a row from the parse before, so a size of 1 also shows that parsing
    // replaces its contents.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].PassingScore, -5);
}

TEST(ResultTable, EachRequiredColumnMakesTheTable) {
    const QStringList required = {"Date", "Name", "TestName", "TestCode", "QuestionNumber", "Correct",
                                  "CorrectP", "Result"};
    const QByteArray row = FormatResultRow(sampleRow());
    for (const QString& column : ResultTableColumns()) {
        SCOPED_TRACE(column.toStdString());
        QStringList names = ResultTableColumns();
        // Renaming the column, not removing it, keeps as many names as the row has fields, so a
        // refusal can come only from the missing name.
        names.replace(names.indexOf(column), QStringLiteral("Other"));
        QVector<ResultRecord> rows;
        QString error;
        const bool table = ParseResultTable(names.join(',').toUtf8() + "\r\n" + row, &rows, &error);
        EXPECT_EQ(table, !required.contains(column));
        if (table) {
            EXPECT_EQ(rows.size(), 1);
        } else {
            EXPECT_EQ(error, "not a results table (no header with Date, Name, TestName, TestCode, "
                             "QuestionNumber, Correct, CorrectP and Result)");
        }
    }
}

// An entry reads number:answers:verdict, with +, - and 0 for 1, -1 and 0. Question numbers start
// at 1 and the answers may be empty, as in "4::0", but a letter among them fails the field.
TEST(ResultTable, QuestionsField) {
    const struct {
        const char* text;
        bool ok;
        QVector<ResultItem> items;
    } cases[] = {
        {"", true, {}},
        {"1:2:+", true, {{1, "2", 1}}},
        {"1:2:+ 7:1,3:- 4::0", true, {{1, "2", 1}, {7, "1,3", -1}, {4, "", 0}}},
        {"  1:2:+   3:1:-  ", true, {{1, "2", 1}, {3, "1", -1}}},
        {"1:2", false, {}},
        {"0:2:+", false, {}},
        {"x:2:+", false, {}},
        {"1:2:?", false, {}},
        {"1:2:+ 3:1:- 4", false, {}},  // nothing of a field that does not read
        {"1:a:+", false, {}},
        {"1:2\n3:+", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QVector<ResultItem> items;
        EXPECT_EQ(ParseResultItems(u(c.text), &items), c.ok);
        EXPECT_EQ(items, c.items);
        if (c.ok) {
            // The writer puts single spaces between entries, so the input is trimmed and its runs
            // of spaces collapsed before comparing.
            EXPECT_EQ(FormatResultItems(items), u(c.text).simplified());
        }
    }
}

}  // namespace
