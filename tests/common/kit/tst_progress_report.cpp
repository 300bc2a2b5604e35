// Counted progress (the bar a window shows, the scripted double that sees
// every run) and the result report of an import (saved, skipped by reason).
#include "common/kit/progress.h"
#include "common/kit/result_report.h"

#include "base/text/cp949.h"
#include "data/save_result.h"
#include "tools/program_fixture.h"

#include <QtTest>

#include <stdexcept>

using testsupport::u;
using txt::fromUtf8;

class TestProgressReport : public QObject {
    Q_OBJECT

private slots:
    void aRunShowsItsLabelAndCountAndHidesWhenItEnds()
    {
        QWidget window;
        // The bar starts hidden and is shown only while a run is active.
        kit::ProgressBar* bar = kit::progressBar(&window, "Animate1", {10, 10, 300, 40});
        window.show();
        QVERIFY(!bar->isVisible());
        kit::ScriptedProgress seen;
        // While use lives, each run is also recorded in seen, with its label, step count, done
        // count and whether it finished.
        kit::ScopedProgress use(seen);
        {
            // Opening a run shows the bar with its label and step count. The run's end at this
            // block's close hides the bar and marks the recorded run finished.
            kit::ProgressRun run(bar, "과목을 삭제하고 있습니다", 3);
            QVERIFY(bar->isVisible());
            QCOMPARE(bar->label(), u("과목을 삭제하고 있습니다"));
            QCOMPARE(bar->steps(), 3);
            run.step();
            run.step();
            QCOMPARE(bar->done(), 2);
            run.setDone(9);   // never past the count
            QCOMPARE(run.done(), 3);
        }
        // Ending the run hid the bar and recorded it with done at 3, the clamped value.
        QVERIFY(!bar->isVisible());
        QCOMPARE(seen.runs.size(), 1u);
        QCOMPARE(seen.runs[0].label, fromUtf8("과목을 삭제하고 있습니다"));
        QCOMPARE(seen.runs[0].steps, 3);
        QCOMPARE(seen.runs[0].done, 3);
        QVERIFY(seen.runs[0].finished);
    }

    void aRunThatThrowsStillEnds()
    {
        QWidget window;
        kit::ProgressBar* bar = kit::progressBar(&window, "Animate2", {10, 10, 300, 40});
        window.show();
        kit::ScriptedProgress seen;
        kit::ScopedProgress use(seen);
        try {
            // The exception unwinds the run, so the bar is hidden and the record is finished with
            // the one step taken.
            kit::ProgressRun run(bar, "불러오고 있습니다", 5);
            run.step();
            throw std::runtime_error("damaged");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!bar->isVisible());
        QCOMPARE(seen.runs.at(0).done, 1);
        QVERIFY(seen.runs.at(0).finished);
        // Work may also report straight to the double (no window).
        { kit::ProgressRun run(&seen, "저장", 2); }
        QCOMPARE(seen.runs.size(), 2u);
    }

    void theReportCountsSkippedRowsByReason()
    {
        kit::ResultReport r;
        r.saved = 57;
        // Two reasons are met in this order, then six more of the first. That makes 8 skipped in
        // all, 7 of them for the first reason.
        r.skip("반 범위 밖", "3/15");
        r.skip("번호 1~80 밖", "81");
        for (int i = 1; i <= 6; ++i) r.skip("반 범위 밖", "9/" + std::to_string(i));
        QCOMPARE(r.skippedCount(), 8);
        QCOMPARE(r.skippedFor(fromUtf8("반 범위 밖")), 7);
        // Examples are kept up to kExamples. The text lists the first five for the first reason
        // and ends with an ellipsis for the rest; the second reason shows its single example.
        QCOMPARE(r.skipped.at(0).examples.size(), kit::ResultReport::kExamples);
        QCOMPARE(r.text(), fromUtf8("저장한 자료: 57건\n건너뛴 자료: 8건\n"
                                    "  - 반 범위 밖: 7건 (3/15, 9/1, 9/2, 9/3, 9/4, ...)\n"
                                    "  - 번호 1~80 밖: 1건 (81)"));
        // With nothing skipped, only the saved line appears.
        kit::ResultReport clean;
        clean.saved = 3;
        QCOMPARE(clean.text(), fromUtf8("저장한 자료: 3건"));
    }

    void countsKnownOnlyByNumberAddUpUnderTheHeading()
    {
        kit::ResultReport r;
        // The heading's lines come first in the text, before the counts.
        r.heading = fromUtf8("저장이 모두 끝났습니다.\n2-1-3-12.dbf 파일에 점수 2명을 저장했습니다.");
        r.saved = 2;
        // Counts given by number add up under one reason, 3 plus 2 making 5, and keep that
        // reason's first place with no examples listed. A zero count adds no line.
        r.skipMany(fromUtf8("반 범위(1~5반) 밖"), 3);
        r.skipMany(fromUtf8("머리줄에 반이 없음"), 0);   // nothing skipped: no line
        r.skip("번호 1~80 밖", "81");
        r.skipMany(fromUtf8("반 범위(1~5반) 밖"), 2);
        QCOMPARE(r.skippedCount(), 6);
        QCOMPARE(r.text(), fromUtf8("저장이 모두 끝났습니다.\n2-1-3-12.dbf 파일에 점수 2명을 저장했습니다.\n"
                                    "저장한 자료: 2건\n건너뛴 자료: 6건\n"
                                    "  - 반 범위(1~5반) 밖: 5건\n"
                                    "  - 번호 1~80 밖: 1건 (81)"));
    }

