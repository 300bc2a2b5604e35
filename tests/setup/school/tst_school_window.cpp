// The school window as a user meets it: the directory search and pick, the
// save into school.dbf, ReaderSet.ini and KvWin.ini and what comes back on
// reopening, the region rule, the older postal code, the preview button,
// and what closing stores.
#include "common/qt_text.h"
#include "setup/school/school_window.h"

#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "base/settings/readerset.h"
#include "common/system/scripted_platform.h"
#include "setup/school/card_preview_window.h"
#include "setup/setup_window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/kit/list_grid.h"
#include "data/year_context.h"

using namespace setuptest;

namespace {

// ListGrid::cells takes the column first. This helper takes the line first and converts the cell
// to a QString.
QString cellOf(kit::ListGrid* grid, int line, int col) { return txt::toQString(grid->cells(col, line)); }

// Returns the first line whose column 0 equals name exactly, or -1 when no line does.
int lineOf(kit::ListGrid* grid, const QString& name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (cellOf(grid, r, 0) == name) return r;
    return -1;
}

// Picks a school as a user would: the line is made current, then its name cell is clicked and
// double-clicked at its centre. A failing QVERIFY returns from this helper only, but the test is
// still marked failed.
void pick(TschoolForm1* w, const QString& name)
{
    const int line = lineOf(w->DBGrid1, name);
    QVERIFY(line >= 0);
    w->DBGrid1->setCurrentLine(line);
    // visualRect gives the cell's place in viewport coordinates, which is where the mouse events
    // must be sent.
    const QRect cell = w->DBGrid1->visualRect(w->DBGrid1->model()->index(line, 0));
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
}

// Text typed into an edit (Hangul arrives composed, as from the input method).
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // insert adds at the cursor rather than replacing, so a second call appends to what the edit
    // already holds.
    edit->insert(text);
}

// Both read the year's settings files afresh, so the values seen are those on disk at the call. An
// absent key reads as empty.
std::string readerKey(const char* key) { return ini::Profile(data::yearContext().iniDir() + "ReaderSet.ini").readString("Set", key); }
std::string kvKey(const char* section, const char* key) { return ini::Profile(data::yearContext().iniDir() + "KvWin.ini").readString(section, key); }

}  // namespace

