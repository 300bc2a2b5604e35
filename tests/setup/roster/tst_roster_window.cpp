// The student roster window inside an MDI frame, driven as a user drives it:
// what it shows, typing and pasting a class, the keys of the grid, the saves
// on class changes and on closing, and the deletion panel; the files are read
// back with the tests' own dBASE reader.
#include "setup/roster/roster_window.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "common/system/scripted_platform.h"
#include "data/layouts/table_layouts.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"
#include "tools/seen_at.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include <map>
#include <set>
#include <string>
#include <tuple>

// Stands in for the scores library's student-register import, which the
// roster window opens by class name through the frame: the set-up library
// does not link the scores library (the shell's tests open the real one).
class Tneisallcopyform1 : public frame::MdiChild {
    Q_OBJECT
public:
    using frame::MdiChild::MdiChild;
};

using testsupport::choose;
using testsupport::part;
using testsupport::u;

namespace {

using testsupport::k;

using Key = std::tuple<int, int, int, int>;   // part, grade, class, number

// The live records of student.dbf by key, fields trimmed (UTF-8 for reading
// the failures), as a sibling program reads the file.
struct Seen {
    // Drives the roster window TstdForm1 inside a logged-in MDI frame, then reads student.dbf back
    // to see what it stored. Roster puts two parts into the year context, writes student.dbf
    // records built by rec, opens the window and types through whatever widget holds the focus.
    // Seen loads the live records keyed by part, grade, class and number. Each slot builds its own
    // Roster, queues message-box answers with pushAnswer before the action that asks, and
    // afterward compares the recorded boxes and the file's bytes. The tests expect a save to leave
    // 70 records for the shown class, empty places included.
    std::map<Key, std::map<std::string, std::string>> byKey;
    // Counts the non-deleted records, including two that share a key; byKey keeps only the later
    // of those.
    int live = 0;
    // Scans every key and ignores the student number.
    int inClass(int p, int g, int c) const
    {
        int n = 0;
        for (const auto& [key, rec] : byKey)
            if (std::get<0>(key) == p && std::get<1>(key) == g && std::get<2>(key) == c) ++n;
        return n;
    }
    // map::at throws std::out_of_range when the key or field is missing, which fails the slot.
    std::string at(Key key, const char* field) const { return byKey.at(key).at(field); }
};

// A year folder with two parts: 인문 (grades 1..3: classes 1-3, 1-2, 1-2) and
// 자연 (grades 1 and 2 only), and the roster window's frame.
struct Roster : testsupport::LoggedInFrame {
    Roster()
    {
        // 자연 gets grade 3 {0, 0}, meaning no classes, which the part-switch slots rely on.
        data::yearContext().setMaxPartCount(2);
        data::yearContext().setPart({1, k("인문"), "", {{{1, 3}, {1, 2}, {1, 2}}}});
        data::yearContext().setPart({2, k("자연"), "", {{{1, 2}, {1, 1}, {0, 0}}}});
    }

    TstdForm1* openRoster()
    {
        // Stops the run if open gives no window. The short wait lets the opening's queued work
        // finish before the grid is read.
        w = open<TstdForm1>();
        if (!w) qFatal("TstdForm1 not opened");
        grid = w->StringGrid1;
        QTest::qWait(20);
        return w;
    }

    void writeRoster(const std::vector<std::vector<std::string>>& records)
    {
        // Replaces student.dbf with exactly these records, each in studentFields order.
        dbf::createTable(dataFile("student.dbf"), data::studentFields(), records);
    }
    static std::vector<std::string> rec(int p, int g, int c, int n, const char* name, int status,
                                        const char* zip = "", const char* juso = "")
    {
        // The values follow studentFields' order: part, grade, class, number, name, status,
        // resident number, then fixed values. zip and juso sit at positions 13 and 14.
        const auto s = [](int v) { return std::to_string(v); };
        return {s(p), s(g), s(c), s(n), k(name), s(status), "080101-3000000", "1", "1", "1", "0", "", "", zip,
                k(juso), "", k("비고"), ""};
    }

    Seen seen() const
    {
        // Deleted records are skipped, and each field is trimmed and turned into UTF-8 so that
        // failures are readable. The key comes from SCODE, HAK, BAN and BUN through stoi, which
        // throws on an empty number.
        const dbfcheck::File f(dataFile("student.dbf"));
        Seen out;
        for (unsigned long r = 0; r < f.count(); ++r) {
            if (f.deleted(r)) continue;
            ++out.live;
            std::map<std::string, std::string> m;
            for (int i = 0; i < f.fieldCount(); ++i) m[f.fieldDef(i).name] = txt::toUtf8(txt::trim(f.field(r, i)));
            out.byKey[{std::stoi(m["SCODE"]), std::stoi(m["HAK"]), std::stoi(m["BAN"]), std::stoi(m["BUN"])}] = m;
        }
        return out;
    }
    std::string bytes() const { return testsupport::readBytes(dataFile("student.dbf")); }

