// Text the tables cannot store never gets into a grid cell or a field: a
// character outside code page 949 and a text longer than the table field
// are refused where they are typed or pasted, the cell or field keeps what
// it held, and the user is told once, by cell or field, with the character's
// code point or the limit. A grid that takes no input changes nothing.
#include "base/text/cp949.h"
#include "common/kit/bound_grid.h"
#include "common/kit/form_kit.h"
#include "common/qt_text.h"
#include "common/system/platform.h"
#include "tools/program_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using testsupport::u;
using txt::fromUtf8;

namespace {

const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");   // U+1F600

struct Pupil {
    std::string name;
    std::string jumin;
    std::string address;
};
using Col = kit::GridColumn<Pupil>;

// A grid of three pupils: 이름 (at most 10 bytes), 주민등록번호 (masked) and 주소.
struct Grid : testsupport::ProgramFolder {
    Grid()
    {
        g = new kit::StringGrid;
        g->setFixedRows(1);
        g->resize(600, 300);
        bound = std::make_unique<kit::BoundGrid<Pupil>>(
            g, std::vector<Col>{
                   Col::text("이름", 80, &Pupil::name),
                   Col::text("주민등록번호", 120, &Pupil::jumin).masked("000000-0000000;1;"),
                   Col::text("주소", 200, &Pupil::address),
               });
        g->setColMaxBytes(0, 10);
        g->show();
        g->activateWindow();
        if (!QTest::qWaitForWindowActive(g)) qWarning("grid not active");
        bound->showRows({{fromUtf8("가나"), "", ""}, {"", "", ""}, {"", "", ""}});
    }
    ~Grid() { delete g; }

    // Types into a cell as the user does (the first key opens the editor),
    // the editor's text then set whole (a paste into the editor, an input
    // method's composition), and leaves the cell with Enter.
    void type(int col, int row, const QString& text)
    {
        g->setFocus();
        g->selectCell(col, row);
        QTest::sendKeyEvent(QTest::Click, g, Qt::Key_unknown, QStringLiteral("x"), Qt::NoModifier);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    kit::StringGrid* g = nullptr;
    std::unique_ptr<kit::BoundGrid<Pupil>> bound;
};

// A form with three labelled fields: 학교명 (at most 10 bytes), 주소 and a password.
struct Form : testsupport::ProgramFolder {
    Form()
    {
        name = kit::edit(&form, "Edit1", {90, 10, 200, 24});
        kit::label(&form, "Label1", "학교명", {10, 10, 70, 24}, name);
        kit::setMaxBytes(name, 10);
        address = kit::edit(&form, "Edit2", {90, 40, 200, 24});
        kit::label(&form, "Label2", "주소", {10, 40, 70, 24}, address);
        password = kit::edit(&form, "Edit3", {90, 70, 200, 24});
        kit::label(&form, "Label3", "암호", {10, 70, 70, 24}, password);
        password->setEchoMode(QLineEdit::Password);
        form.resize(320, 110);
        form.show();
    }
    static void paste(QLineEdit* e, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        e->setFocus();
        e->paste();
        QCoreApplication::processEvents();
    }

    QWidget form;
    QLineEdit* name = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* password = nullptr;
};

}  // namespace

class TestStorableText : public QObject {
    Q_OBJECT

private slots:
    // A refused cell keeps what it held, the refusal is told once, Enter
    // stays on the cell, and the row does not count as changed.
    void aTypedCellTheTableCannotStoreIsRefusedOnLeavingIt_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");   // UTF-8
        QTest::newRow("an emoji") << 0 << (u("가") + kSmile)
                                  << u("1번째 줄 '이름' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요.");
        QTest::newRow("a rare Hanja") << 2 << (u("서울") + QChar(0x3400))
                                      << u("1번째 줄 '주소' 칸에 저장할 수 없는 문자(U+3400)가 있습니다. 다른 문자로 바꾸어 입력하세요.");
        QTest::newRow("eleven bytes in a ten-byte column") << 0 << u("가나다라마a")
                                                           << u("1번째 줄 '이름' 칸에는 10바이트(한글 5자)까지 입력할 수 있습니다.");
    }
    void aTypedCellTheTableCannotStoreIsRefusedOnLeavingIt()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        Grid t;
        t.g->setCellText(2, 1, u("부산"));
        const QString before = t.g->cellText(col, 1);
        t.type(col, 1, typed);
        QCOMPARE(t.sys.boxes.size(), 1u);
        QCOMPARE(t.sys.boxes[0].text, txt::fromQString(told));
        QCOMPARE(t.sys.boxes[0].caption, os::applicationTitle());
        QCOMPARE(t.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(t.g->cellText(col, 1), before);
        QCOMPARE(t.g->row(), 1);   // Enter stays on the refused cell
        QCOMPARE(t.g->col(), col);
        QVERIFY(t.bound->changedRows().empty());
        QCOMPARE(t.bound->row(0).name, fromUtf8("가나"));   // the row reads back whole

        // The cell is then edited as any other: a text that fits is taken.
        t.type(col, 1, u("가나다라마"));
        QCOMPARE(t.sys.boxes.size(), 1u);
        QCOMPARE(t.g->cellText(col, 1), u("가나다라마"));
    }