class TestSchoolWindow : public QObject {
    Q_OBJECT

private slots:
    void typedNameListsTheSchoolsContainingIt()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        QCOMPARE(w->windowTitle(), u("학교자료입력"));
        QVERIFY(!f.webPanel->isVisible());
        QCOMPARE(w->DBGrid1->rowCount(), 0);   // a new school: the list starts empty
        // Part of a name is enough to fill the list with each directory school whose name contains
        // it: here three, the first of them in 서울.
        typeInto(w->DBEdit1, u("가온"));
        QCOMPARE(w->DBGrid1->rowCount(), 3);
        for (int r = 0; r < 3; ++r) QVERIFY(cellOf(w->DBGrid1, r, 0).contains(u("가온")));
        QCOMPARE(cellOf(w->DBGrid1, 0, 1), u("서울"));
        // The grid's colours (0xBBGGRR values): even columns 0xFDE8C1, odd 0xFEFEF1.
        QCOMPARE(w->DBGrid1->item(0, 0)->background().color(), QColor(0xC1, 0xE8, 0xFD));
        QCOMPARE(w->DBGrid1->item(0, 1)->background().color(), QColor(0xF1, 0xFE, 0xFE));
        QCOMPARE(f.sys.inputModes.front().second, 1);   // Hangul on opening
    }

    // Assistive tools name every field by its label; a pasted character the
    // table cannot hold is told with the field's name and its code point.
    void fieldsAreNamedByTheirLabels()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        // misnamedFields reports one line per control whose accessible name differs from the label
        // given.
        const QStringList misnamed = testsupport::misnamedFields(
            w, {{"DBEdit1", "학교명"}, {"ComboBox13", "지역"}, {"DBEdit2", "우편번호"}, {"DBEdit3", "주소"},
                {"DBEdit4", "전화번호"}, {"DBEdit5", "학교장"}, {"DBEdit6", "교감"}, {"ComboBox3", "최대계열수"},
                {"ComboBox2", "총점계산방식"}, {"ComboBox4", "기말환산소수점처리방식"}, {"ComboBox1", "사용카드종류"},
                {"ComboBox12", "카드종류수"}, {"ComboBox6", "카드리더기"}, {"ComboBox7", "통신포트"},
                {"ComboBox5", "통신속도"}, {"ComboBox9", "패 리 티"}, {"ComboBox10", "데이터비트"},
                {"ComboBox11", "스톱비트"}, {"ComboBox8", "카드리딩시 화면크기"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));

        w->DBEdit3->setFocus();
        // The clipboard holds a character that the message reports as U+1F600, among otherwise
        // storable text. Pasting it after 도로 1 must leave the edit as it was.
        QApplication::clipboard()->setText(QString::fromUtf8(" \xF0\x9F\x98\x80끝x"));
        w->DBEdit3->insert(u("도로 1"));
        w->DBEdit3->paste();
        settle();
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text,
                 k("'주소' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요."));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(w->DBEdit3->text(), u("도로 1"));   // the paste was refused whole
    }

    void pickFillsTheSchoolAndSaveStoresEverything()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        typeInto(w->DBEdit1, u("가온"));
        // The pick fills name, postal code, address, phone and region from the directory. It
        // writes the postal code to KvWin.ini at once, before any 저장.
        pick(w, u("가온여자고등학교"));
        QCOMPARE(w->DBEdit1->text(), u("가온여자고등학교"));
        QCOMPARE(w->DBEdit2->text(), u("04505"));
        QCOMPARE(w->DBEdit3->text(), u("서울특별시 가온구 가온로 40"));
        QCOMPARE(w->DBEdit4->text(), u("02-700-1213"));
        QCOMPARE(w->ComboBox13->currentText(), u("서울"));
        QCOMPARE(kvKey("screen", "zipcode"), std::string("04505"));   // at the pick already
        QCOMPARE(w->DBGrid1->rowCount(), 1);   // listed again by the new name

        // Spaces typed into the principal's name are removed, and Return moves focus on to
        // DBEdit6.
        typeInto(w->DBEdit5, u("홍 길 동"));
        QTest::keyClick(w->DBEdit5, Qt::Key_Return);
        QCOMPARE(w->DBEdit5->text(), u("홍길동"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->DBEdit6));
        // ComboBox3 item 2 means three parts, the item index plus one. The year context takes this
        // up at once, before any save.
        choose(w->ComboBox3, 2);            // three parts
        QCOMPARE(data::yearContext().maxPartCount(), 3);
        // ComboBox1 item 61 is card type 62, as CTYPE and the card type kept for the run show
        // below.
        choose(w->ComboBox1, 61);           // card type 62: the card-kind count shows
        QVERIFY(w->ComboBox12->isVisibleTo(w));
        // ComboBox12 item 2 is stored as OmrCount 3 in ReaderSet.ini and shown as 3 on reopening.
        choose(w->ComboBox12, 2);
        choose(w->ComboBox6, 9);            // a scanner model: RTYPE keeps its value
        choose(w->ComboBox5, 1);            // 19200: the DIP switches replace the list
        QVERIFY(w->Image1->isVisibleTo(w));
        QVERIFY(!w->DBGrid1->isVisibleTo(w));
        choose(w->ComboBox8, 0);
        // Ticking CheckBox1 gives BIGO 10000 below.
        QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
        // One 저장 writes to three places: school.dbf, ReaderSet.ini (Reader, Baud, OmrCount) and
        // KvWin.ini (screenkind). It also keeps the name, the card type and the screen choice in
        // memory for the run.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);

        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.sys.boxes[0].text, k("저장이 완료되었습니다."));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK);
        QCOMPARE(f.stored("school.dbf", "SNAME"), k("가온여자고등학교"));
        // ZIP holds the region's list index (1 for 서울 here), not the postal code, which is kept in
        // KvWin.ini.
        QCOMPARE(f.stored("school.dbf", "ZIP"), std::string("1"));
        QCOMPARE(f.stored("school.dbf", "JUSO"), k("서울특별시 가온구 가온로 40"));
        QCOMPARE(f.stored("school.dbf", "TEL"), std::string("02-700-1213"));
        QCOMPARE(f.stored("school.dbf", "JANG"), k("홍길동"));
        QCOMPARE(f.stored("school.dbf", "CHOIDAE"), std::string("3"));
        QCOMPARE(f.stored("school.dbf", "CTYPE"), std::string("62"));
        // RTYPE stays 1 although ComboBox6 shows item 9. That list's index goes to ReaderSet.ini
        // as Reader 9.
        QCOMPARE(f.stored("school.dbf", "RTYPE"), std::string("1"));
        QCOMPARE(f.stored("school.dbf", "SCODE"), std::string("2"));
        QCOMPARE(f.stored("school.dbf", "BIGO"), std::string("10000"));
        QCOMPARE(readerKey("Reader"), std::string("9"));
        QCOMPARE(readerKey("Baud"), std::string("1"));
        QCOMPARE(readerKey("OmrCount"), std::string("3"));
        QCOMPARE(kvKey("screen", "screenkind"), std::string("0"));
        QCOMPARE(data::yearContext().schoolName(), k("가온여자고등학교"));
        QCOMPARE(setup::schoolChosenCardType(), 62);   // kept for the run
        QCOMPARE(setup::schoolScreenChoice(), 0);

        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        // The reopened window reads back from the three places, and each control shows what was
        // chosen before 저장.
        auto* again = f.open<TschoolForm1>();
        QCOMPARE(again->DBEdit1->text(), u("가온여자고등학교"));
        QCOMPARE(again->DBEdit2->text(), u("04505"));
        QCOMPARE(again->ComboBox13->currentText(), u("서울"));
        QCOMPARE(again->DBEdit5->text(), u("홍길동"));
        QCOMPARE(again->ComboBox3->currentText(), u("3"));
        QCOMPARE(again->ComboBox1->currentIndex(), 61);
        QCOMPARE(again->ComboBox12->currentText(), u("3"));
        QCOMPARE(again->ComboBox6->currentIndex(), 9);
        QCOMPARE(again->ComboBox5->currentText(), u("19200"));
        QCOMPARE(again->ComboBox8->currentIndex(), 0);
        QVERIFY(again->CheckBox1->isChecked());
    }

    void noRegionRefusesSaveAndTheCloseOfANamedSchool()
    {
        SetupFrame f;
        const std::string before = f.bytes("school.dbf");
        // The year starts without ReaderSet.ini, so its absence after the refused 저장 shows nothing
        // was written there.
        QVERIFY(!testsupport::exists(data::yearContext().iniDir() + "ReaderSet.ini"));
        auto* w = f.open<TschoolForm1>();
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(f.sys.boxes[0].text, k("지역을 선택해주세요"));
        QCOMPARE(f.bytes("school.dbf"), before);
        QVERIFY(!testsupport::exists(data::yearContext().iniDir() + "ReaderSet.ini"));

        // A named school without a region may not be closed: a second box appears and the window
        // stays open.
        typeInto(w->DBEdit1, u("새학교"));
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 1);   // stays open
        QCOMPARE(f.sys.boxes.size(), std::size_t(2));
        w->DBEdit1->clear();
        // clear() does not emit textEdited, so the signal is sent by hand for the window to see
        // the emptied name. After that, 닫기 closes.
        emit w->DBEdit1->textEdited(QString());
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
    }

    void anOlderPostalCodeMovesButATemplateZipWipesNothing()
    {
        SetupFrame f;
        // A postal code is already in KvWin.ini while the record's ZIP is the template's 0. The
        // edit shows the saved code, region item 0 is chosen, and the code is not wiped.
        ini::KvWin::inFolder(data::yearContext().iniDir()).setZipCode("99999");
        auto* w = f.open<TschoolForm1>();   // the template's ZIP "0"
        QCOMPARE(w->DBEdit2->text(), u("99999"));
        QCOMPARE(kvKey("screen", "zipcode"), std::string("99999"));
        QCOMPARE(w->ComboBox13->currentIndex(), 0);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();

        // ZIP now holds an old-style postal code instead of a region index. The code moves into
        // the postal code edit and into KvWin.ini, and the region shows its prompt item.
        f.setField("school.dbf", "ZIP", "123-456");
        w = f.open<TschoolForm1>();
        QCOMPARE(w->DBEdit2->text(), u("123-456"));
        QCOMPARE(kvKey("screen", "zipcode"), std::string("123-456"));
        QCOMPARE(w->ComboBox13->currentText(), u("선택해주세요"));
    }

    void closingStoresTheRecordButNotTheSettings()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        // Closing stores the record fields: region item 8 as ZIP 8, card item 6 as CTYPE 7, and
        // reader item 3 as RTYPE 4.
        choose(w->ComboBox13, 8);
        choose(w->ComboBox1, 6);
        choose(w->ComboBox8, 0);
        choose(w->ComboBox6, 3);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.stored("school.dbf", "ZIP"), std::string("8"));
        QCOMPARE(f.stored("school.dbf", "CTYPE"), std::string("7"));
        QCOMPARE(f.stored("school.dbf", "RTYPE"), std::string("4"));
        // Closing leaves the settings files alone: screenkind stays unwritten, and Reader is not
        // the chosen 3.
        QCOMPARE(kvKey("screen", "screenkind"), std::string());
        QVERIFY(readerKey("Reader") != "3");
    }

    void theProgramsEndPostsTheCardType()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        // Item 40 is card type 41, which the program's end must store as 닫기 would.
        choose(w->ComboBox1, 40);
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(f.stored("school.dbf", "CTYPE"), std::string("41"));
    }

    // Without a usable directory the school is entered by hand: the error is
    // told once, the search is unavailable, and what is stored is what the
    // window shows (the stored region and card type are not overwritten).
    void aMissingOrDamagedDirectoryLeavesTheRestOfTheWindowWorking_data()
    {
        // The directory file is removed in one row and overwritten with bytes that are not a table
        // in the other. Both rows must behave the same way.
        QTest::addColumn<bool>("damaged");
        QTest::newRow("missing") << false;
        QTest::newRow("damaged") << true;
    }
    void aMissingOrDamagedDirectoryLeavesTheRestOfTheWindowWorking()
    {
        QFETCH(bool, damaged);
        SetupFrame f;
        // ZIP 3 and CTYPE 3 are set so the test can check they are shown (region item 3, card item
        // 2) and written back unchanged.
        f.setField("school.dbf", "ZIP", "3");
        f.setField("school.dbf", "CTYPE", "3");
        const std::string directory = data::yearContext().iniDir() + "SCHDIR.DBF";
        if (damaged)
            testsupport::writeBytes(directory, "not a table");
        else
            std::filesystem::remove(directory);
        auto* w = f.open<TschoolForm1>();
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(f.sys.boxes[0].text.find("SCHDIR.DBF") != std::string::npos);
        // The directory search button is disabled when the directory cannot be read.
        QVERIFY(!w->BitBtn3->isEnabled());
        QCOMPARE(w->ComboBox13->currentIndex(), 3);
        QCOMPARE(w->ComboBox1->currentIndex(), 2);
        typeInto(w->DBEdit1, u("가온고등학교"));
        // A typed name lists nothing, and no further error is shown.
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        // Closing adds no second error box.
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.stored("school.dbf", "SNAME"), k("가온고등학교"));
        QCOMPARE(f.stored("school.dbf", "ZIP"), std::string("3"));
        QCOMPARE(f.stored("school.dbf", "CTYPE"), std::string("3"));
    }

    // A window that could not read school.dbf writes nothing: not its 저장
    // (neither the table nor the settings files), not its close.
    void aWindowThatDidNotOpenWritesNothing()
    {
        SetupFrame f;
        const std::string table = data::yearContext().dataDir() + "school.dbf";
        // Moving school.dbf aside makes the window's reading fail. It is put back at once, so any
        // later write would land in the compared file.
        std::filesystem::rename(table, table + ".kept");
        auto* w = f.open<TschoolForm1>();
        QCOMPARE(f.sys.boxes.size(), 1u);
        std::filesystem::rename(table + ".kept", table);
        const std::string before = f.bytes("school.dbf");
        const std::string readerSet = data::yearContext().iniDir() + "ReaderSet.ini";
        // ReaderSet.ini may or may not exist in the fixture, so the test compares its existence
        // and, when it is present, its bytes.
        const bool hadReaderSet = std::filesystem::exists(readerSet);
        const std::string readerSetBefore = hadReaderSet ? testsupport::readBytes(readerSet) : std::string();
        // A region is chosen so the 저장 is not refused for lack of one. The refusal seen must be
        // the one for the failed open.
        choose(w->ComboBox13, 2);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.sys.boxes[1].text, k("창을 열 때 자료를 다 읽지 못하여 저장하지 않았습니다. 창을 닫고 다시 여십시오."));
        QCOMPARE(std::filesystem::exists(readerSet), hadReaderSet);
        if (hadReaderSet) QCOMPARE(testsupport::readBytes(readerSet), readerSetBefore);
        QCOMPARE(kvKey("screen", "screenkind"), std::string());
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.bytes("school.dbf"), before);
        QCOMPARE(f.sys.boxes.size(), 2u);
    }

    // The academic box runs its handler when it is ticked: opening a record
    // whose BIGO is empty (or holds rules only) leaves BIGO as it is.
    void openingLeavesBigoAsStored_data()
    {
        // The three rows hold an empty BIGO, three characters and five characters. Only the
        // five-character value ticks CheckBox1.
        QTest::addColumn<QString>("bigo");
        QTest::newRow("empty") << QString();
        QTest::newRow("rules only") << QStringLiteral("517");
        QTest::newRow("academic") << QStringLiteral("10517");
    }
    void openingLeavesBigoAsStored()
    {
        QFETCH(QString, bigo);
        SetupFrame f;
        f.setField("school.dbf", "BIGO", bigo.toStdString());
        // ZIP 1 gives the record a region, so a missing region cannot hold the window open.
        f.setField("school.dbf", "ZIP", "1");
        auto* w = f.open<TschoolForm1>();
        QCOMPARE(w->CheckBox1->isChecked(), bigo.size() == 5);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        // Closing must write BIGO back exactly as it was read, the empty value included.
        QCOMPARE(f.stored("school.dbf", "BIGO"), bigo.toStdString());
    }

    // A field takes no more bytes than its field of school.dbf: what is
    // shown is what is stored.
    void fieldsTakeNoMoreThanTheirTableFields()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        // 29 characters, 28 of them Hangul. The paste keeps only the first 20 characters.
        const QString long57 = u("가나다라마바사아자차카타파하가나다라마바사아자차카타파하") + QStringLiteral("x");
        w->DBEdit1->setFocus();
        QApplication::clipboard()->setText(long57);
        w->DBEdit1->paste();
        QCOMPARE(w->DBEdit1->text(), long57.left(20));
        typeInto(w->DBEdit5, u("홍길동전기"));
        QCOMPARE(w->DBEdit5->text(), u("홍길동전기"));
        // JANG holds 10 bytes and five Hangul already fill it, so a sixth is refused and the text
        // stays as it was.
        typeInto(w->DBEdit5, u("가"));
        QCOMPARE(w->DBEdit5->text(), u("홍길동전기"));   // JANG holds 10 bytes
        choose(w->ComboBox13, 1);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // The stored name and the name kept in the year context are the same 20 characters the
        // edit shows.
        QCOMPARE(f.stored("school.dbf", "SNAME"), txt::fromQString(long57.left(20)));
        QCOMPARE(f.stored("school.dbf", "JANG"), k("홍길동전기"));
        QCOMPARE(data::yearContext().schoolName(), txt::fromQString(long57.left(20)));
    }

    // A field holding a character the table cannot store (set by the
    // program: the user's typing is refused before) refuses every save
    // before anything is written, naming the field and the character; the
    // window still closes.
    void aCharacterTheTableCannotHoldRefusesEverySave()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        choose(w->ComboBox13, 1);
        // setText bypasses the per-key refusal, so the character reaches the field as if the
        // program had set it. The boxes are cleared after settle, so only what the save causes is
        // counted.
        w->DBEdit3->setText(u("도로 1 ") + QString::fromUtf8("\xF0\x9F\x98\x80") + u("끝x"));
        settle();
        f.sys.boxes.clear();
        const std::string told = k("'주소' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요.");
        const std::string before = f.bytes("school.dbf");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);   // 저장
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{told}));
        // This save shows exactly one text, the refusal.
        QCOMPARE(kvKey("screen", "screenkind"), std::string());   // nothing written before the refusal
        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);   // 닫기: told, and the user stays
        settle();
        QCOMPARE(frame::childCount(), 1);
        QCOMPARE(f.sys.boxes.back().text, told + "\n" + k("저장하지 않고 닫으시겠습니까?"));
        f.sys.pushAnswer(os::IDYES);
        // That makes three boxes in all: the refusal at 저장, the question answered IDNO, and the
        // question answered IDYES at the program's end.
        QVERIFY(frame::closeAllForExit([] { return true; }));   // the program's end
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.sys.boxes.size(), 3u);
        QCOMPARE(f.bytes("school.dbf"), before);
    }

    void theDipSwitchPictureAndTheListTakeTurns()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        // The picture takes the list's exact place, so the two can only take turns being shown.
        QCOMPARE(w->Image1->geometry(), w->DBGrid1->geometry());
        QVERIFY(w->DBGrid1->isVisibleTo(w));
        QVERIFY(!w->Image1->isVisibleTo(w));
        // BitBtn1 shows the picture. A click on the picture, or on the name edit, brings the list
        // back.
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QVERIFY(w->Image1->isVisibleTo(w));
        QVERIFY(!w->DBGrid1->isVisibleTo(w));
        QTest::mouseClick(w->Image1, Qt::LeftButton, {}, w->Image1->rect().center());
        QVERIFY(w->DBGrid1->isVisibleTo(w));
        QVERIFY(!w->Image1->isVisibleTo(w));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QTest::mouseClick(w->DBEdit1, Qt::LeftButton);   // a click on the name brings the list back
        QVERIFY(w->DBGrid1->isVisibleTo(w));
        QCOMPARE(w->Image1->pictureSize(), QSize(360, 240));
    }

    void everyChoiceOfTheListsShowsWhole()
    {
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        // Each list must be wide enough for its longest item, and no visible label beside it may
        // overlap it.
        for (QComboBox* box : {w->ComboBox1, w->ComboBox2, w->ComboBox6, w->ComboBox8, w->ComboBox13}) {
            // The list's own size for its longest item, arrow and frame included.
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->objectName()));
            QWidget* note = box->parentWidget();
            // Only labels that are direct children of the list's parent are checked, and hidden
            // ones are skipped.
            for (QLabel* l : note->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                QVERIFY2(!l->isVisibleTo(w) || !l->geometry().intersects(box->geometry()), qPrintable(l->text()));
        }
    }

    void storedPartCountOfTwentyShowsNoChoice()
    {
        SetupFrame f;
        // CHOIDAE 20 matches no item of ComboBox3, so no item is shown. A 저장 must keep 20 rather
        // than overwrite it.
        f.setField("school.dbf", "CHOIDAE", "20");
        auto* w = f.open<TschoolForm1>();
        QCOMPARE(w->ComboBox3->currentIndex(), -1);
        // A region is chosen so the 저장 is not refused.
        choose(w->ComboBox13, 1);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored("school.dbf", "CHOIDAE"), std::string("20"));
    }

    void thePreviewButton_data()
    {
        QTest::addColumn<int>("cardType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pictures");
        // Each row gives the card type and the message expected instead of a preview (empty when a
        // preview must open). It also gives the preview's title and how many pictures it holds.
        QTest::newRow("1") << 1 << QString() << u("카드 이미지 (빨간부분은 앤드카드 표시 부분임)") << 2;
        QTest::newRow("2") << 2 << QString() << u("카드 이미지 (빨간부분은 앤드카드 표시 부분임)") << 1;
        QTest::newRow("4") << 4 << u("해당 카드번호는 카드샘플이 없습니다.") << QString() << 0;
        QTest::newRow("5") << 5 << u("해당 카드번호는 현재 카드가 설정되어 있지 않습니다.") << QString() << 0;
        QTest::newRow("53") << 53 << QString() << u("53(스캔용 OMR카드 A4 가로)") << 1;
    }
    void thePreviewButton()
    {
        QFETCH(int, cardType);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(int, pictures);
        SetupFrame f;
        auto* w = f.open<TschoolForm1>();
        // Card type n is list item n-1.
        choose(w->ComboBox1, cardType - 1);
        QString shownCaption;
        int shownPictures = 0;
        bool closedByClick = false;
        // The preview is awaited as a modal window, so the click below returns only once it
        // closes. This zero-delay timer runs inside that modal loop: it reads the title and
        // picture count, then clicks the first picture, which must close the preview. When no
        // modal window is active, it does nothing.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<CardPreviewForm*>(QApplication::activeModalWidget());
            if (!preview) return;
            shownCaption = preview->windowTitle();
            // A count of two is taken only when Image2 is present.
            shownPictures = preview->Image2 ? 2 : 1;
            QTest::mouseClick(preview->Image1, Qt::LeftButton, {}, preview->Image1->rect().center());
            closedByClick = !preview->isVisible();
        });
        QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(f.sys.boxes.empty());
            QCOMPARE(shownCaption, caption);
            QCOMPARE(shownPictures, pictures);
            QVERIFY(closedByClick);
        } else {
            QCOMPARE(f.sys.boxes.size(), std::size_t(1));
            QCOMPARE(txt::toQString(f.sys.boxes[0].text), message);
            // A card with no preview gives one box and one beep, and no preview window opens.
            QCOMPARE(f.sys.beeps, 1);
            QVERIFY(shownCaption.isEmpty());
        }
    }
};

QTEST_MAIN(TestSchoolWindow)
#include "tst_school_window.moc"