    // Typing: the keys go to whatever has the focus (the grid, then its editor).
    void keys(const char* latin)
    {
        // Sends one keyClick per character to whatever has the focus at that moment, so once the
        // first key opens the editor the rest go to the editor.
        for (const char* c = latin; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    void go(int col, int row)
    {
        // Focus comes first, so the keys sent after selecting reach the grid.
        grid->setFocus();
        grid->selectCell(col, row);
    }
    QString cell(int col, int row) const { return grid->cellText(col, row); }
    std::vector<std::string> texts() const { return sys.texts(); }

    TstdForm1* w = nullptr;
    kit::StringGrid* grid = nullptr;
};

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// 30 students as a spreadsheet gives them: name, status, resident number,
// sex, C/S number, talent kind, vocational class as codes; tab-separated.
QString sheetOfThirty()
{
    QString text;
    // Row i uses resident digit 3 and sex 1 when i is odd, and 4 and 2 when it is even. Its C/S
    // number is 20240000 + i, and only row 7 has vocational code 2. Row 7 reads 학생7, 1,
    // 080101-3000000, 1, 20240007, 1, 2.
    for (int i = 1; i <= 30; ++i) {
        text += u("학생") + QString::number(i) + QLatin1Char('\t') + QStringLiteral("1\t") +
                QStringLiteral("080101-") + QString::number(i % 2 ? 3 : 4) + QStringLiteral("000000\t") + QString::number(i % 2 ? 1 : 2) +
                QStringLiteral("\t%1\t1\t%2\r\n").arg(20240000 + i).arg(i == 7 ? 2 : 1);
    }
    return text;
}

}  // namespace

class TestRosterWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheFirstClassAndWritesNothing()
    {
        Roster r;
        // Number 5 has status 0, an empty place, so it shows as a blank row.
        r.writeRoster({Roster::rec(1, 1, 1, 2, "둘째", 1), Roster::rec(1, 1, 1, 5, "빈자리", 0)});
        // Opening must not write to the file.
        const std::string before = r.bytes();
        TstdForm1* w = r.openRoster();
        QCOMPARE(w->windowTitle(), u("학생기본자료"));
        QVERIFY(w->subWindow()->isMaximized());
        QVERIFY(!r.webPanel->isVisible());
        QCOMPARE(items(w->ComboBox1), (QStringList{u("인문"), u("자연")}));
        QCOMPARE(items(w->ComboBox2), (QStringList{"1", "2", "3"}));
        QCOMPARE(items(w->ComboBox3), (QStringList{"1", "2", "3"}));
        QCOMPARE(w->ComboBox3->currentIndex(), 0);
        QCOMPARE(items(w->ComboBox_Part), (QStringList{u("인문"), u("자연")}));

        const char* titles[] = {"번호", " 이  름", "재학상태", " 주민등록번호", "성별", "C/S고유번호", " 특기생",
                                " 직업반", " 세부전공", "NEIS고유번호", "우편번호", "                주소", " 보호자"};
        const int widths[] = {35, 65, 70, 110, 35, 90, 65, 65, 65, 95, 65, 500, 65};
        // A title row plus 70 places.
        QCOMPARE(r.grid->columnCount(), 13);
        QCOMPARE(r.grid->rowCount(), 71);
        for (int c = 0; c < 13; ++c) {
            QCOMPARE(r.cell(c, 0), u(titles[c]));
            QCOMPARE(r.grid->columnWidth(c), widths[c]);
        }
        // Numbers are shown with two digits.
        QCOMPARE(r.cell(0, 1), QStringLiteral("01"));
        QCOMPARE(r.cell(0, 9), QStringLiteral("09"));
        QCOMPARE(r.cell(0, 70), QStringLiteral("70"));
        QCOMPARE(r.cell(1, 2), u("둘째"));
        QCOMPARE(r.cell(2, 2), u("재학"));
        QCOMPARE(r.cell(4, 2), u("남"));
        QCOMPARE(r.cell(1, 5), QString());   // an empty place is not shown
        QCOMPARE(part<QLabel>(w, "Panel1")->text(), u("[입력방식] 가급적 네글자 이내의 한글로 입력합니다. "));
        QLabel* note = part<QLabel>(w, "Label4");
        QCOMPARE(note->text(), u("반 최대 인원은 70명 미만으로 편성하시기 바랍니다."));
        QCOMPARE(note->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(!w->labeljogun->isVisible());
        QCOMPARE(w->labelban->text(), QStringLiteral("1"));
        QVERIFY(r.sys.boxes.empty());
        QCOMPARE(r.bytes(), before);
    }

    void typedClassIsSavedAndReopened()
    {
        Roster r;   // a new year: the roster is empty
        TstdForm1* w = r.openRoster();
        r.grid->setCellText(1, 1, u("김하나"));
        r.go(2, 1);
        // Status 1 shows as its name, and Enter moves down a row.
        r.keys("1");
        r.key(Qt::Key_Return);
        QCOMPARE(r.cell(2, 1), u("재학"));
        QCOMPARE(r.grid->row(), 2);
        r.go(3, 1);
        // Thirteen digits get a hyphen after the sixth.
        r.keys("0801014123456");
        r.key(Qt::Key_Return);
        QCOMPARE(r.cell(3, 1), QStringLiteral("080101-4123456"));
        QCOMPARE(r.cell(4, 1), u("여"));   // from the resident number, a student born from 2000
        // Columns 6 and 7 take their defaults on Enter.
        QCOMPARE(r.cell(6, 1), u("일반학생"));
        QCOMPARE(r.cell(7, 1), u("일반학생"));
        QVERIFY(r.grid->changed());

        QTest::mouseClick(w->SeSkinButton2, Qt::LeftButton);
        QCOMPARE(r.sys.boxes.size(), size_t(1));
        QCOMPARE(r.sys.boxes[0].text, k("저장이 완료되었습니다"));
        QCOMPARE(r.sys.boxes[0].caption, k("사용자확인"));
        QCOMPARE(r.sys.boxes[0].flags, 48);
        const Seen s = r.seen();
        // The save fills class 1 to 70 records. Number 2, never typed, is stored as an empty place
        // with JAEHAK 0 and blank fields.
        QCOMPARE(s.inClass(1, 1, 1), 70);
        QCOMPARE(s.at({1, 1, 1, 1}, "NAME"), std::string("김하나"));
        QCOMPARE(s.at({1, 1, 1, 1}, "JUMIN"), std::string("080101-4123456"));
        // The grid's 여 is stored as code 2.
        QCOMPARE(s.at({1, 1, 1, 1}, "SEX"), std::string("2"));
        QCOMPARE(s.at({1, 1, 1, 2}, "JAEHAK"), std::string("0"));
        QCOMPARE(s.at({1, 1, 1, 2}, "JUMIN"), std::string(""));
        QCOMPARE(s.at({1, 1, 1, 2}, "ZIP"), std::string(""));
    }

