// The student register import (Tneisallcopyform1) and its department mapping
// dialog (TneisallcopyForm2) as a user works them: the window as it opens,
// register exports written by python3-xlwt and python3-openpyxl loaded
// into the grid, the department question, the dialog, the save read back
// from student.dbf with the tests' reader and seen in the roster window,
// columns moved on screen, the reset from the empty template, and what
// happens when things go wrong.
#include "scores/imports/register_import_window.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "data/imports/register_export.h"
#include "data/layouts/table_layouts.h"
#include "data/teachers/teacher_tables.h"
#include "import_frame.h"
#include "scores/imports/department_mapping_dialog.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/modal_dialog.h"
#include "tools/program_fixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <map>
#include <tuple>

using registertest::registerJson;
using testsupport::settle;
using testsupport::u;
using testsupport::whenShown;
using txt::fromUtf8;

namespace {

using testsupport::k;

using Key = std::tuple<int, int, int, int>;
using Fields = std::map<std::string, std::string>;   // field -> stored text (UTF-8, trimmed)

struct Frame : importtest::ImportFrame {
    Frame()
    {
        // 인문계열: grades 1..3; 자연계열: grades 2 and 3; 7차일반: grade 1 only.
        testsupport::writeParts(data::yearContext(), {{1, "인문계열", {{1, 4}, {1, 3}, {1, 3}}},
                                                      {2, "자연계열", {{0, 0}, {4, 6}, {4, 6}}},
                                                      {3, "7차일반", {{5, 6}, {0, 0}, {0, 0}}}});
        // damagedSheet later writes its broken file into this folder, so it has to exist first.
        std::filesystem::create_directories(prog + "neistext");
    }

    Tneisallcopyform1* openWindow() { return ImportFrame::openWindow<Tneisallcopyform1>(); }
    // The base name defaults to "register"; the loaded file's name, and so the window title and
    // Label4, derive from it through reportFileName.
    std::string report(const char* format, const std::string& rowsJson, const std::string& name = "register")
    {
        return neisReport(format, rowsJson, name);
    }
    // 저장하기; the window asks nothing before its save.
    void save(Tneisallcopyform1* w) { QTest::mouseClick(w->SpeedButton3, Qt::LeftButton); }

    // Stored students: part, grade, class, number, name, status, change date.
    struct Rec {
        // part, grade, cls and number come back from readRoster as the SCODE, HAK, BAN and BUN
        // key. status is read back as JAEHAK and gita as GITA.
        int part, grade, cls, number;
        const char* name;
        int status;
        const char* gita;
    };
    // Every row gets the same fixed values besides the Rec fields. The save test expects found
    // students to keep them in SKILL, JOB, SEX and SEBU, so they must differ from the 1, 1, 0, 0
    // that added students get. An empty list still creates the table, with no records.
    void writeRoster(const std::vector<Rec>& recs)
    {
        std::vector<std::vector<std::string>> rows;
        for (const Rec& r : recs) {
            const auto n = [](int v) { return std::to_string(v); };
            rows.push_back({n(r.part), n(r.grade), n(r.cls), n(r.number), k(r.name), n(r.status), "070101-3123456",
                            "2", "3", "2", "5", "", "", "", "", k("보호자"), k("비고"), r.gita});
        }
        dbf::createTable(roster(), data::studentFields(), rows);
    }
    std::string roster() const { return dataFile("student.dbf"); }
    std::string rosterBytes() const { return testsupport::readBytes(roster()); }
    // Reads student.dbf directly, not through the window, so what the save wrote is checked on
    // disk. Deleted records are skipped and every field is trimmed. Records are keyed by part,
    // grade, class and number; two records with one key leave only the later, so map sizes count
    // distinct keys. A non-numeric key field makes stoi throw.
    std::map<Key, Fields> readRoster() const
    {
        const dbfcheck::File f(roster());
        std::map<Key, Fields> out;
        for (unsigned long r = 0; r < f.count(); ++r) {
            if (f.deleted(r)) continue;
            Fields rec;
            for (int i = 0; i < f.fieldCount(); ++i) rec[f.fieldDef(i).name] = txt::toUtf8(txt::trim(f.field(r, i)));
            const auto num = [&](const char* n) { return std::stoi(rec[n]); };
            out[{num("SCODE"), num("HAK"), num("BAN"), num("BUN")}] = rec;
        }
        return out;
    }
};

// Collects a row by logical column index, so the result does not change when columns are dragged
// on screen.
QStringList row(const kit::StringGrid* g, int r)
{
    QStringList out;
    for (int c = 0; c < g->colCount(); ++c) out << g->cellText(c, r);
    return out;
}

// Assigns the dialog's unknown names in order: each to the part of `parts`
// at the same place (a part row of the dialog's second grid), then 처리하기.
void assignAndProcess(TneisallcopyForm2* d, std::vector<int> parts)
{
    // Each pass selects part row p and presses 적용. As theMappingDialog shows, 적용 writes that part
    // beside the current name and moves both selections down, so the next name is already current
    // for the next pass.
    for (int p : parts) {
        d->StringGrid2->selectCell(0, p);
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
    }
    // 처리하기 closes the dialog and lets the save go on with the assignments made.
    QTest::mouseClick(d->SpeedButton3, Qt::LeftButton);
}

}  // namespace

