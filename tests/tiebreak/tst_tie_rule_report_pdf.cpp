// The printed tie-break rule table on paper: the document of a stored rule
// written as PDF, whose text (read back with pdftotext) shows the criteria
// under their rank headings.
#include "tiebreak/tie_rule_report.h"

#include "common/report/render.h"
#include "data/tiebreak/tie_fixture.h"
#include "data/tiebreak/tie_rule_table.h"
#include "tiebreak/pdf_text.h"

#include <QtTest>

using namespace tiebreak;
using tietest::k;

using tiebreaktest::lineWith;
using tiebreaktest::pdfLines;
using tiebreaktest::positions;

class TestTieRuleReportPdf : public QObject {
    Q_OBJECT
private slots:
    void criteriaStandUnderTheirRanks()
    {
        tietest::Year year;
        // 수학 has code 2 and 국어 code 5. 수학 gets scheme 2 first, and 국어 gets the same rule with
        // ALLNOT set.
        year.writeSubjects({{"1", "1", "수학", "2", "1", "1", "1"}, {"1", "1", "국어", "5", "2", "1", "1"}});
        QVERIFY(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
        const TieRule r = tietest::schemeTwoFirst();
        QVERIFY(SaveTieRule(year.context(), {1, 1, 1, 2}, r).ok());
        TieRule marked = r;
        marked.allnot = 1;
        QVERIFY(SaveTieRule(year.context(), {1, 1, 1, 5}, marked).ok());

        TieReportSelection s;
        s.partName = k("인문과정");
        s.part = 1;
        s.grade = 1;
        s.subjects = data::LoadOfferedSubjects(year.context(), 1, 1, 1);
        const std::string pdf = year.file("rules.pdf");
        report::writePdf(BuildTieRuleReport(year.context(), s), pdf);

        const QStringList lines = pdfLines(pdf);
        // On failure the whole extracted text is printed, which also shows the line pdfLines
        // returns when pdftotext is not installed.
        QVERIFY2(!lineWith(lines, QStringLiteral("2024학년도 인문과정 1학년 동점자 처리 기준표")).isEmpty(),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        const QString heading = lineWith(lines, QStringLiteral("1순위"));
        const QString rule = lineWith(lines, QStringLiteral("수학"));
        // positions() stops at the first word not found after the previous one and leaves -1 as
        // the last entry. So the size checks alone do not prove every word was found.
        const std::vector<qsizetype> ranks =
            positions(heading, {QStringLiteral("과목명"), QStringLiteral("1순위"), QStringLiteral("2순위"),
                                QStringLiteral("3순위"), QStringLiteral("4순위"), QStringLiteral("5순위"),
                                QStringLiteral("6순위")});
        const std::vector<qsizetype> items =
            positions(rule, {QStringLiteral("수학"), QStringLiteral("기말지필"), QStringLiteral("중간지필"),
                             QStringLiteral("수행1"), QStringLiteral("지필고사"), QStringLiteral("수행영역")});
        QCOMPARE(ranks.size(), std::size_t(7));
        QCOMPARE(items.size(), std::size_t(6));
        // For that reason each position is also checked to be non-negative.
        for (std::size_t i = 0; i < items.size(); ++i) QVERIFY2(ranks[i] >= 0 && items[i] >= 0, qPrintable(heading + "\n" + rule));
        // Each criterion starts before the next rank's heading: it stands in its own column.
        for (std::size_t i = 1; i < items.size(); ++i)
            QVERIFY2(items[i] < ranks[i + 1], qPrintable(heading + QLatin1Char('\n') + rule));
        // Nothing after the fifth criterion on that line.
        QCOMPARE(rule.mid(items[5] + 4).trimmed(), QString());
        // 국어's ALLNOT row prints 미적용 on its own line.
        QVERIFY(lineWith(lines, QStringLiteral("국어")).contains(QStringLiteral("미적용")));
    }
};

// QTEST_MAIN builds the application and runs each private slot.
QTEST_MAIN(TestTieRuleReportPdf)
#include "tst_tie_rule_report_pdf.moc"