    // Pasted texts pass the same tests: what the table cannot store is left
    // empty and named, with the character or the limit, in the one message
    // that also names the cells a mask refused.
    void pastedCellsTheTableCannotStoreAreLeftEmptyAndNamed()
    {
        Grid t;
        t.g->selectCell(0, 1);
        t.g->pasteText(u("가") + kSmile + u("\t12345\t서울\n가나다라마바\t080101-3000000\t부산") + QChar(0x3400) +
                       u("\n다\t\t대구\n"));
        QCOMPARE(t.g->cellText(0, 1), QString());
        QCOMPARE(t.g->cellText(1, 1), QString());
        QCOMPARE(t.g->cellText(2, 1), u("서울"));
        QCOMPARE(t.g->cellText(0, 2), QString());
        QCOMPARE(t.g->cellText(1, 2), QStringLiteral("080101-3000000"));
        QCOMPARE(t.g->cellText(2, 2), QString());
        QCOMPARE(t.g->cellText(0, 3), u("다"));
        QCOMPARE(t.sys.boxes.size(), 1u);
        QCOMPARE(t.sys.boxes[0].text, fromUtf8("붙여넣은 값이 입력 형식에 맞지 않아 다음 칸을 비워 두었습니다.\n"
                                               "1번째 줄 '이름' 칸: 저장할 수 없는 문자(U+1F600)\n"
                                               "1번째 줄 '주민등록번호' 칸\n"
                                               "2번째 줄 '이름' 칸: 10바이트 넘음\n"
                                               "2번째 줄 '주소' 칸: 저장할 수 없는 문자(U+3400)"));
        QVERIFY(t.bound->rows().size() == 3u);   // every cell reads back
    }

    // A cell a damaged file filled with a character the files cannot hold
    // is checked without an error; the save names it.
    void aStoredCellTheFilesCannotHoldIsNamedByTheReadBackOnly()
    {
        Grid t;
        kit::ColumnRule shortName;
        shortName.accepts = [](const std::string& s) { return s.size() <= 4; };
        t.g->setColRule(0, shortName);
        t.g->setCellText(0, 2, QString(QChar(0xFFFD)));
        QVERIFY(t.g->checkCell(0, 2));
        QVERIFY(t.sys.boxes.empty());
        QVERIFY_THROWS_EXCEPTION(txt::EncodingError, t.bound->row(1));
    }

    void aGridThatTakesNoInputIsNeitherChangedNorPastedInto()
    {
        Grid t;
        t.g->setEditable(false);
        t.g->setFocus();
        t.g->selectCell(0, 2);
        QTest::keyClicks(t.g, QStringLiteral("ab"));
        QTest::keyClick(t.g, Qt::Key_Delete);
        t.g->pasteText(u("다\n"));
        QCOMPARE(t.g->cellText(0, 2), QString());
        QVERIFY(!t.bound->changed());
        QVERIFY(t.bound->changedRows().empty());
    }

    // A field refuses a character outside code page 949 as it is typed or
    // pasted and keeps what it held; the user is told the field by its
    // label and the character by its code point (never for a password).
    void aFieldRefusesACharacterTheTableCannotStore_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("told");
        QTest::newRow("address") << 1 << u("'주소' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요.");
        QTest::newRow("password") << 2 << u("'암호' 칸에 저장할 수 없는 문자가 있습니다. 다른 문자로 바꾸어 입력하세요.");
    }
    void aFieldRefusesACharacterTheTableCannotStore()
    {
        QFETCH(int, field);
        QFETCH(QString, told);
        Form t;
        QLineEdit* e = field == 1 ? t.address : t.password;
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("ab"));
        Form::paste(e, QStringLiteral("c") + kSmile + QStringLiteral("d"));
        QCOMPARE(e->text(), QStringLiteral("ab"));
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(QChar(0x3400)), Qt::NoModifier);
        QCoreApplication::processEvents();
        QCOMPARE(e->text(), QStringLiteral("ab"));
        QCOMPARE(t.sys.boxes.size(), 2u);
        QCOMPARE(t.sys.boxes[0].text, txt::fromQString(told));
        QCOMPARE(t.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(kit::text(e), std::string("ab"));
    }

    // With a byte limit a field takes no more than its table field holds:
    // typing stops at the limit and a paste is cut to the room left,
    // wherever the cursor stands.
    void aFieldTakesNoMoreBytesThanItsTableField()
    {
        Form t;
        t.name->setFocus();
        QTest::keyClicks(t.name, QStringLiteral("abcdefghij"));
        QTest::keyClicks(t.name, QStringLiteral("k"));
        QCOMPARE(t.name->text(), QStringLiteral("abcdefghij"));
        t.name->clear();
        Form::paste(t.name, u("가나다라마바사"));
        QCOMPARE(kit::text(t.name), fromUtf8("가나다라마"));
        t.name->setText(u("가나다"));
        t.name->setCursorPosition(1);
        Form::paste(t.name, u("123456"));
        QCOMPARE(t.name->text(), u("가1234나다"));   // 10 bytes: the paste cut to 4
        QCOMPARE(t.name->cursorPosition(), 5);
        QVERIFY(t.sys.boxes.empty());
        // A field without a limit takes the long text whole.
        Form::paste(t.address, u("가나다라마바사아자차카타파하"));
        QCOMPARE(t.address->text(), u("가나다라마바사아자차카타파하"));
    }
};

QTEST_MAIN(TestStorableText)
#include "tst_storable_text.moc"