    void theReportGoesToTheMessageBoxOrToTheDouble()
    {
        testsupport::ProgramFolder f;
        kit::ResultReport r;
        r.saved = 2;
        r.skip("번호 1~80 밖");
        // A char literal caption ends up equal to its fromUtf8 form. Without flags, the box is
        // MB_OK with the information icon.
        kit::showResultReport(r, "사용자 확인");
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, r.text());
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONINFORMATION);
        // Under the caller's caption and flags.
        kit::showResultReport(r, fromUtf8("알림"), os::MB_OK | os::MB_ICONEXCLAMATION);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.sys.boxes[1].text, r.text());
        QCOMPARE(f.sys.boxes[1].caption, fromUtf8("알림"));
        QCOMPARE(f.sys.boxes[1].flags, os::MB_OK | os::MB_ICONEXCLAMATION);

        kit::ScriptedResults results;
        // While use lives, reports go to results.shown and no box is added, so the box count stays
        // at 2.
        kit::ScopedResults use(results);
        kit::showResultReport(r, "사용자 확인");
        kit::showResultReport(r, fromUtf8("알림"), os::MB_OK);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(results.shown.size(), 2u);
        QCOMPARE(results.shown[0].skippedFor(fromUtf8("번호 1~80 밖")), 1);
    }

    void aSaveResultShowsItsReportOnlyWhenItSavedWithAHeading()
    {
        const data::Notice end = data::boxNotice(fromUtf8("끝"), fromUtf8("사용자 확인"), os::MB_OK | os::MB_ICONEXCLAMATION);
        // Builds a result with 3 written and 2 skipped for one reason; only the outcome, heading
        // and notice vary.
        const auto result = [&](data::SaveResult::Outcome outcome, const char* heading, const data::Notice& notice) {
            data::SaveResult r;
            r.outcome = outcome;
            r.written = 3;
            r.skip(fromUtf8("반 범위(1~5반) 밖"), 2, fromUtf8("6반 1번"));
            r.reportHeading = fromUtf8(heading);
            r.notice = notice;
            return r;
        };
        // The heading comes first, then the counts; the example given with the skip does not
        // appear.
        const std::string report = fromUtf8("저장했습니다.\n저장한 자료: 3건\n건너뛴 자료: 2건\n  - 반 범위(1~5반) 밖: 2건");
        struct Case {
            const char* name;
            data::SaveResult result;
            std::vector<os::ScriptedPlatform::Box> shown;   // text, caption, flags
        };
        const std::vector<Case> cases = {
            {"saved with a heading: the report under the notice's caption and flags",
             result(data::SaveResult::Outcome::Saved, "저장했습니다.", end),
             {{report, fromUtf8("사용자 확인"), os::MB_OK | os::MB_ICONEXCLAMATION, false}}},
            {"saved without a heading: the notice as it stands",
             result(data::SaveResult::Outcome::Saved, "", end),
             {{fromUtf8("끝"), fromUtf8("사용자 확인"), os::MB_OK | os::MB_ICONEXCLAMATION, false}}},
            {"saved with nothing to say: no box", result(data::SaveResult::Outcome::Saved, "", {}), {}},
            {"refused: its notice, never a report",
             result(data::SaveResult::Outcome::Refused, "저장했습니다.", data::plainNotice(fromUtf8("고르세요."))),
             {{fromUtf8("고르세요."), {}, os::MB_OK, true}}},
            {"failed: its notice, never a report",
             result(data::SaveResult::Outcome::Failed, "저장했습니다.",
                    data::boxNotice(fromUtf8("저장하지 못했습니다."), fromUtf8("에러"), os::MB_OK | os::MB_ICONSTOP)),
             {{fromUtf8("저장하지 못했습니다."), fromUtf8("에러"), os::MB_OK | os::MB_ICONSTOP, false}}},
        };
        for (const Case& c : cases) {
            // A fresh folder for each case starts that case's box count from zero.
            testsupport::ProgramFolder f;
            kit::showSaveResult(c.result);
            QVERIFY2(f.sys.boxes.size() == c.shown.size(), c.name);
            for (std::size_t i = 0; i < c.shown.size(); ++i) {
                QVERIFY2(f.sys.boxes[i].text == c.shown[i].text, c.name);
                QVERIFY2(f.sys.boxes[i].plain == c.shown[i].plain, c.name);
                // A plain notice has no caption or flags to compare.
                if (c.shown[i].plain) continue;
                QVERIFY2(f.sys.boxes[i].caption == c.shown[i].caption, c.name);
                QVERIFY2(f.sys.boxes[i].flags == c.shown[i].flags, c.name);
            }
        }
    }
};

QTEST_MAIN(TestProgressReport)
#include "tst_progress_report.moc"