    void pastedClassWithCodesIsStoredWithItsCodes()
    {
        Roster r;
        TstdForm1* w = r.openRoster();
        // The tab-separated rows of sheetOfThirty land from column 1, row 1 onward.
        QApplication::clipboard()->setText(sheetOfThirty());
        r.go(1, 1);
        QTest::keyClick(r.grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(r.cell(1, 30), u("학생30"));
        QCOMPARE(r.cell(2, 30), QStringLiteral("1"));   // shown as typed until a key or a save
        QVERIFY(r.grid->changed());
        // The save turns codes into names: row 30's status becomes 재학 and its sex 여, and row 7
        // becomes 직업반 from code 2.
        QTest::mouseClick(w->SeSkinButton2, Qt::LeftButton);
        QCOMPARE(r.cell(2, 30), u("재학"));
        QCOMPARE(r.cell(4, 30), u("여"));
        QCOMPARE(r.cell(7, 7), u("직업반"));

        const Seen s = r.seen();
        // 30 pasted students plus 40 empty places make 70.
        QCOMPARE(s.live, 70);
        int empty = 0;
        for (int n = 1; n <= 70; ++n) empty += s.at({1, 1, 1, n}, "JAEHAK") == "0";
        QCOMPARE(empty, 40);
        QCOMPARE(s.at({1, 1, 1, 30}, "JAEHAK"), std::string("1"));
        QCOMPARE(s.at({1, 1, 1, 30}, "SEX"), std::string("2"));
        QCOMPARE(s.at({1, 1, 1, 29}, "SEX"), std::string("1"));
        QCOMPARE(s.at({1, 1, 1, 7}, "JOB"), std::string("2"));
        QCOMPARE(s.at({1, 1, 1, 8}, "SKILL"), std::string("1"));
        // The C/S column is stored in ORINUM.
        QCOMPARE(s.at({1, 1, 1, 8}, "ORINUM"), std::string("20240008"));

        // Closed and opened again: the class comes back intact.
        w->close();
        // A close after a save asks nothing, so the only box is still the completion.
        QTest::qWait(20);
        QCOMPARE(r.sys.boxes.size(), size_t(1));   // saved: no question
        r.openRoster();
        QCOMPARE(r.cell(1, 17), u("학생17"));
        QCOMPARE(r.cell(3, 17), QStringLiteral("080101-3000000"));
        QCOMPARE(r.cell(5, 17), QStringLiteral("20240017"));
        QCOMPARE(r.cell(1, 31), QString());
    }

    void copyGivesTabSeparatedRows()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 1, 1, 1, "가", 1), Roster::rec(1, 1, 1, 2, "나", 6)});
        TstdForm1* w = r.openRoster();
        // Selects rows 1-2 and columns 1-2. N1 is the popup's Copy action: cells come out
        // tab-separated, each row ends with a newline, and status 6 shows as 휴학.
        r.grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
        w->findChild<QAction*>(QStringLiteral("N1"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u("가\t재학\n나\t휴학\n"));
        QCOMPARE(w->PopupMenu1->actions().at(0)->text(), QStringLiteral("Copy"));
        QCOMPARE(w->PopupMenu1->actions().at(1)->text(), QStringLiteral("Paste"));
    }

