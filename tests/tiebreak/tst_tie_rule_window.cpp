// TdongjumForm as the user sees it: the first opening of a fresh year, the
// semester taken from the exam in progress, the lists of parts, grades and
// subjects with their remembered positions, a rule set, saved, reloaded and
// checked (each message with its number), the two operations over every
// subject of a part and grade, printing, and what activation and closing do
// with a rule on screen. newdong.dbf is read back with the tests' reader.
#include "tiebreak/tie_rule_window.h"

#include "base/dbf/table.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "common/report/preview.h"
#include "data/layouts/table_layouts.h"
#include "data/teachers/teacher_tables.h"
#include "tiebreak/pdf_text.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <map>

using testsupport::choose;
using testsupport::part;
using testsupport::settle;
using testsupport::u;
using txt::fromUtf8;

namespace {

using FileRow = std::map<std::string, std::string>;
using Box = os::ScriptedPlatform::Box;

// Part 1 인문과정 has all three grades, part 2 자연과정 grades 1 and 3, part
// 3 예체능과정 none.
const std::vector<testsupport::PartSetup> kParts = {{1, "인문과정", {{1, 5}, {1, 5}, {1, 4}}},
                                                    {2, "자연과정", {{1, 3}, {0, 0}, {1, 2}}},
                                                    {3, "예체능과정", {{0, 0}, {0, 0}, {0, 0}}}};

// subname.dbf: part, grade, name (UTF-8), code, print order, semester 1 and 2.
struct SubjectRow {
    const char *part, *grade, *name, *code, *order, *sem1, *sem2;
};
// Part 1 grade 1 offers 국어 (7), 수학 (2) and 영어 (15) in semester 1, in that
// print order, and 과학 (4) in semester 2 only; grade 2 offers 한문 (3).
const std::vector<SubjectRow> kSubjects = {
    {"1", "1", "국어", "7", "1", "1", "0"},  {"1", "1", "수학", "2", "2", "1", "1"},
    {"1", "1", "영어", "15", "3", "1", "1"}, {"1", "1", "과학", "4", "4", "0", "1"},
    {"1", "2", "한문", "3", "1", "1", "1"},  {"2", "1", "물리", "12", "1", "1", "1"},
    {"2", "3", "화학", "5", "1", "1", "1"},
};

// dab.dbf: part, grade, exam, subject and the first point values.
struct PointRow {
    int part, grade, exam, subject;
    std::vector<const char*> points;
};
const std::vector<PointRow> kPoints = {
    {1, 1, 2, 2, {"5", "4", "4", "3"}},   // 수학, final of semester 1
    {1, 1, 1, 2, {"4.5", "2"}},           // 수학, midterm of semester 1
    {1, 1, 2, 7, {"3", "2"}},             // 국어, final of semester 1
    {1, 1, 4, 2, {"6"}},                  // 수학, final of semester 2
};

const char* kDone = "저장이 완료되었습니다.";
const char* kNotApplied = "현재의 계열,학년 모든과목의 동점자처리기준 미적용하였습니다.";
const char* kApplied = "현재학년 모든과목 동점자처리기준을 하단설정으로 적용하였습니다.";

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

struct Frame : testsupport::LoggedInFrame {
    Frame()
    {
        testsupport::writeParts(data::yearContext(), kParts);
        writeSubjects(kSubjects);
        std::vector<std::vector<std::string>> rows;
        for (const PointRow& p : kPoints) {
            std::vector<std::string> r = {std::to_string(p.part), std::to_string(p.grade), std::to_string(p.exam),
                                          std::to_string(p.subject), ""};
            for (int q = 0; q < 50; ++q) r.push_back(q < static_cast<int>(p.points.size()) ? p.points[q] : "");
            rows.push_back(std::move(r));
        }
        dbf::createTable(dataFile("dab.dbf"), data::dabFields(), rows);
    }
    void writeSubjects(const std::vector<SubjectRow>& subjects) const
    {
        std::vector<std::vector<std::string>> rows;
        for (const SubjectRow& s : subjects)
            rows.push_back({s.part, s.grade, fromUtf8(s.name), s.code, "", "1", "0", "1", s.order, s.sem1, s.sem2});
        dbf::createTable(dataFile("subname.dbf"), data::subnameFields(), rows);
    }
    void setExamKind(const char* kind) const
    {
        ini::Profile(data::yearContext().iniDir() + "KvWin.ini").writeString("gosa", "gosakind", kind);
    }

    TdongjumForm* open()
    {
        auto* w = MdiFrame::open<TdongjumForm>();
        settle();
        return w;
    }
    QComboBox* list(TdongjumForm* w, const char* name) { return part<QComboBox>(w, name); }
    void pick(TdongjumForm* w, const char* name, const char* item)
    {
        QComboBox* box = list(w, name);
        const int at = box->findText(u(item));
        QVERIFY2(at >= 0, name);
        choose(box, at);
    }

    // newdong.dbf as a sibling program reads it: every row, fields trimmed.
    std::vector<FileRow> rules() const
    {
        dbfcheck::File f(dataFile("newdong.dbf"));
        std::vector<FileRow> out;
        for (unsigned long r = 0; r < f.count(); ++r) {
            FileRow row;
            for (int i = 0; i < f.fieldCount(); ++i) row[f.fieldDef(i).name] = txt::trim(f.field(r, i));
            out.push_back(std::move(row));
        }
        return out;
    }
    // The row of a key; empty when there is none.
    FileRow rule(int semester, int part, int grade, int subject) const
    {
        for (const FileRow& r : rules())
            if (r.at("HAKGI") == std::to_string(semester) && r.at("PART") == std::to_string(part) &&
                r.at("HAK") == std::to_string(grade) && r.at("GAMOK") == std::to_string(subject))
                return r;
        return {};
    }
    std::string fileBytes() const { return testsupport::readBytes(dataFile("newdong.dbf")); }