class TestRegisterImportWindow : public QObject {
    Q_OBJECT

private slots:
    // The window as it opens: titles, maximised with no title buttons, red instructions and an
    // empty grid whose fixed column holds right-aligned row numbers. Row 1 reads "   1" and row
    // 2999 reads "2999", both four characters wide.
    void opensWithItsTextsAndGridAndLeavesTheStartPageHidden()
    {
        Frame f;
        Tneisallcopyform1* w = f.openWindow();
        QCOMPARE(w->windowTitle(), u("NEIS 출력파일 읽어오기 => 학적인적사항 읽어오기"));
        QVERIFY(w->subWindow()->isMaximized());
        QVERIFY(w->shape().buttons == frame::TitleButtons::None);
        QCOMPARE(w->SpeedButton1->text(), u("닫기"));
        QCOMPARE(w->SpeedButton2->text(), u("불러오기"));
        QCOMPARE(w->SpeedButton3->text(), u("저장하기"));
        QCOMPARE(w->Button_DataClear->text(), u("기존 학적 초기화"));
        QCOMPARE(w->Label3->text(), u("작업파일:"));
        QCOMPARE(w->Label4->text(), QString());
        QCOMPARE(w->Label1->text(), u("1.교무업무시스템 학적파일 다운로드메뉴 : [학적-기본학적관리-학적현황조회]"));
        QCOMPARE(w->Label2->text(), u("2. 디스켓 모양을 눌러 XLS data를 선택하여 저장하시면 됩니다."));
        for (QLabel* l : {w->Label1, w->Label2}) {
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::red));
            QVERIFY(l->isVisible());
        }

        kit::StringGrid* g = w->StringGrid1;
        QCOMPARE(g->colCount(), 11);
        QCOMPARE(g->rowCount(), 3000);
        QCOMPARE(g->fixedRows(), 1);
        QCOMPARE(g->fixedCols(), 1);
        const char* titles[] = {" 순번", "재학구분", "학적변동", "변동일자", "학년", "학과",
                                "반",    "번호",     "성명",     "우편번호", "주소"};
        const int widths[] = {50, 80, 80, 120, 50, 120, 50, 50, 80, 80, 550};
        for (int c = 0; c < 11; ++c) {
            QCOMPARE(g->shownText(c, 0), u(titles[c]));
            QCOMPARE(g->colWidth(c), widths[c]);
        }
        QCOMPARE(g->cellText(0, 1), u("   1"));
        QCOMPARE(g->cellText(0, 2999), u("2999"));
        QCOMPARE(g->cellText(1, 1), QString());
        QVERIFY(g->editable());
        QVERIFY(g->colsMovable());
        QVERIFY(!w->sheetLoaded());
        QVERIFY(f.sys.boxes.empty());

        // Closed with its own button: the start page stays hidden, also
        // while another task window is open; other windows show it again.
        QVERIFY(!f.webPanel->isVisible());
        // A second task window is opened so that closing this one still leaves a task window. The
        // start page must stay hidden until that other window closes too.
        auto* roster = f.open<testsupport::TOtherTaskForm>();
        settle();
        // Makes this window active so the close click goes to it and not to the window just
        // opened.
        f.area->setActiveSubWindow(w->subWindow());
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!frame::findChild("Tneisallcopyform1"));
        QVERIFY(!f.webPanel->isVisible());
        roster->close();
        settle();
        QVERIFY(f.webPanel->isVisible());
    }

    // Six cases: three file kinds, each with and without the 학과 column.
    void aRegisterIsLoadedMappedAndSavedAsAUserWould_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("departmentColumn");
        QTest::newRow("xlwt, 학과 column") << "xls" << true;
        QTest::newRow("openpyxl, 학과 column") << "xlsx" << true;
        QTest::newRow("xlwt, no 학과 column") << "xls" << false;
        QTest::newRow("openpyxl, no 학과 column") << "xlsx" << false;
        QTest::newRow("web page saved as .xls, 학과 column") << "html" << true;
        QTest::newRow("web page saved as .xls, no 학과 column") << "html" << false;
    }
    void aRegisterIsLoadedMappedAndSavedAsAUserWould()
    {
        QFETCH(QString, format);
        QFETCH(bool, departmentColumn);
        Frame f;
        // Four students already stored; their change dates decide which sheet rows count as newer.
        f.writeRoster({{1, 1, 1, 3, "박지호", 6, "2024.03.02"},
                       {1, 2, 1, 4, "최수아", 1, "2024.04.01"},
                       {1, 2, 1, 5, "정예준", 1, "2024.06.01"},
                       {1, 2, 1, 6, "강하은", 1, "2024.03.02"}});
        Tneisallcopyform1* w = f.openWindow();
        // Without the 학과 column the load asks once, so the answer is queued first. 인문사회 is a name
        // no part carries, so it stays unknown and the dialog is needed at save in every case.
        if (!departmentColumn) f.input.pushAnswer(k("인문사회"));
        f.load(w, f.report(format.toLatin1().constData(), registerJson(departmentColumn)));
        // When a box did come up, its text is printed as the failure message.
        QVERIFY2(f.sys.boxes.empty(), f.sys.boxes.empty() ? "" : txt::toUtf8(f.lastBox().text).c_str());
        QVERIFY(w->sheetLoaded());
        const QString name = importtest::reportFileName("register", format);
        QCOMPARE(w->windowTitle(), u("학적인적 읽어오기 파일명 => ") + name);
        QCOMPARE(w->Label4->text(), name);
        QCOMPARE(f.input.questions.size(), departmentColumn ? 0u : 1u);

        // Spacer columns closed up, an empty postal code keeps its column.
        kit::StringGrid* g = w->StringGrid1;
        // Eight rows: the header and seven students; the grid shrinks from its 3000 to what the
        // sheet holds.
        QCOMPARE(g->rowCount(), 8);
        QCOMPARE(g->colCount(), 11);
        QCOMPARE(g->shownText(10, 0), u("주소"));
        QCOMPARE(row(g, 2), QStringList({u("   2"), u("재학"), u("편입학"), u("2024.04.15"), u("1"), u("인문사회"), u("1"),
                                          u("2"), u("이서연"), QString(), u("부산광역시 중구 중앙대로 2")}));
        // A date written with dashes is kept as read; that row's GITA is later stored as
        // "2024-03-02".
        QCOMPARE(g->cellText(3, 7), u("2024-03-02"));   // the date cell
        QCOMPARE(g->cellText(5, 1), departmentColumn ? u("인문계열") : u("인문사회"));
        // In both variants row 2 carries 인문사회, which no part has. With the column, row 1's 인문계열 is
        // a part name and is not listed.
        QCOMPARE(w->unknownDepartments(), std::vector<std::string>{k("인문사회")});

        // A failure at the commit: told, student.dbf byte for byte as it was.
        const std::string before = f.rosterBytes();
        {
            // The hook is static on dbf::Table, so it is cleared straight after the save, before
            // any check can fail and leave it set for later tests.
            dbf::Table::setFaultHook([](std::string_view step) {
                if (step == "commit") throw dbf::Error("injected failure at commit");
            });
            // whenShown's result is dereferenced afterwards to prove the dialog really came up
            // during the save.
            auto seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) { assignAndProcess(d, {1}); });
            f.save(w);
            dbf::Table::setFaultHook({});
            QVERIFY(*seen);
        }
        // The failed commit must leave the file byte for byte as it was, and must say so in a stop
        // box.
        QCOMPARE(f.rosterBytes(), before);
        QCOMPARE(f.lastBox().caption, k("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(f.lastBox().text.find(k("저장하기 전 그대로입니다.")) != std::string::npos);

        // The same again: the dialog maps 인문사회 to 인문계열 and the rows go in.
        f.sys.boxes.clear();
        auto seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) { assignAndProcess(d, {1}); });
        f.save(w);
        QVERIFY(*seen);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().caption, k("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK);
        // Trace: seven rows. Keys 1-1-1-1, 1-1-1-2 and 1-3-2-75 are new, making three added.
        // 1-1-1-3, 1-2-1-4 and 1-2-1-6 have later sheet dates, making three changed. 1-2-1-5 is
        // stored with 2024.06.01, later than its sheet date, so it is skipped. That leaves six
        // saved and one skipped.
        QCOMPARE(txt::toQString(f.lastBox().text),
                 u("저장이 완료되었습니다.\n수정 3명, 추가 3명\n저장한 자료: 6건\n건너뛴 자료: 1건\n"
                   "  - 저장된 변동일자가 더 나중임: 1건"));

        const std::map<Key, Fields> stored = f.readRoster();
        // Seven: the four stored keys plus three added.
        QCOMPARE(stored.size(), 7u);
        struct Expected {
            Key key;
            const char* name;
            const char* status;
            const char* zip;
            const char* gita;
            bool added;
        };
        const Expected expected[] = {
            {{1, 1, 1, 1}, "김민준", "1", "03154", "2024.03.02", true},
            {{1, 1, 1, 2}, "이서연", "3", "", "2024.04.15", true},        // 편입학, no postal code
            {{1, 1, 1, 3}, "박지호", "5", "41911", "2024.03.04", false},  // 복학
            {{1, 2, 1, 4}, "최수아", "9", "61945", "2024.05.01", false},  // 제적, a later date
            {{1, 2, 1, 5}, "정예준", "1", "", "2024.06.01", false},       // an earlier date: kept
            {{1, 2, 1, 6}, "강하은", "7", "44675", "2024.07.01", false},  // 자퇴
            {{1, 3, 2, 75}, "조도윤", "1", "24266", "2024-03-02", true},   // number above 70 kept
        };
        for (const Expected& e : expected) {
            QVERIFY2(stored.count(e.key), e.name);
            const Fields& s = stored.at(e.key);
            QCOMPARE(s.at("NAME"), std::string(e.name));
            QCOMPARE(s.at("JAEHAK"), std::string(e.status));
            QCOMPARE(s.at("ZIP"), std::string(e.zip));
            QCOMPARE(s.at("GITA"), std::string(e.gita));
            // new students get the defaults; found ones keep what was stored
            QCOMPARE(s.at("SKILL"), std::string(e.added ? "1" : "3"));
            QCOMPARE(s.at("JOB"), std::string(e.added ? "1" : "2"));
            QCOMPARE(s.at("SEX"), std::string(e.added ? "0" : "2"));
            QCOMPARE(s.at("SEBU"), std::string(e.added ? "0" : "5"));
        }
        // The address keeps its inner spaces after the trim.
        QCOMPARE(stored.at({1, 1, 1, 2}).at("JUSO"), std::string("부산광역시 중구 중앙대로 2"));
        // (The roster window shows them: tests/shell/tst_register_into_roster.cpp.)
    }

    // The answer is queued before the second load; the department is what every row must then
    // show.
    void theDepartmentQuestion_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("answer");   // "<cancel>": the box cancelled
        QTest::addColumn<QString>("department");   // column 5 of every row; empty: nothing loaded
        // Leading and trailing spaces of the typed answer are trimmed away.
        QTest::newRow("typed") << 3 << u("  자연계열 ") << u("자연계열");
        QTest::newRow("cancelled: part 1") << 3 << u("<cancel>") << u("인문계열");
        // A blank answer stops the load instead of filling the column.
        QTest::newRow("empty answer: stopped") << 3 << u("   ") << QString();
        QTest::newRow("one part: not asked") << 1 << QString() << u("인문계열");
    }
    void theDepartmentQuestion()
    {
        QFETCH(int, parts);
        QFETCH(QString, answer);
        QFETCH(QString, department);
        Frame f;
        // Replaces the fixture's three parts with one, so nothing is asked.
        if (parts == 1) testsupport::writeParts(data::yearContext(), {{1, "인문계열", {{1, 4}, {1, 3}, {1, 3}}}});
        Tneisallcopyform1* w = f.openWindow();
        // A first load whose department no part carries.
        f.load(w, f.report("xls", registerJson(true), "first"));
        QCOMPARE(w->unknownDepartments(), std::vector<std::string>{k("인문사회")});

        // With one part nothing is queued, and no question may come up.
        if (answer == u("<cancel>"))
            f.input.pushCancel();
        else if (!answer.isEmpty())
            f.input.pushAnswer(txt::fromQString(answer));
        f.load(w, f.report("xlsx", registerJson(false)));
        if (parts == 1) {
            QVERIFY(f.input.questions.empty());
        } else {
            QCOMPARE(f.input.questions.size(), 1u);   // once per load, not per row
            const auto& q = f.input.questions[0];
            QCOMPARE(q.caption, k("계열확인"));
            QCOMPARE(q.prompt, k("해당엑셀파일에 학과정보가 없습니다. 불러온 엑셀의 학과명을(ex)7차일반) 입력해주세요.      "));
            // The default offered is the first part's name, which is also what a cancel leaves.
            QCOMPARE(q.defaultText, k("인문계열"));
        }
        kit::StringGrid* g = w->StringGrid1;
        // Stopped load: one plain box, and the grid is emptied back to its row numbers though the
        // first load had filled it. The previous unknown list stays, and a save then beeps and
        // refuses.
        if (department.isEmpty()) {
            QCOMPARE(f.sys.boxes.size(), 1u);
            QVERIFY(f.lastBox().plain);
            QCOMPARE(f.lastBox().text, k("학과정보를 알수없어 저장이 불가능합니다. 확인후 다시 시도해주세요."));
            QVERIFY(!w->sheetLoaded());
            QCOMPARE(g->cellText(1, 1), QString());
            QCOMPARE(g->cellText(0, 1), u("   1"));
            // The unknown names of the load before stay.
            QCOMPARE(w->unknownDepartments(), std::vector<std::string>{k("인문사회")});
            f.save(w);
            QCOMPARE(f.sys.beeps, 1);
            QCOMPARE(f.lastBox().text, k("먼저 파일을 불러오세요"));
            return;
        }
        QVERIFY(f.sys.boxes.empty());
        QVERIFY(w->sheetLoaded());
        // The single answer fills 학과 on all seven rows.
        for (int r = 1; r <= 7; ++r) QCOMPARE(g->cellText(5, r), department);
        QCOMPARE(g->cellText(8, 1), u("김민준"));
        QCOMPARE(g->cellText(10, 1), u("서울특별시 종로구 세종대로 1"));
        // The answer is a part name, so nothing is left to map.
        QVERIFY(w->unknownDepartments().empty());
    }

    void theMappingDialog()
    {
        Frame f;
        f.writeRoster({});
        Tneisallcopyform1* w = f.openWindow();
        // Three names no part carries, on numbered rows; 공업계열 only on a
        // row without a number.
        f.load(w, f.report("xls", R"json([
          ["재학구분", "학적변동", "변동일자", "학년", "학과", "반", "번호", "성명", "우편번호", "주소"],
          ["재학", "입학", "2024.03.02", 1, "인문사회", 1, 1, "가", "03154", "서울특별시 종로구 1"],
          ["재학", "입학", "2024.03.02", 2, "자연과학", 4, 1, "나", "03154", "서울특별시 종로구 2"],
          ["재학", "입학", "2024.03.02", 1, "인문사회", 1, 2, "다", "03154", "서울특별시 종로구 3"],
          ["재학", "입학", "2024.03.02", 1, "국제", 2, 1, "라", "03154", "서울특별시 종로구 4"],
          ["재학", "입학", "2024.03.02", 1, "공업계열", 2, null, "마", "03154", "서울특별시 종로구 5"],
          ["재학", "입학", "2024.03.02", 1, "인문계열", 3, 1, "바", "03154", "서울특별시 종로구 6"]
        ])json"));
        // Each unknown name is listed once, in the order first met. 공업계열 is left out because its
        // only row has no number, and 인문계열 because it is a part.
        QCOMPARE(w->unknownDepartments(), (std::vector<std::string>{k("인문사회"), k("자연과학"), k("국제")}));
        // Kept to prove that 취소 and Esc write nothing.
        const std::string before = f.rosterBytes();

        // What it shows; 취소 writes nothing.
        auto seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) {
            QCOMPARE(d->windowTitle(), u("학과지정하기"));
            QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(d->SpeedButton1->text(), u("적용"));
            QCOMPARE(d->SpeedButton2->text(), u("취소"));
            QCOMPARE(d->SpeedButton3->text(), u("처리하기"));
            kit::StringGrid* names = d->StringGrid1;
            // Four rows each: the header with three names, and the header with the three parts.
            QCOMPARE(names->rowCount(), 4);
            QCOMPARE(names->colCount(), 2);
            QCOMPARE(names->fixedCols(), 1);
            QCOMPARE(names->shownText(0, 0), u("  NEIS학과명"));
            QCOMPARE(names->shownText(1, 0), u("   Kv학과명"));
            QCOMPARE(names->colWidth(0), 200);
            QCOMPARE(names->colWidth(1), 200);
            QCOMPARE(row(names, 2), QStringList({u("자연과학"), QString()}));
            QVERIFY(!names->editable());
            kit::StringGrid* parts = d->StringGrid2;
            QCOMPARE(parts->rowCount(), 4);
            QCOMPARE(parts->colCount(), 1);
            QCOMPARE(parts->fixedCols(), 0);
            QCOMPARE(parts->shownText(0, 0), u("적용할 학과"));
            QCOMPARE(parts->cellText(0, 1), u("1=>인문계열"));
            QCOMPARE(parts->cellText(0, 3), u("3=>7차일반"));
            QVERIFY(!parts->editable());

            // 적용 puts the chosen part beside the current name; both move down
            // (the last rows stay).
            QCOMPARE(names->row(), 1);
            QCOMPARE(parts->row(), 1);
            // Both selections start on row 1, so the first name gets part 1 and both move to row
            // 2.
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
            QCOMPARE(names->cellText(1, 1), u("1=>인문계열"));
            QCOMPARE(names->row(), 2);
            QCOMPARE(parts->row(), 2);
            parts->selectCell(0, 3);
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
            // The second 적용 lands on the last row, and both selections stay on row 3.
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
            QCOMPARE(names->cellText(1, 2), u("3=>7차일반"));
            QCOMPARE(names->cellText(1, 3), u("3=>7차일반"));
            QCOMPARE(names->row(), 3);
            QCOMPARE(parts->row(), 3);
            // Cancelling after assignments must still write nothing and show no box.
            QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        });
        f.save(w);
        QVERIFY(*seen);
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(f.rosterBytes(), before);

        // Esc is 취소.
        seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) {
            // Esc on the names grid rejects the dialog like 취소.
            QTest::keyClick(d->StringGrid1, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Rejected));
        });
        f.save(w);
        QVERIFY(*seen);
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(f.rosterBytes(), before);

        // 처리하기 without 적용: the parts keep their own names; rows of the
        // unknown names (공업계열 too) are left out.
        seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) { QTest::mouseClick(d->SpeedButton3, Qt::LeftButton); });
        f.save(w);
        QVERIFY(*seen);
        // Trace: 가, 나, 다 and 라 carry unassigned names and 마 has no number, so five are skipped. 바
        // carries the part name 인문계열 and is the one added.
        QCOMPARE(txt::toQString(f.lastBox().text),
                 u("저장이 완료되었습니다.\n수정 0명, 추가 1명\n저장한 자료: 1건\n건너뛴 자료: 5건\n"
                   "  - 학과가 어느 계열에도 맞지 않음: 5건"));
        QCOMPARE(f.readRoster().size(), 1u);

        // The dialog comes again with every save, the names unassigned: one
        // name given to a part makes it that part's too, its own name still
        // its own.
        seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) {
            QCOMPARE(d->StringGrid1->cellText(1, 1), QString());
            assignAndProcess(d, {1, 2});
        });
        f.save(w);
        QVERIFY(*seen);
        const std::map<Key, Fields> stored = f.readRoster();
        // Four: 바 from the previous save, plus 가 and 다 under part 1 and 나 under part 2. 국제's 라 and
        // numberless 마 stay out.
        QCOMPARE(stored.size(), 4u);
        QCOMPARE(stored.at({1, 1, 1, 1}).at("NAME"), std::string("가"));
        QCOMPARE(stored.at({1, 1, 1, 2}).at("NAME"), std::string("다"));
        QCOMPARE(stored.at({2, 2, 4, 1}).at("NAME"), std::string("나"));
        QCOMPARE(stored.at({1, 1, 3, 1}).at("NAME"), std::string("바"));
    }

    void columnsMovedOnScreenAndEditedCellsSaveByWhatTheyHold()
    {
        Frame f;
        f.writeRoster({});
        Tneisallcopyform1* w = f.openWindow();
        f.load(w, f.report("xlsx", registerJson(true)));
        kit::StringGrid* g = w->StringGrid1;
        QHeaderView* head = g->horizontalHeader();
        // 성명 dragged before 재학구분, 주소 before 학년.
        head->moveSection(head->visualIndex(8), 1);
        head->moveSection(head->visualIndex(10), head->visualIndex(4));
        // The header's screen-to-logical mapping must agree with the moved section.
        QCOMPARE(head->logicalIndexAt(head->sectionViewportPosition(8) + 1), 8);
        QCOMPARE(head->visualIndex(8), 1);
        // A column dropped before the row numbers goes back behind them.
        head->moveSection(head->visualIndex(2), 0);
        QCOMPARE(head->visualIndex(0), 0);
        // cellText stays logical: moving columns on screen does not change which text column 8
        // holds.
        QCOMPARE(g->cellText(8, 1), u("김민준"));

        // The user corrects a name and a department in the grid; the
        // dialog still lists the name the load found.
        g->setCellText(8, 1, u("김민재"));
        // Row 2's department is edited to a part name. The dialog still lists 인문사회 because the
        // unknown list comes from the load, but the save goes by what the cells hold, so all seven
        // rows are stored.
        g->setCellText(5, 2, u("인문계열"));
        auto seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) {
            QCOMPARE(d->StringGrid1->cellText(0, 1), u("인문사회"));
            QTest::mouseClick(d->SpeedButton3, Qt::LeftButton);
        });
        f.save(w);
        QVERIFY(*seen);
        const std::map<Key, Fields> stored = f.readRoster();
        QCOMPARE(stored.size(), 7u);
        QCOMPARE(stored.at({1, 1, 1, 1}).at("NAME"), std::string("김민재"));
        // Address and date come from their logical columns although both were moved on screen.
        QCOMPARE(stored.at({1, 1, 1, 1}).at("JUSO"), std::string("서울특별시 종로구 세종대로 1"));
        QCOMPARE(stored.at({1, 1, 1, 1}).at("GITA"), std::string("2024.03.02"));
        QCOMPARE(stored.at({1, 1, 1, 2}).at("NAME"), std::string("이서연"));
    }

    void theResetRestoresTheEmptyTemplate()
    {
        Frame f;
        f.writeRoster({{1, 1, 1, 1, "학생", 1, "2024.03.02"}});
        const std::string before = f.rosterBytes();
        // The empty template the reset copies from; the inequality makes the final byte comparison
        // meaningful.
        const std::string templateBytes = testsupport::readBytes(f.prog + "ini/student.dbf");
        QVERIFY(before != templateBytes);
        Tneisallcopyform1* w = f.openWindow();

        // Answering no must leave the roster untouched after exactly one question box.
        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->Button_DataClear, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().text, k("학생명렬표를 전체 초기화 하시겠습니까?\n초기화시 명렬표는 복구 불가능합니다."));
        QCOMPARE(f.lastBox().caption, k("초기화"));
        QCOMPARE(f.lastBox().flags, 36);
        QCOMPARE(f.rosterBytes(), before);

        f.sys.pushAnswer(os::IDYES);
        QTest::mouseClick(w->Button_DataClear, Qt::LeftButton);
        // Three boxes: the earlier question, then this question and the done message.
        QCOMPARE(f.sys.boxes.size(), 3u);
        QCOMPARE(f.lastBox().text, k("초기화가 완료 되었습니다."));
        QCOMPARE(f.lastBox().caption, k("사용자 확인"));
        QCOMPARE(f.lastBox().flags, 0);
        QCOMPARE(f.rosterBytes(), templateBytes);
        QCOMPARE(dbfcheck::File(f.roster()).count(), 0ul);

        // The template gone: said so, the roster as it was.
        f.writeRoster({{1, 1, 1, 1, "학생", 1, "2024.03.02"}});
        std::filesystem::remove(f.prog + "ini/student.dbf");
        f.sys.pushAnswer(os::IDYES);
        QTest::mouseClick(w->Button_DataClear, Qt::LeftButton);
        // Five boxes: a question and a failure message that names student.dbf instead of the done
        // text.
        QCOMPARE(f.sys.boxes.size(), 5u);
        QVERIFY(f.lastBox().text != k("초기화가 완료 되었습니다."));
        QVERIFY(txt::toQString(f.lastBox().text).contains(u("student.dbf")));
        QCOMPARE(f.rosterBytes(), before);
    }

    void aStudentOnSeveralLinesIsNamedInTheEndMessage()
    {
        Frame f;
        f.writeRoster({{1, 1, 1, 2, "이서연", 1, "2024.03.02"}});
        Tneisallcopyform1* w = f.openWindow();
        // Three rows share grade 1, class 1, number 1; the last, with its changed name, is the one
        // saved. All rows carry a part name, so no dialog comes up.
        f.load(w, f.report("xls", R"([["재학구분", "학적변동", "변동일자", "학년", "학과", "반", "번호", "성명"],
            ["재학", "입학", "2024.03.02", 1, "인문계열", 1, 1, "김민준"],
            ["재학", "전입학", "2024.04.01", 1, "인문계열", 1, 2, "이서연"],
            ["재학", "입학", "2024.03.02", 1, "인문계열", 1, 1, "김민준"],
            ["재학", "입학", "2024.03.02", 1, "인문계열", 1, 1, "김민준2"]])"));
        QVERIFY(w->sheetLoaded());
        f.sys.boxes.clear();
        f.save(w);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(txt::toQString(f.lastBox().text),
                 u("저장이 완료되었습니다.\n수정 1명, 추가 1명\n"
                   "여러 줄에 있어 마지막 줄로 저장한 학생 1명: 1학년 1반 1번 김민준2(1, 3, 4번째 줄)\n저장한 자료: 2건"));
        QCOMPARE(f.lastBox().caption, k("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK);
        const std::map<Key, Fields> stored = f.readRoster();
        QCOMPARE(stored.size(), 2u);
        QCOMPARE(stored.at({1, 1, 1, 1}).at("NAME"), std::string("김민준2"));
        QCOMPARE(stored.at({1, 1, 1, 2}).at("JAEHAK"), std::string("2"));   // 전입학
    }

    void aSheetOfAnotherKindIsToldAtOnce()
    {
        Frame f;
        f.writeRoster({{1, 1, 1, 1, "학생", 1, "2024.03.02"}});
        const std::string before = f.rosterBytes();
        Tneisallcopyform1* w = f.openWindow();
        // An exam sheet: no line starts with 재학 or 재학아님, so the load finds no students.
        f.load(w, f.report("xls", R"([["2024학년도 1학기 인문계열 1학년 지필평가 교과목별일람표"], ["교과목 : 국어"],
            ["번호", "1반", "2반"], [1, 85, 90], [2, 70, "결시"]])", "exam"));
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(txt::toQString(f.lastBox().text), u("불러온 파일에 가져올 학생이 없습니다.\n학적현황의 학생 줄(첫 칸이 "
                                                     "재학 또는 재학아님인 줄)을 찾지 못했습니다."));
        QCOMPARE(f.lastBox().caption, k("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        QVERIFY(!w->sheetLoaded());
        // The save has nothing to write and says so before anything else.
        f.sys.boxes.clear();
        // The beep and the refusal come before any dialog, and the roster is left alone.
        f.save(w);
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().text, k("먼저 파일을 불러오세요"));
        QCOMPARE(f.rosterBytes(), before);
    }

    void refusalsAndDamageAreToldAndTheWindowStillCloses()
    {
        Frame f;
        f.writeRoster({{1, 1, 1, 1, "학생", 1, "2024.03.02"}});
        const std::string before = f.rosterBytes();
        Tneisallcopyform1* w = f.openWindow();

        // A save before any load.
        f.save(w);
        // A plain box with a beep, like the refusal after a failed load.
        QCOMPARE(f.sys.beeps, 1);
        QVERIFY(f.lastBox().plain);
        QCOMPARE(f.lastBox().text, k("먼저 파일을 불러오세요"));

        // A character the roster cannot hold, typed into a cell: the cell is
        // named, no dialog, nothing written.
        f.load(w, f.report("xls", registerJson(true)));
        // A four-byte character the roster cannot hold, appended to the name on row 3.
        w->StringGrid1->setCellText(8, 3, u("박지호") + QString::fromUtf8("\xF0\x9F\x98\x80"));
        f.sys.boxes.clear();
        // If the dialog came up it would only reject. `seen` staying false proves the character
        // check runs before the dialog.
        auto seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) { d->reject(); });
        f.save(w);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(txt::toQString(f.lastBox().text).contains(u("U+1F600")));
        QVERIFY(txt::toQString(f.lastBox().text).contains(u("3번째 줄")));
        QCOMPARE(f.rosterBytes(), before);
        QVERIFY(!*seen);
        seen.reset();

        // A damaged file: told, the grid emptied, nothing loaded.
        const std::string broken = f.damagedSheet(f.prog + "neistext/broken.xls");
        f.sys.boxes.clear();
        f.load(w, broken);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(!w->sheetLoaded());
        QCOMPARE(w->StringGrid1->cellText(8, 1), QString());
        QCOMPARE(w->StringGrid1->shownText(8, 0), u("성명"));

        // The program closes with the window open and loaded.
        f.load(w, f.report("xls", registerJson(true)));
        w->StringGrid1->setCellText(8, 1, u("고친이름"));
        f.sys.boxes.clear();
        // Closing the program with unsaved edits in the grid asks nothing and writes nothing.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(f.rosterBytes(), before);
    }
};

// QTEST_MAIN supplies the application object the windows and dialogs need.
QTEST_MAIN(TestRegisterImportWindow)
#include "tst_register_import_window.moc"