    void theNumberColumnStaysWhenTheGridScrollsRight()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 1, 1, 3, "셋째", 1)});
        r.openRoster();
        kit::StringGrid* g = r.grid;
        QScrollBar* bar = g->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);   // 13 columns are wider than the grid
        // Three probe points: inside column 0 on row 3, in the header above it, and just right of
        // column 0.
        const QRect port = g->viewport()->geometry();
        const int y = port.top() + g->visualRect(g->model()->index(3, 1)).center().y();
        const QPoint number(port.left() + 5, y);
        const QPoint title(number.x(), g->horizontalHeader()->geometry().center().y());
        const QPoint besideNumber(port.left() + g->columnWidth(0) + 5, y);
        QCOMPARE(testsupport::seenAt(g, number), QStringLiteral("03"));
        QCOMPARE(testsupport::seenAt(g, besideNumber), u("셋째"));

        // Even scrolled fully right, column 0 and its header still show at the left edge.
        bar->setValue(bar->maximum());
        QVERIFY(g->visualRect(g->model()->index(3, 1)).right() < 0);   // the names have scrolled away
        QCOMPARE(testsupport::seenAt(g, number), QStringLiteral("03"));
        QCOMPARE(testsupport::seenAt(g, title), u("번호"));
        QVERIFY(testsupport::seenAt(g, besideNumber) != u("셋째"));

        // Going back to a name brings it out beside the numbers, not under them.
        r.go(1, 3);
        QCOMPARE(testsupport::seenAt(g, besideNumber), u("셋째"));
        QCOMPARE(testsupport::seenAt(g, number), QStringLiteral("03"));
        QCOMPARE(r.cell(0, 3), QStringLiteral("03"));
    }

    void keysGiveSexAndTheNextCsNumber()
    {
        Roster r;
        r.openRoster();
        struct Case {
            const char* jumin;
            const char* sex;
        };
        // The first digit after the hyphen: odd 남, even 여; without one the cell stays as typed.
        const Case cases[] = {{"0501013", "남"}, {"0501014", "여"}, {"9001011", "남"}, {"9001012", "여"},
                              {"0001019", "남"}, {"0001010", "여"}, {"900101", "여"}};
        // Each row is named and preset to 여, so a cell left as typed can be seen. Down and Up both
        // commit the resident number. Six digits give no digit after a hyphen, so 여 stays.
        int row = 1;
        for (const Case& c : cases) {
            r.grid->setCellText(1, row, u("학생"));
            r.grid->setCellText(4, row, u("여"));
            r.go(3, row);
            r.keys(c.jumin);
            r.key(row % 2 ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(r.cell(4, row), u(c.sex));
            ++row;
        }

        // Rows 10..12 are named. Enter on row 11's empty C/S cell fills in row 10's number plus
        // one, 00012399 + 1 = 00012400, zero-padded to eight digits, and moves down; row 12 then
        // gets 00012401.
        r.grid->setCellText(5, 10, QStringLiteral("00012399"));
        for (int n = 10; n <= 12; ++n) r.grid->setCellText(1, n, u("학생"));
        r.go(5, 11);
        r.key(Qt::Key_Return);
        QCOMPARE(r.cell(5, 11), QStringLiteral("00012400"));
        QCOMPARE(r.grid->row(), 12);
        r.key(Qt::Key_Return);
        QCOMPARE(r.cell(5, 12), QStringLiteral("00012401"));
        r.grid->setCellText(5, 14, QStringLiteral("4"));   // no name on row 15: no number
        r.go(5, 15);
        r.key(Qt::Key_Return);
        QCOMPARE(r.cell(5, 15), QString());
    }

    // Enter in a full class reworks the row it was pressed in (and the rows
    // typed into since), not the whole grid.
    void enterTouchesTheRowItWasPressedIn()
    {
        Roster r;
        std::vector<std::vector<std::string>> records;
        for (int n = 1; n <= 70; ++n) records.push_back(Roster::rec(1, 1, 1, n, "학생", 1));
        r.writeRoster(records);
        r.openRoster();
        r.go(1, 1);
        r.key(Qt::Key_Return);   // the first Enter after the load gives every row its defaults
        std::set<int> rows;
        int cells = 0;
        // Records each itemChanged after the first Enter, to see which rows the later Enters
        // touch.
        QObject::connect(r.grid, &QTableWidget::itemChanged, r.grid, [&](QTableWidgetItem* it) {
            rows.insert(it->row());
            ++cells;
        });
        r.go(2, 40);
        r.keys("6");
        r.key(Qt::Key_Return);
        // Status 6 shows as 휴학.
        QCOMPARE(r.cell(2, 40), u("휴학"));
        QCOMPARE(rows, (std::set<int>{40}));
        QCOMPARE(cells, 2);   // the digit as typed, then its name
        rows.clear();
        r.go(2, 50);
        r.keys("7");
        r.go(2, 60);   // left without a key: shown as typed until the next Enter
        QCOMPARE(r.cell(2, 50), QStringLiteral("7"));
        r.key(Qt::Key_Return);
        // Enter on row 60 still converts row 50, which was typed into and then left without a key,
        // and touches that row only.
        QCOMPARE(r.cell(2, 50), u("자퇴"));
        QCOMPARE(rows, (std::set<int>{50}));
    }

    void hintsFollowTheColumn()
    {
        Roster r;
        TstdForm1* w = r.openRoster();
        QLabel* hint = part<QLabel>(w, "Panel1");
        r.go(2, 3);
        QCOMPARE(hint->text().trimmed(),
                 u("[입력방식]  재학(1)  전입(2)  편입학(3)  재입학(4)  복학(5)  휴학(6)  자퇴(7)  전출(8)  유예(9)"));
        // Measured by txt::fromQString, the full hint is 100 bytes, so it is padded beyond its
        // trimmed text.
        QCOMPARE(txt::fromQString(hint->text()).size(), size_t(100));
        r.go(10, 3);
        QCOMPARE(hint->text().trimmed(),
                 u("[입력방식]  우편번호를 입력합니다. 개인별봉투인쇄에 사용되므로 필요한 경우만 입력합니다."));
    }

    void changingPartGradeOrClassSavesTheShownClass()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 1, 2, 1, "이반", 1)});
        TstdForm1* w = r.openRoster();
        // Typed into class 1 and left unsaved. Choosing class 2 saves class 1 first, as 70
        // records, with no box.
        r.grid->setCellText(1, 1, u("일반"));
        choose(w->ComboBox3, 1);   // class 2
        QCOMPARE(r.cell(1, 1), u("이반"));
        QCOMPARE(r.seen().inClass(1, 1, 1), 70);
        QCOMPARE(r.seen().at({1, 1, 1, 1}, "NAME"), std::string("일반"));

        r.grid->setCellText(1, 2, u("둘"));
        // Index 2 is grade 3. The class position, index 1, is kept, so class 2 of grade 3 loads.
        // Before that, grade 1 class 2 is saved with 둘 in number 2.
        choose(w->ComboBox2, 2);   // grade 3 keeps class position 2
        QCOMPARE(w->labelhak->text(), QStringLiteral("3"));
        QCOMPARE(w->labelban->text(), QStringLiteral("2"));
        QCOMPARE(r.seen().at({1, 1, 2, 2}, "NAME"), std::string("둘"));

        // 자연 has no third grade: the third position falls back to the second.
        choose(w->ComboBox1, 1);
        // 자연 has grades 1 and 2 only, so grade index 2 falls back to 1. labeljogun and labelhak
        // both show 2, and 인문's grade 3 class 2, which was shown before, is saved as 70 records.
        QCOMPARE(items(w->ComboBox2), (QStringList{"1", "2"}));
        QCOMPARE(w->ComboBox2->currentIndex(), 1);
        QCOMPARE(w->labeljogun->text(), QStringLiteral("2"));
        QCOMPARE(w->labelhak->text(), QStringLiteral("2"));
        QCOMPARE(r.seen().inClass(1, 3, 2), 70);
        QVERIFY(r.sys.boxes.empty());
    }

    void comingBackFromAnotherWindowReloadsTheFirstClass()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 1, 1, 1, "하나", 1), Roster::rec(1, 1, 2, 1, "이반", 1)});
        TstdForm1* w = r.openRoster();
        choose(w->ComboBox3, 1);
        QCOMPARE(r.cell(1, 1), u("이반"));
        // A second child window, registered and shown, takes the activation away. Activating the
        // roster again reloads class index 0 and its records, which may land after the call
        // returns, hence QTRY.
        frame::registerWindow("Tother", [] { return new frame::MdiChild; });
        frame::showOrCreateChild("Tother");
        r.area->setActiveSubWindow(w->subWindow());
        QTRY_COMPARE(w->ComboBox3->currentIndex(), 0);
        QCOMPARE(r.cell(1, 1), u("하나"));
        QCOMPARE(w->labelban->text(), QStringLiteral("1"));
        QVERIFY(r.sys.boxes.empty());
    }

    void closingWithEditsAsks()
    {
        struct Case {
            int answer;
            bool saved;
        };
        // Each case builds a fresh Roster. IDOK saves and shows the completion box. IDCANCEL
        // closes without writing, so the new year's file has no live record.
        for (const Case c : {Case{os::IDOK, true}, Case{os::IDCANCEL, false}}) {
            Roster r;
            TstdForm1* w = r.openRoster();
            r.go(1, 1);
            r.keys("A");
            r.key(Qt::Key_Return);
            r.sys.pushAnswer(c.answer);
            QPointer<TstdForm1> alive(w);
            w->subWindow()->close();
            QTRY_VERIFY(!alive);
            // Once the roster is closed, the frame's web panel shows again.
            QVERIFY(r.webPanel->isVisible());
            QCOMPARE(r.sys.boxes.at(0).text, k("바뀐내용을 저장하시겠습니까?"));
            QCOMPARE(r.sys.boxes.at(0).caption, k("저장"));
            QCOMPARE(r.sys.boxes.at(0).flags, 33);
            if (c.saved) {
                QCOMPARE(r.sys.boxes.at(1).text, k("저장이 완료되었습니다"));
                QCOMPARE(r.sys.boxes.at(1).caption, k("사용자 확인"));
                QCOMPARE(r.seen().at({1, 1, 1, 1}, "NAME"), std::string("A"));
            } else {
                QCOMPARE(r.sys.boxes.size(), size_t(1));
                QCOMPARE(r.seen().live, 0);
            }
        }
    }

    void programEndAsksTheCloseQuestion()
    {
        Roster r;
        TstdForm1* w = r.openRoster();
        r.grid->setFocus();
        QTest::keyClick(r.grid, Qt::Key_Delete);   // any key marks the roster changed
        QPointer<TstdForm1> alive(w);
        r.sys.pushAnswer(os::IDOK);
        // The lambda returning true lets the exit go on. The queued IDOK answers the save
        // question, so class 1 is written as 70 records.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        QTRY_VERIFY(!alive);
        QCOMPARE(r.sys.texts().at(0), k("바뀐내용을 저장하시겠습니까?"));
        QCOMPARE(r.seen().inClass(1, 1, 1), 70);
    }

    void closeButtonSavesWithoutAsking()
    {
        Roster r;
        TstdForm1* w = r.openRoster();
        r.grid->setCellText(1, 3, u("셋째"));
        // Marks the grid changed after setting a cell directly, so SeSkinButton3 has an edit to
        // save; it saves with no box.
        r.grid->markChanged();
        QPointer<TstdForm1> alive(w);
        QTest::mouseClick(w->SeSkinButton3, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QVERIFY(r.sys.boxes.empty());
        QCOMPARE(r.seen().at({1, 1, 1, 3}, "NAME"), std::string("셋째"));
    }

    void withoutPartsNothingIsSavedAndTheWindowSaysSo()
    {
        Roster r;
        // Count 0, set before the window opens, leaves the part list empty.
        data::yearContext().setMaxPartCount(0);
        TstdForm1* w = r.openRoster();
        QCOMPARE(w->ComboBox1->count(), 0);
        const std::string before = r.bytes();
        r.grid->setCellText(1, 1, u("누구"));
        QTest::mouseClick(w->SeSkinButton2, Qt::LeftButton);
        QCOMPARE(r.sys.boxes.size(), size_t(1));
        // The save shows one box with the same caption but not the completion text, and writes
        // nothing.
        QVERIFY(r.sys.boxes[0].text != k("저장이 완료되었습니다"));
        QCOMPARE(r.sys.boxes[0].caption, k("사용자확인"));
        QCOMPARE(r.bytes(), before);
    }

    // A pasted resident number and sex pass the same mask and codes as typed
    // ones: what does not fit is left empty and the cells named once.
    void pastedResidentNumberAndSexPassTheirChecks()
    {
        Roster r;
        TstdForm1* w = r.openRoster();
        r.go(1, 1);
        // Row 1 has resident number 12345 and sex 9, neither of which fits. Row 2 has a full
        // number and sex code 2. Row 3 has an empty number and sex 여.
        r.grid->pasteText(u("가\t1\t12345\t9\n나\t1\t080101-4000000\t2\n다\t1\t\t여\n"));
        QCOMPARE(r.cell(3, 1), QString());
        QCOMPARE(r.cell(4, 1), QString());
        QCOMPARE(r.cell(3, 2), QStringLiteral("080101-4000000"));
        QCOMPARE(r.cell(4, 2), QStringLiteral("2"));
        QCOMPARE(r.cell(4, 3), u("여"));
        // A single box lists both emptied cells of row 1.
        QCOMPARE(r.texts(), (std::vector<std::string>{k("붙여넣은 값이 입력 형식에 맞지 않아 다음 칸을 비워 두었습니다.\n"
                                                       "1번째 줄 '주민등록번호' 칸\n1번째 줄 '성별' 칸")}));
        QTest::mouseClick(w->SeSkinButton2, Qt::LeftButton);
        const Seen seen = r.seen();
        QCOMPARE(seen.at({1, 1, 1, 1}, "JUMIN"), std::string());
        // An emptied sex is stored as 0; code 2 and 여 both store as 2.
        QCOMPARE(seen.at({1, 1, 1, 1}, "SEX"), std::string("0"));
        QCOMPARE(seen.at({1, 1, 1, 2}, "SEX"), std::string("2"));
        QCOMPARE(seen.at({1, 1, 1, 3}, "SEX"), std::string("2"));
    }

    // A five-digit postal code is stored as typed, without the old mask's
    // hyphen; a six-digit one keeps its hyphen; a code stored by the
    // register import opens and is saved again unchanged.
    void aFiveDigitPostalCodeIsStoredAsTyped()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 1, 1, 3, "셋째", 1, "06236")});
        TstdForm1* w = r.openRoster();
        QCOMPARE(r.cell(10, 3), QStringLiteral("06236"));
        r.grid->setCellText(1, 1, u("하나"));
        r.grid->setCellText(1, 2, u("둘"));
        r.go(10, 1);
        r.keys("04524");
        r.key(Qt::Key_Tab);   // left without Enter
        r.go(10, 2);
        // Six digits are stored with a hyphen, as 123-456.
        r.keys("123456");
        r.key(Qt::Key_Return);
        r.go(10, 3);
        // F2 opens the editor on the stored 06236, and Tab leaves it unchanged.
        r.key(Qt::Key_F2);
        r.key(Qt::Key_Tab);   // opened and left untouched
        QTest::mouseClick(w->SeSkinButton2, Qt::LeftButton);
        QCOMPARE(r.texts(), (std::vector<std::string>{k("저장이 완료되었습니다")}));
        const Seen seen = r.seen();
        QCOMPARE(seen.at({1, 1, 1, 1}, "ZIP"), std::string("04524"));
        QCOMPARE(seen.at({1, 1, 1, 2}, "ZIP"), std::string("123-456"));
        QCOMPARE(seen.at({1, 1, 1, 3}, "ZIP"), std::string("06236"));
    }

    // A part switch that leaves no class chosen leaves nothing to save what
    // is typed under: the grid takes no input until a class is chosen.
    void withNoClassChosenTheGridTakesNoInput()
    {
        Roster r;
        r.writeRoster({Roster::rec(2, 1, 1, 1, "자연일", 1)});
        TstdForm1* w = r.openRoster();
        // Index 2 is 인문 grade 1 class 3. 자연's grade 1 has only two classes, so the class choice
        // empties to index -1.
        choose(w->ComboBox3, 2);   // 인문 1학년 3반
        choose(w->ComboBox1, 1);   // 자연 has classes 1-2 only
        QCOMPARE(w->ComboBox3->currentIndex(), -1);
        QVERIFY(!r.grid->editable());
        r.go(1, 1);
        // The keys, the Enter and the paste all leave row 1 blank and the window unmodified.
        r.keys("AB");
        r.key(Qt::Key_Return);
        r.grid->pasteText(u("둘\n"));
        QCOMPARE(r.cell(1, 1), QString());
        QVERIFY(!w->isModified());
        // Choosing class 1 makes the grid editable again and loads 자연's record.
        choose(w->ComboBox3, 0);
        QVERIFY(r.grid->editable());
        QCOMPARE(r.cell(1, 1), u("자연일"));
        QVERIFY(r.sys.boxes.empty());
    }

    // A cell takes no more bytes than its field of student.dbf.
    void aNameLongerThanItsFieldIsRefused()
    {
        Roster r;
        r.openRoster();
        // Eleven Hangul letters exceed the 20-byte name field, so the input is refused with a
        // message and the cell stays empty. Ten letters fit and bring no new box.
        testsupport::typeInto(r.grid, 1, 1, u("가나다라마바사아자차카"));
        QCOMPARE(r.texts(), (std::vector<std::string>{k("1번째 줄 '이  름' 칸에는 20바이트(한글 10자)까지 입력할 수 있습니다.")}));
        QCOMPARE(r.cell(1, 1), QString());
        testsupport::typeInto(r.grid, 1, 1, u("가나다라마바사아자차"));
        QCOMPARE(r.cell(1, 1), u("가나다라마바사아자차"));
        QCOMPARE(r.sys.boxes.size(), 1u);
    }

    // 닫기 whose save fails is told and asked about; the window still closes.
    void aCloseWhoseSaveFailsAsksAndCloses()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 1, 1, 1, "하나", 1)});
        TstdForm1* w = r.openRoster();
        const std::string before = r.bytes();
        // U+FFFD cannot be stored. 닫기 reports this and asks; the queued IDYES closes the window,
        // and the file stays unchanged.
        r.grid->setCellText(1, 2, QString(QChar(0xFFFD)));   // as a damaged name shows
        QPointer<TstdForm1> alive(w);
        r.sys.pushAnswer(os::IDYES);
        QTest::mouseClick(w->SeSkinButton3, Qt::LeftButton);
        QTRY_VERIFY(!alive);
        QCOMPARE(r.texts(), (std::vector<std::string>{k("2번째 줄 '이  름' 칸에 저장할 수 없는 문자(U+FFFD)가 있습니다. 다른 문자로 바꾸어 "
                                                       "입력하세요.\n저장하지 않고 닫으시겠습니까?")}));
        QCOMPARE(r.bytes(), before);
    }

    void theChoiceListsAreNamedByTheirLabels()
    {
        Roster r;
        TstdForm1* w = r.openRoster();
        // Pairs of widget names with the label text expected to name them; an empty result passes.
        const QStringList misnamed = testsupport::misnamedFields(w, {{"ComboBox1", "계열"}, {"ComboBox2", "학년"}, {"ComboBox3", "반"},
                                                 {"ComboBox_Part", "계열 "}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
    }

    void aNameWithoutCp949FormStopsTheSave()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 1, 1, 1, "하나", 1)});
        TstdForm1* w = r.openRoster();
        const std::string before = r.bytes();
        r.grid->setCellText(1, 1, u("둘"));
        r.grid->setCellText(1, 40, QString::fromUtf8("\xF0\x9F\x98\x80"));   // an emoji
        r.grid->markChanged();
        QTest::mouseClick(w->SeSkinButton2, Qt::LeftButton);
        QCOMPARE(r.sys.boxes.size(), size_t(1));
        // Masked to the icon bits: a stop icon.
        QCOMPARE(r.sys.boxes[0].flags & os::MB_ICONMASK, os::MB_ICONSTOP);
        // Readable Korean naming the row, the column and the character's code point.
        QCOMPARE(r.sys.boxes[0].text,
                 k("40번째 줄 '이  름' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요."));
        QCOMPARE(r.bytes(), before);
        // The grid stays marked changed after the refused save.
        QVERIFY(r.grid->changed());

        // The same in a resident number: the message names the character, never the number.
        r.grid->setCellText(1, 40, QString());
        r.grid->setCellText(3, 2, QStringLiteral("900101-1") + QString::fromUtf8("\xF0\x9F\x98\x80"));
        QTest::mouseClick(w->SeSkinButton2, Qt::LeftButton);
        QCOMPARE(r.sys.boxes.size(), size_t(2));
        QCOMPARE(r.sys.boxes[1].text,
                 k("2번째 줄 '주민등록번호' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요."));
        QCOMPARE(r.bytes(), before);
    }

    void loadExcelOpensTheRegisterImportOnce()
    {
        Roster r;
        // Registered so the frame can open the import by class name.
        frame::registerWindow<Tneisallcopyform1>();
        TstdForm1* w = r.openRoster();
        const int before = frame::childCount();
        QTest::mouseClick(w->Button_LoadExcel, Qt::LeftButton);
        // One new child, which becomes the active window.
        QCOMPARE(frame::childCount(), before + 1);
        QWidget* import = frame::findChild("Tneisallcopyform1");
        QVERIFY(import);
        QCOMPARE(r.area->activeSubWindow()->widget(), import);

        // Pressed again with the import open: the same window comes to the front.
        r.area->setActiveSubWindow(w->subWindow());
        // Pressed while the roster is active, the button brings the existing import forward
        // instead of opening a second one.
        QTest::mouseClick(w->Button_LoadExcel, Qt::LeftButton);
        QCOMPARE(frame::childCount(), before + 1);
        QCOMPARE(frame::findChild("Tneisallcopyform1"), import);
        QCOMPARE(r.area->activeSubWindow()->widget(), import);
        QVERIFY(r.sys.boxes.empty());
    }

    void deletionPanelDeletesOnePartsGrade()
    {
        Roster r;
        r.writeRoster({Roster::rec(1, 2, 1, 1, "가", 1), Roster::rec(1, 2, 2, 1, "나", 1), Roster::rec(1, 2, 2, 2, "", 0),
                       Roster::rec(1, 1, 1, 1, "다", 1), Roster::rec(1, 3, 1, 1, "라", 1),
                       Roster::rec(2, 2, 1, 1, "마", 1)});
        TstdForm1* w = r.openRoster();
        QVERIFY(!w->Panel_Delete->isVisible());
        // Button_AddZipClear shows the deletion panel with nothing checked; its eight choices are
        // RadioButton[1..8].
        QTest::mouseClick(w->Button_AddZipClear, Qt::LeftButton);
        QVERIFY(w->Panel_Delete->isVisible());
        for (int n = 1; n <= 8; ++n) QVERIFY(!w->RadioButton[n]->isChecked());
        QCOMPARE(w->RadioButton[2]->text(), u("2학년 명렬표 전체"));
        QCOMPARE(w->RadioButton[8]->text(), u("1, 2, 3학년 주소 전체"));

        // The eight choices are one exclusive set across both groups.
        QTest::mouseClick(w->RadioButton[6], Qt::LeftButton);
        // Clicking 6 and then 2 leaves only 2 checked.
        QTest::mouseClick(w->RadioButton[2], Qt::LeftButton);
        for (int n = 1; n <= 8; ++n) QCOMPARE(w->RadioButton[n]->isChecked(), n == 2);

        const std::string before = r.bytes();
        r.sys.pushAnswer(os::IDNO);
        // With the queued IDNO, the panel and the choice stay and nothing is written.
        QTest::mouseClick(w->Button_Delete, Qt::LeftButton);
        QCOMPARE(r.sys.boxes.at(0).text, k("명렬를 삭제하시겠습니까?\n삭제시 명렬은 복구 불가능합니다."));
        QCOMPARE(r.sys.boxes.at(0).caption, k("초기화"));
        QCOMPARE(r.sys.boxes.at(0).flags, 36);
        QVERIFY(w->Panel_Delete->isVisible());
        QVERIFY(w->RadioButton[2]->isChecked());
        QCOMPARE(r.bytes(), before);

        r.sys.pushAnswer(os::IDYES);
        QTest::mouseClick(w->Button_Delete, Qt::LeftButton);
        // Boxes 0 and 1 are the two questions, and box 2 is the completion.
        QCOMPARE(r.sys.boxes.at(2).text, k("삭제가 완료되었습니다."));
        QCOMPARE(r.sys.boxes.at(2).caption, k("사용자 확인"));
        QCOMPARE(r.sys.boxes.at(2).flags, 48);
        QVERIFY(!w->Panel_Delete->isVisible());
        const Seen s = r.seen();
        // Part 1's grade 2 records are deleted, the empty place included, so 3 of 6 remain.
        QCOMPARE(s.live, 3);
        for (Key key : {Key{1, 1, 1, 1}, Key{1, 3, 1, 1}, Key{2, 2, 1, 1}}) QVERIFY(s.byKey.count(key));
        QCOMPARE(r.cell(1, 1), u("다"));   // reloaded: part 1, grade 1, class 1

        // No choice: the button only hides the panel.
        QTest::mouseClick(w->Button_AddZipClear, Qt::LeftButton);
        // Box count stays 3: no question is asked.
        QTest::mouseClick(w->Button_Delete, Qt::LeftButton);
        QVERIFY(!w->Panel_Delete->isVisible());
        QCOMPARE(r.sys.boxes.size(), size_t(3));
    }

    void deletionPanelBlanksAddressesOnly()
    {
        Roster r;
        r.writeRoster({Roster::rec(2, 1, 1, 1, "가", 1, "123-456", "주소하나"),
                       Roster::rec(2, 2, 1, 1, "나", 1, "222-222", "주소둘"),
                       Roster::rec(1, 1, 1, 1, "다", 1, "333-333", "주소셋")});
        // Taken before opening, for a field-by-field comparison afterward.
        const Seen before = r.seen();
        TstdForm1* w = r.openRoster();
        QTest::mouseClick(w->Button_AddZipClear, Qt::LeftButton);
        // Index 1 is 자연, part 2. RadioButton[8] blanks the addresses of all three grades of that
        // part.
        w->ComboBox_Part->setCurrentIndex(1);   // 자연
        QTest::mouseClick(w->RadioButton[8], Qt::LeftButton);
        r.sys.pushAnswer(os::IDYES);
        QTest::mouseClick(w->Button_Delete, Qt::LeftButton);
        QCOMPARE(r.sys.boxes.at(0).text,
                 k("주소/우편번호를 삭제하시겠습니까?\n삭제시 주소/우편번호는 복구 불가능합니다."));
        QCOMPARE(r.sys.boxes.at(0).flags, 36);
        QCOMPARE(r.sys.boxes.at(1).text, k("삭제가 완료되었습니다."));
        const Seen after = r.seen();
        // No record is deleted.
        QCOMPARE(after.live, 3);
        for (const auto& [key, rec] : before.byKey) {
            auto expected = rec;
            // Only part 2's ZIP and JUSO become empty; every other field, and part 1's record,
            // must stay equal.
            if (std::get<0>(key) == 2) expected["ZIP"] = expected["JUSO"] = "";
            QCOMPARE(after.byKey.at(key), expected);
        }
    }
};

// QTEST_MAIN runs every private slot. The .moc include supplies the meta-object code for the
// Q_OBJECT classes declared here.
QTEST_MAIN(TestRosterWindow)
#include "tst_roster_window.moc"