    report::ScriptedPreview previews;
    report::ScopedPreview usePreviews{previews};
};

// The rule fields of a stored row, compared with the values given (the
// others must hold the default rule's, points and minimums as "0").
FileRow defaultRuleWith(std::map<std::string, std::string> changes)
{
    FileRow r = {{"ALLNOT", "0"}, {"STEP1", "1"}, {"STEP2", "2"}, {"STEP3", "0"}, {"STEP4", "0"}, {"STEP5", "0"},
                 {"JIPIL", "1"},  {"SUHANG", "2"}, {"JMAL", "1"}, {"JMIDL", "2"}, {"MALP", "0"}, {"MIDLP", "0"},
                 {"MALMINI", "0"}, {"MIDLMINI", "0"}};
    for (int i = 1; i <= 16; ++i) r["SU" + std::to_string(i)] = i == 1 ? "3" : "0";
    for (int n = 1; n <= 3; ++n) r["MALP" + std::to_string(n)] = r["MIDLP" + std::to_string(n)] = "0";
    for (auto& [field, value] : changes) r[field] = value;
    return r;
}

// The rule part of a stored row (the key left out).
FileRow ruleOf(FileRow row)
{
    for (const char* key : {"HAKGI", "PART", "HAK", "GAMOK"}) row.erase(key);
    return row;
}

QColor colourOf(const QLabel* panel) { return panel->palette().color(QPalette::Window); }

}  // namespace

class TestTieRuleWindow : public QObject {
    Q_OBJECT

private slots:
    void aFreshYearOpensInSemesterOneAndMakesTheTable()
    {
        Frame f;
        QVERIFY(!std::filesystem::exists(f.dataFile("newdong.dbf")));
        auto* w = f.open();
        QCOMPARE(w->windowTitle(), u("동점자 처리기준 입력"));
        QVERIFY(w->subWindow()->isMaximized());
        QVERIFY(f.webPanel->isHidden());
        QVERIFY(f.sys.boxes.empty());

        QCOMPARE(items(w->ComboBox8), (QStringList{u("인문과정"), u("자연과정"), u("예체능과정")}));
        QCOMPARE(items(w->ComboBox9), (QStringList{"1", "2", "3"}));
        QCOMPARE(w->ComboBox29->currentText(), u("1학기"));
        // Subject code order (2, 7, 15), not print order; the first chosen.
        QCOMPARE(items(w->ComboBox10), (QStringList{u("수학"), u("국어"), u("영어")}));
        QCOMPARE(w->ComboBox10->currentIndex(), 0);
        QCOMPARE(w->ComboBox10->maxVisibleItems(), 15);

        // The table: the 1,313-byte header and a row per subject row offered
        // in semester 1, each with the default rule.
        dbfcheck::File file(f.dataFile("newdong.dbf"));
        QCOMPARE(file.headerLength(), 1313);
        QCOMPARE(file.recordLength(), 126);
        QCOMPARE(file.fieldCount(), 40);
        QCOMPARE(file.count(), 6ul);
        const std::vector<std::array<int, 3>> keys = {{1, 1, 7}, {1, 1, 2}, {1, 1, 15}, {1, 2, 3}, {2, 1, 12}, {2, 3, 5}};
        for (const auto& [p, g, s] : keys) {
            const FileRow row = f.rule(1, p, g, s);
            QVERIFY2(!row.empty(), qPrintable(QStringLiteral("%1-%2-%3").arg(p).arg(g).arg(s)));
            QCOMPARE(ruleOf(row), defaultRuleWith({}));
        }
        QVERIFY(f.rule(1, 1, 1, 4).empty());   // 과학: semester 2 only

        // The controls show the default rule; the panels the exams' largest
        // point values (4, 4 count once), the minimums none.
        const std::map<const char*, const char*> shown = {
            {"ComboBox4", "1순위"}, {"ComboBox5", "1순위"}, {"ComboBox6", "2순위"}, {"ComboBox1", "2순위"},
            {"ComboBox2", "1순위"}, {"ComboBox3", "2순위"}, {"ComboBox13", "3순위"}, {"ComboBox14", "미적용"},
            {"ComboBox28", "미적용"}, {"ComboBox7", "미적용"}, {"ComboBox11", "미적용"}, {"ComboBox12", "미적용"}};
        for (const auto& [name, text] : shown) QCOMPARE(f.list(w, name)->currentText(), u(text));
        QVERIFY(!w->CheckBox2->isChecked());
        QCOMPARE(w->finalPanels[0]->text(), QString("5"));
        QCOMPARE(w->finalPanels[1]->text(), QString("4"));
        QCOMPARE(w->finalPanels[2]->text(), QString("3"));
        QCOMPARE(w->midtermPanels[0]->text(), QString("4.5"));
        QCOMPARE(w->midtermPanels[1]->text(), QString("2"));
        QCOMPARE(w->midtermPanels[2]->text(), QString("0"));
        QCOMPARE(w->SpeedButton9->text(), QString());
        QCOMPARE(w->SpeedButton10->text(), QString());
    }

    void theControlsReadAsWritten()
    {
        Frame f;
        auto* w = f.open();
        QCOMPARE(w->SpeedButton1->text(), u("닫기"));
        QCOMPARE(w->SpeedButton2->text(), u("저장"));
        QCOMPARE(w->SpeedButton3->text(), u("인쇄"));
        QCOMPARE(w->CheckBox2->text(), u("현재과목미적용"));
        QCOMPARE(w->SpeedButton4->text(), u("현재 계열-학년 모든과목 미적용하기"));
        QCOMPARE(w->SpeedButton5->text(), u("현재 계열-학년 모든과목 현재기준으로 적용하기"));
        QCOMPARE(items(w->ComboBox29), (QStringList{u("1학기"), u("2학기")}));
        QCOMPARE(items(w->ComboBox4), (QStringList{u("미적용"), u("1순위"), u("2순위"), u("3순위")}));
        QCOMPARE(items(w->ComboBox5), (QStringList{u("미적용"), u("1순위"), u("2순위")}));
        QCOMPARE(items(w->ComboBox12), items(w->ComboBox5));
        QCOMPARE(w->ComboBox2->count(), 19);
        QCOMPARE(w->ComboBox2->itemText(18), u("18순위"));
        QCOMPARE(w->ComboBox2->maxVisibleItems(), 18);
        QVERIFY(!w->ComboBox2->isEditable());
        for (const char* group : {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4"})
            QVERIFY(part<QWidget>(w, group)->isVisible());
        // The top bar spans the window; the explanation stands at its foot
        // (never over the rule's groups).
        const QLabel* bottom = part<QLabel>(w, "Panel2");
        QCOMPARE(bottom->text(), u("학기말 과목석차처리시 동점자가 발생할 경우 동점자 우선순위에 따라 과목석차를 처리한다."));
        QCOMPARE(part<QLabel>(w, "Panel1")->width(), w->width());
        QCOMPARE(bottom->width(), w->width());
        QVERIFY(bottom->y() >= part<QWidget>(w, "GroupBox1")->geometry().bottom());
        QCOMPARE(bottom->geometry().bottom() + 1, std::max(w->height(), 664));   // the form's own height at least

        // Scheme 2: eighteen labelled lists in three columns of six.
        std::vector<QComboBox*> lists = {w->ComboBox2, w->ComboBox3};
        for (QComboBox* a : w->areaLists) lists.push_back(a);
        QCOMPARE(lists.size(), std::size_t(18));
        QStringList labels;
        for (int i = 0; i < 18; ++i) {
            QComboBox* box = lists[i];
            QCOMPARE(box->objectName(), i < 2 ? QString("ComboBox%1").arg(2 + i) : QString("ComboBox%1").arg(11 + i));
            const auto* label = qobject_cast<const QLabel*>(
                [&]() -> QObject* {
                    for (QLabel* l : w->findChildren<QLabel*>())
                        if (l->buddy() == box) return l;
                    return nullptr;
                }());
            QVERIFY2(label, qPrintable(box->objectName()));
            labels << label->text();
            const QPoint at = box->mapTo(w, QPoint());
            const QPoint first = lists[(i / 6) * 6]->mapTo(w, QPoint());
            QCOMPARE(at.x(), first.x());                  // same column as its six
            if (i % 6) QVERIFY(at.y() > lists[i - 1]->mapTo(w, QPoint()).y());
            if (i >= 6) QVERIFY(at.x() > lists[i - 6]->mapTo(w, QPoint()).x());
        }
        QCOMPARE(labels.mid(0, 4), (QStringList{u("[지필]1학기기말고사"), u("[지필]1학기중간고사"), u("[수행]1번째수행영역"),
                                                u("[수행]2번째수행영역")}));
        QCOMPARE(labels[7], u("[수행]6번째수행형역"));
        QCOMPARE(labels[17], u("[수행]16번째수행영역"));
        QCOMPARE(w->Label11->text(), u("[지필]1학기기말고사 배점순"));
        QCOMPARE(w->Label12->text(), u("[지필]1학기중간고사 배점순"));
    }

    void theSemesterFollowsTheExamInProgress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("semester");
        QTest::newRow("final of semester 2") << "4" << u("2학기");
        QTest::newRow("midterm of semester 2") << "3" << u("2학기");
        QTest::newRow("final of semester 1") << "2" << u("1학기");
        QTest::newRow("midterm of semester 1") << "1" << u("1학기");
        QTest::newRow("missing") << QString() << u("1학기");
        QTest::newRow("not a number") << "x" << u("1학기");
    }
    void theSemesterFollowsTheExamInProgress()
    {
        QFETCH(QString, kind);
        QFETCH(QString, semester);
        Frame f;
        if (!kind.isNull()) f.setExamKind(kind.toLatin1().constData());
        auto* w = f.open();
        QVERIFY(f.sys.boxes.empty());   // the opening went through
        QCOMPARE(w->ComboBox29->currentText(), semester);
        const bool second = semester == u("2학기");
        QCOMPARE(w->Label5->text(), second ? u("[지필]2학기기말고사") : u("[지필]1학기기말고사"));
        QCOMPARE(w->Label6->text(), second ? u("[지필]2학기중간고사") : u("[지필]1학기중간고사"));
        QCOMPARE(w->Label11->text(), second ? u("[지필]2학기기말고사 배점순") : u("[지필]1학기기말고사 배점순"));
        QCOMPARE(w->Label12->text(), second ? u("[지필]2학기중간고사 배점순") : u("[지필]1학기중간고사 배점순"));
        QCOMPARE(items(w->ComboBox10), second ? (QStringList{u("수학"), u("과학"), u("영어")})
                                              : (QStringList{u("수학"), u("국어"), u("영어")}));
        // The table is made for the semester shown; 수학's final of semester 2 has 6.
        QCOMPARE(f.rules().front().at("HAKGI"), second ? std::string("2") : std::string("1"));
        QCOMPARE(w->finalPanels[0]->text(), second ? QString("6") : QString("5"));
    }

    void aMissingExamKindKeepsTheSemesterHeldForTheRun()
    {
        Frame f;
        f.setExamKind("3");
        f.open()->close();
        settle();
        f.setExamKind("");
        QCOMPARE(f.open()->ComboBox29->currentText(), u("2학기"));
    }

    void aRuleIsSavedReloadedAndShownWithItsMinimum()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox4", "2순위");    // scheme 1 second
        f.pick(w, "ComboBox1", "1순위");    // scheme 2 first
        f.pick(w, "ComboBox7", "3순위");    // scheme 3 third
        f.pick(w, "ComboBox5", "2순위");
        f.pick(w, "ComboBox6", "1순위");
        f.pick(w, "ComboBox3", "미적용");
        f.pick(w, "ComboBox28", "18순위");
        f.pick(w, "ComboBox11", "1순위");
        QTest::mouseClick(w->finalPanels[1], Qt::LeftButton);   // 4 as the final exam's minimum
        QCOMPARE(w->SpeedButton9->text(), QString("4"));
        QCOMPARE(colourOf(w->finalPanels[1]), QColor(Qt::yellow));
        QVERIFY(colourOf(w->finalPanels[0]) != QColor(Qt::yellow));
        QTest::mouseClick(w->finalPanels[0], Qt::LeftButton);   // changed mind: 5
        QTest::mouseClick(w->finalPanels[1], Qt::LeftButton);   // and back to 4
        QCOMPARE(colourOf(w->finalPanels[0]), colourOf(w->finalPanels[2]));
        QTest::mouseClick(w->SpeedButton9, Qt::LeftButton);     // the caption is not a button
        QCOMPARE(w->SpeedButton9->text(), QString("4"));

        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8(kDone));
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(f.sys.beeps, 0);
        const FileRow saved = defaultRuleWith({{"STEP1", "2"}, {"STEP2", "1"}, {"STEP3", "3"}, {"JIPIL", "2"},
                                               {"SUHANG", "1"}, {"JMIDL", "0"}, {"SU16", "18"}, {"MALP", "1"},
                                               {"MALP1", "5"}, {"MALP2", "4"}, {"MALP3", "3"}, {"MALMINI", "4"},
                                               {"MIDLP1", "4.5"}, {"MIDLP2", "2"}});
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), saved);

        // Another subject: the rule on screen is saved on leaving (no
        // message), and 국어's own rule comes up.
        choose(w->ComboBox10, 1);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(w->ComboBox4->currentText(), u("1순위"));
        QCOMPARE(w->areaLists[15]->currentText(), u("미적용"));
        QCOMPARE(w->finalPanels[0]->text(), QString("3"));
        QCOMPARE(w->SpeedButton9->text(), QString("0"));
        for (QLabel* p : w->finalPanels) QVERIFY(colourOf(p) != QColor(Qt::yellow));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), saved);

        // Closed and opened again: the subject at the same position, its
        // stored rule with the stored minimum marked.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("TdongjumForm"));
        w = f.open();
        QCOMPARE(w->ComboBox10->currentText(), u("국어"));
        choose(w->ComboBox10, 0);
        QCOMPARE(w->ComboBox4->currentText(), u("2순위"));
        QCOMPARE(w->ComboBox6->currentText(), u("1순위"));
        QCOMPARE(w->areaLists[15]->currentText(), u("18순위"));
        QCOMPARE(w->ComboBox11->currentText(), u("1순위"));
        QCOMPARE(w->SpeedButton9->text(), QString("4"));
        QCOMPARE(colourOf(w->finalPanels[1]), QColor(Qt::yellow));
        QVERIFY(colourOf(w->finalPanels[0]) != QColor(Qt::yellow));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), saved);   // reloading writes nothing
    }

    void eachCheckNamesItsRankAndWritesNothing_data()
    {
        QTest::addColumn<QStringList>("choices");   // list, item, list, item...
        QTest::addColumn<QString>("message");
        QTest::newRow("two schemes first") << QStringList{"ComboBox1", u("1순위")}
                                           << u("방안순위중 1번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
        QTest::newRow("all schemes second")
            << QStringList{"ComboBox4", u("2순위"), "ComboBox7", u("2순위")}
            << u("방안순위중 2번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
        QTest::newRow("written exams and performance")
            << QStringList{"ComboBox6", u("1순위")}
            << u("방안내순위중 지필고사,수행영역의 1번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
        QTest::newRow("final and midterm points")
            << QStringList{"ComboBox11", u("2순위"), "ComboBox12", u("2순위")}
            << u("방안내순위중 기말고사,중간고사배점의 2번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
        QTest::newRow("scheme 2 items, the largest named")
            << QStringList{"ComboBox13", u("1순위"), "ComboBox14", u("2순위")}
            << u("지필고사순/수행영역순 방안내순위중 2번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
        QTest::newRow("scheme 2 items, rank 18")
            << QStringList{"ComboBox27", u("18순위"), "ComboBox28", u("18순위")}
            << u("지필고사순/수행영역순 방안내순위중 18번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
    }
    void eachCheckNamesItsRankAndWritesNothing()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, message);
        Frame f;
        auto* w = f.open();
        const std::string before = f.fileBytes();
        for (int i = 0; i + 1 < choices.size(); i += 2) {
            QComboBox* box = f.list(w, choices[i].toLatin1().constData());
            choose(box, box->findText(choices[i + 1]));
        }
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(txt::toQString(f.sys.boxes[0].text), message);
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.fileBytes(), before);

        // Marking every subject as applied checks the same way.
        QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(txt::toQString(f.sys.boxes[1].text), message);
        QCOMPARE(f.sys.beeps, 2);
        QCOMPARE(f.fileBytes(), before);
    }

    void aFailedCheckDoesNotStopASwitchAndACorrectedRuleIsSavedOnLeaving()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox6", "1순위");   // 지필고사 and 수행영역 both first
        f.pick(w, "ComboBox8", "자연과정");
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text,
                 fromUtf8("방안내순위중 지필고사,수행영역의 1번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다."));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), defaultRuleWith({}));   // not written
        QCOMPARE(w->ComboBox10->currentText(), u("물리"));           // the new part's subject is loaded
        QCOMPARE(w->ComboBox6->currentText(), u("2순위"));

        // A failed save, the rule corrected, then a change of subject: the
        // corrected rule goes to the subject being left.
        f.pick(w, "ComboBox8", "인문과정");
        f.pick(w, "ComboBox5", "2순위");   // 지필고사 and 수행영역 both second
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 2u);
        f.pick(w, "ComboBox6", "1순위");
        f.pick(w, "ComboBox10", "영어");
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)),
                 defaultRuleWith({{"JIPIL", "2"}, {"SUHANG", "1"}, {"MALP1", "5"}, {"MALP2", "4"}, {"MALP3", "3"},
                                  {"MIDLP1", "4.5"}, {"MIDLP2", "2"}}));
    }

    void gradeAndSubjectPositionsCarryOverAndNeverFallBelowTheFirst()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox9", "3");
        f.pick(w, "ComboBox8", "자연과정");   // grades 1 and 3: the last of them
        QCOMPARE(items(w->ComboBox9), (QStringList{"1", "3"}));
        QCOMPARE(w->ComboBox9->currentText(), QString("3"));
        QCOMPARE(items(w->ComboBox10), (QStringList{u("화학")}));

        // A part without grades: no grade, no subject.
        f.pick(w, "ComboBox8", "예체능과정");
        QCOMPARE(w->ComboBox9->count(), 0);
        QCOMPARE(w->ComboBox10->count(), 0);
        // Back to a part with grades: the first grade, not none.
        f.pick(w, "ComboBox8", "인문과정");
        QCOMPARE(w->ComboBox9->currentText(), QString("1"));
        QCOMPARE(items(w->ComboBox10), (QStringList{u("수학"), u("국어"), u("영어")}));

        // The subject position: kept where the list is long enough, else the last.
        f.pick(w, "ComboBox10", "영어");
        f.pick(w, "ComboBox9", "2");
        QCOMPARE(w->ComboBox10->currentText(), u("한문"));
        f.pick(w, "ComboBox9", "1");
        QCOMPARE(w->ComboBox10->currentText(), u("수학"));
        QVERIFY(f.sys.boxes.empty());
    }

    void aSubjectWithoutARowTakesTheRuleOnScreenWithItsOwnPoints()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox4", "3순위");
        QTest::mouseClick(w->finalPanels[2], Qt::LeftButton);   // minimum 3
        // 과학 comes with semester 2, which the table was not made for.
        f.pick(w, "ComboBox29", "2학기");
        QCOMPARE(w->ComboBox10->currentText(), u("수학"));
        QCOMPARE(w->ComboBox4->currentText(), u("3순위"));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), defaultRuleWith({}));   // the semester change saved nothing
        QCOMPARE(ruleOf(f.rule(2, 1, 1, 2)),
                 defaultRuleWith({{"STEP1", "3"}, {"MALP1", "6"}, {"MALMINI", "3"}}));
        QCOMPARE(w->finalPanels[0]->text(), QString("6"));
        QCOMPARE(w->SpeedButton9->text(), QString("3"));

        // An invalid rule on screen: the new row gets the default rule, and
        // the screen shows it.
        f.pick(w, "ComboBox1", "3순위");   // schemes 1 and 2 both third
        f.pick(w, "ComboBox10", "과학");
        QCOMPARE(f.sys.boxes.size(), 1u);   // the save on leaving failed its check
        QCOMPARE(ruleOf(f.rule(2, 1, 1, 4)), defaultRuleWith({}));
        QCOMPARE(w->ComboBox4->currentText(), u("1순위"));
        QCOMPARE(w->ComboBox1->currentText(), u("2순위"));
        QCOMPARE(w->SpeedButton9->text(), QString());
    }

    void openingAgainStartsFromTheDefaultRule()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox4", "3순위");   // edited, not saved
        w->close();
        settle();
        // A subject added since the table was made, first in code order.
        std::vector<SubjectRow> more = kSubjects;
        more.push_back({"1", "1", "음악", "1", "5", "1", "1"});
        f.writeSubjects(more);
        w = f.open();
        QCOMPARE(w->ComboBox10->currentText(), u("음악"));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 1)), defaultRuleWith({}));
        QCOMPARE(w->ComboBox4->currentText(), u("1순위"));
    }

    void applyingToAllSubjectsKeepsEachOnesPointValues()
    {
        Frame f;
        auto* w = f.open();
        w->CheckBox2->click();   // 현재과목미적용 ticked on screen
        f.pick(w, "ComboBox7", "3순위");
        f.pick(w, "ComboBox12", "1순위");
        QTest::mouseClick(w->midtermPanels[1], Qt::LeftButton);   // midterm minimum 2
        QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8(kApplied)}));
        QVERIFY(!w->CheckBox2->isChecked());
        const std::map<std::string, std::string> rule = {{"STEP3", "3"}, {"MIDLP", "1"}, {"MIDLMINI", "2"}};
        auto with = [&](std::map<std::string, std::string> points) {
            for (const auto& [k, v] : rule) points[k] = v;
            return defaultRuleWith(points);
        };
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), with({{"MALP1", "5"}, {"MALP2", "4"}, {"MALP3", "3"},
                                                   {"MIDLP1", "4.5"}, {"MIDLP2", "2"}}));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 7)), with({{"MALP1", "3"}, {"MALP2", "2"}}));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 15)), with({}));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 4)), with({}));   // not offered in semester 1, still given the rule
        QCOMPARE(ruleOf(f.rule(1, 1, 2, 3)), defaultRuleWith({}));   // another grade untouched
        QCOMPARE(f.rules().size(), 7u);
    }

    void markingAllSubjectsNotAppliedKeepsTheirRules()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox4", "2순위");   // on screen only
        f.pick(w, "ComboBox1", "1순위");
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8(kNotApplied)}));
        QVERIFY(w->CheckBox2->isChecked());
        QCOMPARE(w->ComboBox4->currentText(), u("2순위"));   // the screen is not reloaded
        for (int subject : {2, 7, 15}) QCOMPARE(ruleOf(f.rule(1, 1, 1, subject)), defaultRuleWith({{"ALLNOT", "1"}}));
        // 과학 had no row: the key and ALLNOT only.
        FileRow expected = {{"HAKGI", "1"}, {"PART", "1"}, {"HAK", "1"}, {"GAMOK", "4"}, {"ALLNOT", "1"}};
        FileRow science = f.rule(1, 1, 1, 4);
        for (auto& [field, value] : science)
            if (!expected.count(field)) QVERIFY2(value.empty(), field.c_str());
        for (const auto& [field, value] : expected) QCOMPARE(science.at(field), value);
        QCOMPARE(ruleOf(f.rule(1, 1, 2, 3)).at("ALLNOT"), std::string("0"));

        // Saved now, the rule on screen goes in marked.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)),
                 defaultRuleWith({{"ALLNOT", "1"}, {"STEP1", "2"}, {"STEP2", "1"}, {"MALP1", "5"}, {"MALP2", "4"},
                                  {"MALP3", "3"}, {"MIDLP1", "4.5"}, {"MIDLP2", "2"}}));
    }

    void printingShowsTheStoredRulesAsAPdf()
    {
        Frame f;
        f.previews.pdfPath = f.file("rules.pdf");
        auto* w = f.open();
        f.pick(w, "ComboBox1", "1순위");
        f.pick(w, "ComboBox4", "2순위");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        f.pick(w, "ComboBox10", "국어");
        QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        f.pick(w, "ComboBox10", "영어");
        f.pick(w, "ComboBox7", "1순위");   // on screen only: not printed
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);

        QCOMPARE(f.previews.shown.size(), 1u);
        const report::Document& doc = f.previews.shown[0];
        QCOMPARE(doc.jobTitle, fromUtf8("수상자명부 인쇄"));
        const auto rows = doc.rows(0);
        QCOMPARE(rows.size(), 4u);
        QCOMPARE(rows[1], (std::vector<std::string>{fromUtf8("수학"), fromUtf8("기말지필"), fromUtf8("중간지필"),
                                                    fromUtf8("수행1"), fromUtf8("지필고사"), fromUtf8("수행영역"), "", "",
                                                    "", "", ""}));
        QCOMPARE(rows[2][0], fromUtf8("국어"));
        QCOMPARE(rows[2][1], fromUtf8("미적용"));
        QCOMPARE(rows[3][0], fromUtf8("영어"));
        QCOMPARE(rows[3][1], fromUtf8("지필고사"));

        const QStringList lines = tiebreaktest::pdfLines(f.previews.pdfPath);
        QVERIFY2(!tiebreaktest::lineWith(lines, u("2024학년도 인문과정 1학년 동점자 처리 기준표")).isEmpty(),
                 qPrintable(lines.join('\n')));
        const QString heading = tiebreaktest::lineWith(lines, u("1순위"));
        const QString math = tiebreaktest::lineWith(lines, u("수학"));
        const auto ranks = tiebreaktest::positions(heading, {u("1순위"), u("2순위"), u("3순위"), u("4순위"), u("5순위"), u("6순위")});
        const auto criteria = tiebreaktest::positions(math, {u("기말지필"), u("중간지필"), u("수행1"), u("지필고사"), u("수행영역")});
        QCOMPARE(ranks.size(), std::size_t(6));
        QCOMPARE(criteria.size(), std::size_t(5));
        for (std::size_t i = 0; i < 5; ++i) {
            QVERIFY2(criteria[i] >= 0 && ranks[i] >= 0, qPrintable(heading + '\n' + math));
            QVERIFY2(criteria[i] < ranks[i + 1], qPrintable(heading + '\n' + math));   // under its own rank
        }
    }

    void activationReloadsOnlyOnReturnFromAnotherTaskWindow()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox4", "3순위");   // not saved
        // A message box takes the activation away and gives it back.
        emit f.area->subWindowActivated(nullptr);
        emit f.area->subWindowActivated(w->subWindow());
        QCOMPARE(w->ComboBox4->currentText(), u("3순위"));

        // Another task window in between: the rule is read from the file again.
        f.MdiFrame::open<testsupport::TOtherTaskForm>();
        settle();
        f.area->setActiveSubWindow(w->subWindow());
        QCOMPARE(w->ComboBox4->currentText(), u("1순위"));
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), defaultRuleWith({}));
    }

    void closingSavesNothing()
    {
        Frame f;
        auto* w = f.open();
        const std::string before = f.fileBytes();
        f.pick(w, "ComboBox4", "3순위");
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("TdongjumForm"));
        QVERIFY(!f.webPanel->isHidden());
        QCOMPARE(f.fileBytes(), before);
        QVERIFY(f.sys.boxes.empty());

        // The program's close with the window open.
        w = f.open();
        f.pick(w, "ComboBox4", "3순위");
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.fileBytes(), before);
    }

    // A fresh year without its question point table: the rule table needs
    // none and is made whole; the point panels stay empty and the screen
    // is not saved.
    void aMissingPointTableIsToldAndTheWindowStillCloses()
    {
        Frame f;
        std::filesystem::remove(f.dataFile("dab.dbf"));
        auto* w = f.open();
        QCOMPARE(f.sys.boxes.size(), 1u);   // the table error, shown
        QCOMPARE(f.rules().size(), 6u);
        QCOMPARE(ruleOf(f.rule(1, 1, 1, 2)), defaultRuleWith({}));
        QCOMPARE(w->ComboBox4->currentText(), u("1순위"));
        for (QLabel* p : w->finalPanels) QCOMPARE(p->text(), QString());
        for (QLabel* p : w->midtermPanels) QCOMPARE(p->text(), QString());
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("TdongjumForm"));
        QCOMPARE(f.sys.boxes.size(), 1u);
    }

    // The rules a school set, then the question point table lost: each
    // subject visited shows its own stored rule with empty point panels,
    // and neither the switches nor 저장 write anything.
    void withoutThePointTableMovingThroughSubjectsWritesNothing()
    {
        Frame f;
        auto* w = f.open();
        const std::vector<std::pair<const char*, const char*>> set = {{"수학", "2순위"}, {"국어", "3순위"}, {"영어", "미적용"}};
        for (const auto& [subject, step1] : set) {
            f.pick(w, "ComboBox10", subject);
            f.pick(w, "ComboBox4", step1);
            f.pick(w, "ComboBox1", "1순위");
            QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        }
        f.pick(w, "ComboBox10", "수학");
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        std::filesystem::remove(f.dataFile("dab.dbf"));
        const std::string before = f.fileBytes();
        f.sys.boxes.clear();

        w = f.open();
        QCOMPARE(f.sys.boxes.size(), 1u);   // told
        QCOMPARE(w->ComboBox10->currentText(), u("수학"));
        QCOMPARE(w->ComboBox4->currentText(), u("2순위"));   // its stored rule, not the default
        for (const auto& [subject, step1] : {set[1], set[2], set[0]}) {
            f.pick(w, "ComboBox10", subject);
            QCOMPARE(w->ComboBox10->currentText(), u(subject));
            QCOMPARE(w->ComboBox4->currentText(), u(step1));
            QCOMPARE(w->ComboBox1->currentText(), u("1순위"));
            for (QLabel* p : w->finalPanels) QCOMPARE(p->text(), QString());
            QCOMPARE(w->SpeedButton9->text(), QString("0"));   // the stored minimum
        }
        QCOMPARE(f.sys.boxes.size(), 4u);   // each load told
        f.pick(w, "ComboBox4", "3순위");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 5u);
        QCOMPARE(f.sys.boxes.back().text,
                 fromUtf8("화면의 자료를 다 읽지 못하여 저장하지 않았습니다. 자료를 다시 불러온 뒤 저장하십시오."));
        QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);   // every subject given the rule on screen
        QCOMPARE(f.sys.boxes.size(), 6u);
        QCOMPARE(f.fileBytes(), before);
        for (const Box& b : f.sys.boxes) QVERIFY(b.text != fromUtf8(kDone) && b.text != fromUtf8(kApplied));

        // Closing drops what the screen could not load, without a question.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("TdongjumForm"));
        QCOMPARE(f.sys.boxes.size(), 6u);
        QCOMPARE(f.fileBytes(), before);
    }

    // A rule table that is not a table: told, the screen left empty, nothing
    // written over it, and nothing reported saved.
    void aDamagedRuleTableIsToldAndNeverReportedSaved()
    {
        Frame g;
        testsupport::writeBytes(g.dataFile("newdong.dbf"), "not a table");
        auto* w = g.open();
        QCOMPARE(g.sys.boxes.size(), 1u);
        auto screenIsEmpty = [&] {
            for (QComboBox* box : {w->ComboBox4, w->ComboBox1, w->ComboBox7, w->ComboBox5, w->ComboBox2, w->areaLists[0]})
                QCOMPARE(box->currentIndex(), -1);
            QVERIFY(!w->CheckBox2->isChecked());
            for (QLabel* p : w->finalPanels) QCOMPARE(p->text(), QString());
            QCOMPARE(w->SpeedButton9->text(), QString());
        };
        screenIsEmpty();
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(g.sys.boxes.size(), 2u);
        QVERIFY(g.sys.boxes[1].text != fromUtf8(kDone));
        // Another subject: its load is told again, and nothing is saved.
        g.pick(w, "ComboBox10", "국어");
        QCOMPARE(w->ComboBox10->currentText(), u("국어"));
        QCOMPARE(g.sys.boxes.size(), 3u);
        screenIsEmpty();
        QCOMPARE(testsupport::readBytes(g.dataFile("newdong.dbf")), std::string("not a table"));
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("TdongjumForm"));
        QCOMPARE(g.sys.boxes.size(), 3u);
    }

    // The table damaged while the window shows a rule: a switch whose save
    // fails keeps the selection shown, and closing asks before it drops the
    // rule that could not be stored.
    void aSaveTheTableRefusesKeepsTheSelectionAndClosingAsks()
    {
        Frame g;
        auto* w = g.open();
        g.pick(w, "ComboBox4", "3순위");
        testsupport::writeBytes(g.dataFile("newdong.dbf"), "not a table");
        g.pick(w, "ComboBox10", "국어");
        QCOMPARE(g.sys.boxes.size(), 1u);
        QCOMPARE(w->ComboBox10->currentText(), u("수학"));
        QCOMPARE(w->ComboBox4->currentText(), u("3순위"));
        const std::string told = g.sys.boxes[0].text;
        g.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(frame::findChild("TdongjumForm"));
        QCOMPARE(g.sys.boxes.size(), 2u);
        QCOMPARE(g.sys.boxes[1].text, told + "\n" + fromUtf8("저장하지 않고 닫으시겠습니까?"));
        QCOMPARE(g.sys.boxes[1].caption, fromUtf8("사용자 확인"));
        QCOMPARE(g.sys.boxes[1].flags, os::MB_YESNO | os::MB_ICONSTOP);
        g.sys.pushAnswer(os::IDYES);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("TdongjumForm"));
        QCOMPARE(testsupport::readBytes(g.dataFile("newdong.dbf")), std::string("not a table"));
    }

    // A 저장 refused by a check keeps the rule on screen to be mended:
    // 닫기, and the program's end, ask before they drop it. A save that goes
    // through afterwards lets the window close without a question.
    void aRuleRefusedByItsCheckIsNotDroppedUnasked()
    {
        Frame f;
        auto* w = f.open();
        const std::string before = f.fileBytes();
        f.pick(w, "ComboBox6", "1순위");   // 지필고사 and 수행영역 both first
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        const std::string check =
            fromUtf8("방안내순위중 지필고사,수행영역의 1번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.");
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{check}));

        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(frame::findChild("TdongjumForm"));
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.sys.boxes[1].text, check + "\n" + fromUtf8("저장하지 않고 닫으시겠습니까?"));
        QCOMPARE(f.sys.boxes[1].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[1].flags, os::MB_YESNO | os::MB_ICONQUESTION);
        QCOMPARE(w->ComboBox6->currentText(), u("1순위"));   // still on screen
        f.sys.pushAnswer(os::IDNO);
        QVERIFY(!frame::closeAllForExit([] { return true; }));
        QCOMPARE(f.sys.boxes.size(), 3u);
        QCOMPARE(f.fileBytes(), before);

        // Mended and saved: nothing is left to ask about.
        f.pick(w, "ComboBox5", "2순위");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.back().text, fromUtf8(kDone));
        QCOMPARE(f.rule(1, 1, 1, 2).at("JIPIL"), std::string("2"));
        const std::size_t told = f.sys.boxes.size();
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("TdongjumForm"));
        QCOMPARE(f.sys.boxes.size(), told);

        // Refused again, then dropped by the user's Yes at the program's end.
        w = f.open();
        f.pick(w, "ComboBox12", "1순위");
        f.pick(w, "ComboBox11", "1순위");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        const std::string afterMended = f.fileBytes();
        f.sys.pushAnswer(os::IDYES);
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.sys.boxes.back().text,
                 fromUtf8("방안내순위중 기말고사,중간고사배점의 1번 순위가 중복되었습니다. 수정후 저장하여 주시기 바랍니다.") + "\n" +
                     fromUtf8("저장하지 않고 닫으시겠습니까?"));
        QCOMPARE(f.fileBytes(), afterMended);
    }

    // Point values are stored as they are, not rounded to one decimal: a
    // minimum of 2.75 comes back as 2.75 and marks its panel again.
    void pointValuesAndMinimumsComeBackAsTheyWere()
    {
        Frame f;
        dbf::createTable(f.dataFile("dab.dbf"), data::dabFields(),
                         {{"1", "1", "2", "2", "", "2.75", "1.25", "2.75", "0.5"}, {"1", "1", "1", "2", "", "33.33", "4"}});
        auto* w = f.open();
        QCOMPARE(w->finalPanels[0]->text(), QString("2.75"));
        QCOMPARE(w->finalPanels[1]->text(), QString("1.25"));
        QCOMPARE(w->finalPanels[2]->text(), QString("0.5"));
        QCOMPARE(w->midtermPanels[0]->text(), QString("33.33"));
        QTest::mouseClick(w->finalPanels[0], Qt::LeftButton);
        QTest::mouseClick(w->midtermPanels[1], Qt::LeftButton);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8(kDone)}));

        dbfcheck::File file(f.dataFile("newdong.dbf"));
        std::map<std::string, std::string> fields;
        for (unsigned long r = 0; r < file.count(); ++r)
            if (txt::trim(file.field(r, "GAMOK")) == "2" && txt::trim(file.field(r, "HAKGI")) == "1")
                for (const char* name : {"MALP1", "MALP2", "MALP3", "MALMINI", "MIDLP1", "MIDLP2", "MIDLMINI"})
                    fields[name] = file.field(r, name);
        QCOMPARE(fields, (std::map<std::string, std::string>{{"MALP1", "    2.75"}, {"MALP2", "    1.25"},
                                                              {"MALP3", "     0.5"}, {"MALMINI", "    2.75"},
                                                              {"MIDLP1", "   33.33"}, {"MIDLP2", "       4"},
                                                              {"MIDLMINI", "       4"}}));

        // Opened again: the minimums as stored, their panels marked.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        w = f.open();
        QCOMPARE(w->SpeedButton9->text(), QString("2.75"));
        QCOMPARE(w->SpeedButton10->text(), QString("4"));
        QCOMPARE(colourOf(w->finalPanels[0]), QColor(Qt::yellow));
        QVERIFY(colourOf(w->finalPanels[1]) != QColor(Qt::yellow));
        QCOMPARE(colourOf(w->midtermPanels[1]), QColor(Qt::yellow));
    }

    // The rank program reads rules by subject: a part without grades and a
    // grade without subjects get no row, by loading, by switching or by 저장.
    void noRowWithoutAGradeOrASubject()
    {
        Frame f;
        auto* w = f.open();
        f.pick(w, "ComboBox9", "3");        // 인문과정 grade 3: no subjects
        QCOMPARE(w->ComboBox10->count(), 0);
        f.pick(w, "ComboBox4", "3순위");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8("선택된 과목이 없어 저장하지 않았습니다.")}));
        f.pick(w, "ComboBox8", "예체능과정");   // no grades
        QCOMPARE(w->ComboBox9->count(), 0);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        f.pick(w, "ComboBox8", "자연과정");
        f.pick(w, "ComboBox8", "예체능과정");
        QCOMPARE(f.rules().size(), 6u);   // the rows the table was made with
        for (const FileRow& r : f.rules()) {
            QVERIFY(r.at("HAK") != "0");
            QVERIFY(r.at("GAMOK") != "0");
        }
        QCOMPARE(f.sys.boxes.size(), 2u);
    }

    // ALLNOT as another program may write it (any value but 0): the box is
    // ticked, and the printed table shows "미적용" for it.
    void anyNonZeroAllnotIsNotAppliedOnScreenAndInPrint()
    {
        Frame f;
        auto* w = f.open();
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        {
            dbf::Table t;
            t.open(data::yearContext().dataDir(), "newdong.dbf");
            QVERIFY(t.locate("HAKGI;PART;HAK;GAMOK", {1, 1, 1, 7}));
            t.edit();
            t.setInteger("ALLNOT", 2);
            t.post();
        }
        w = f.open();
        f.pick(w, "ComboBox10", "국어");
        QVERIFY(w->CheckBox2->isChecked());
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.previews.shown.size(), 1u);
        const auto rows = f.previews.shown[0].rows(0);
        QCOMPARE(rows.size(), 4u);
        QCOMPARE(rows[2][0], fromUtf8("국어"));
        QCOMPARE(rows[2][1], fromUtf8("미적용"));
        for (std::size_t c = 2; c < rows[2].size(); ++c) QCOMPARE(rows[2][c], std::string());
    }
};

QTEST_MAIN(TestTieRuleWindow)
#include "tst_tie_rule_window.moc"
