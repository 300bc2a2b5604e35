// The processing rules window: the record's values on opening, the BIGO
// parts, the threshold entry, the D and E rules kept for the run and in
// KvWin.ini, 저장 and 닫기, and the program's end.
#include "setup/school/rules_window.h"

#include "base/settings/profile.h"
#include "common/system/scripted_platform.h"
#include "data/layouts/table_layouts.h"
#include "data/year_context.h"
#include "setup/school/school_lists.h"
#include "setup/setup_window_fixture.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace setuptest;

namespace {

// Looks up a combo box of the window by its object name, for the lists the tests reach by name
// rather than through a member.
QComboBox* box(Tchuriruleform* w, const char* name) { return part<QComboBox>(w, name); }
// Opens the year's KvWin.ini afresh on each call, so the value read is what the window has written
// by then. A key that is not present reads as an empty string, which the tests treat as "not
// written".
std::string kvKey(const char* section, const char* key) { return ini::Profile(data::yearContext().iniDir() + "KvWin.ini").readString(section, key); }

// Replaces a spin box's value as a user would. Focus and select-all come first, so the typed
// digits replace the current value instead of being inserted beside it.
void typeThreshold(QSpinBox* spin, const char* text)
{
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromLatin1(text));
}

}  // namespace

class TestRulesWindow : public QObject {
    Q_OBJECT

private slots:
    // Each school.dbf field set before the window opens is checked against the list, box or edit
    // the window fills from it. ComboBox17 is filled from none of them and shows item 0.
    void openingShowsTheRecord()
    {
        SetupFrame f;
        f.setField("school.dbf", "KONG", "3");
        f.setField("school.dbf", "ALLETC", "17");
        f.setField("school.dbf", "SPC", "30");   // outside list C: no choice
        // BIGO 10517 gives ComboBox7 item 5 and ComboBox16 item 17: after the first character come
        // two digits for each of the two lists.
        f.setField("school.dbf", "BIGO", "10517");
        f.setField("school.dbf", "BG", "1");
        f.setField("school.dbf", "SANG2", "2");
        f.setField("school.dbf", "SANG2J", "90");
        f.setField("school.dbf", "GOSA1", "");
        auto* w = f.open<Tchuriruleform>();
        QCOMPARE(w->windowTitle(), u("처리기준 및 고사명칭 설정작업"));
        QCOMPARE(box(w, "ComboBox3")->currentText(), u("직전,후성적의30%"));
        QCOMPARE(box(w, "ComboBox6")->currentText(), u("계열최저점"));
        QCOMPARE(box(w, "ComboBox5")->currentIndex(), -1);
        QCOMPARE(w->ComboBox7->currentIndex(), 5);
        QCOMPARE(w->ComboBox16->currentIndex(), 17);
        QVERIFY(w->CheckBox1->isChecked());
        QVERIFY(!w->CheckBox2->isChecked());
        QCOMPARE(box(w, "ComboBox11")->currentText(), u("총점에대한 평균점수"));
        QCOMPARE(w->CSpinEdit[1]->value(), 90);
        QCOMPARE(w->Edit[0]->text(), QString());
        // Edit[8] is not set by this test, so it shows what the fixture's record already holds.
        QCOMPARE(w->Edit[8]->text(), u("2학기 평어고사"));
        QCOMPARE(box(w, "ComboBox17")->currentIndex(), 0);
    }

    void theTalentRulesStandInTheirOwnGroup()
    {
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        // The screen font is applied before any size is checked, since a combo box's size hint
        // depends on the font it is drawn in.
        QFont screenFont(u("NanumGothicCoding"), 10);   // the program's screens: a Korean coding font, bold
        screenFont.setBold(true);
        w->setFont(screenFont);
        auto* outer = part<QGroupBox>(w, "GroupBox1");
        auto* talents = part<QGroupBox>(w, "GroupBox4");
        QCOMPARE(outer->title(), u("특기생처리 및 결시처리기준"));
        QCOMPARE(talents->title(), u("특기생 처리기준"));
        const char* lists[] = {"ComboBox5", "ComboBox7", "ComboBox16", "ComboBox17", "ComboBox18"};
        QStringList labels;
        // findChildren returns every label in the group, at any depth. Sorting makes the
        // comparison independent of the order they come back in.
        for (QLabel* l : talents->findChildren<QLabel*>()) labels << l->text();
        labels.sort();
        QCOMPARE(labels, QStringList({u("특기생A"), u("특기생B"), u("특기생C"), u("특기생D"), u("특기생E")}));
        for (const char* name : lists) {
            QComboBox* b = box(w, name);
            QCOMPARE(b->parentWidget(), talents);
            // The list must lie inside the group's contents rectangle, so neither the frame nor
            // the title covers any part of it.
            QVERIFY2(talents->contentsRect().contains(b->geometry()), name);
            QVERIFY2(b->width() >= b->sizeHint().width(), name);   // the longest rule shows whole
        }
        // ComboBox3 stays in the outer group, so only the five talent lists sit in GroupBox4.
        QCOMPARE(box(w, "ComboBox3")->parentWidget(), outer);
    }

    // Assistive tools name every list and field by its label, so the nine
    // exam names are told apart; a character the table cannot hold is told
    // with the field's name and its code point.
    void fieldsAreNamedByTheirLabels()
    {
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        // misnamedFields returns one text per control whose accessible name differs from the label
        // given. An empty result passes, and a non-empty one becomes the failure message.
        const QStringList misnamed = testsupport::misnamedFields(w, {{"ComboBox3", "공 결  처리기준"}, {"ComboBox2", "병 결  처리기준"},
                                                 {"ComboBox1", "사고결 처리기준"}, {"ComboBox15", "상고 처리기준"},
                                                 {"ComboBox4", "미인정 처리기준"}, {"ComboBox13", "기타결 처리기준"},
                                                 {"ComboBox5", "특기생A"}, {"ComboBox7", "특기생B"},
                                                 {"ComboBox16", "특기생C"}, {"ComboBox17", "특기생D"},
                                                 {"ComboBox18", "특기생E"}, {"ComboBox8", "전부결시(공결)"},
                                                 {"ComboBox9", "전부결시(병결)"}, {"ComboBox6", "전부결시(기타결)"},
                                                 {"ComboBox10", "교과우수상"}, {"ComboBox11", "성적우수상"},
                                                 {"ComboBox12", "교과진보상"}, {"ComboBox14", "성적진보상"},
                                                 {"Edit1", "1학기 중간고사"}, {"Edit2", "1학기 기말고사"},
                                                 {"Edit3", "2학기 중간고사"}, {"Edit4", "2학기 기말고사"},
                                                 {"Edit5", "1학기고사"}, {"Edit6", "2학기고사"},
                                                 {"Edit7", "학년말고사"}, {"Edit8", "1학기 평어고사"},
                                                 {"Edit9", "2학기 평어고사"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));

        // The edit starts from known text so the refused character below can be seen to leave it
        // unchanged.
        w->Edit[1]->setText(u("기말"));
        w->Edit[1]->setFocus();
        // The key event carries the text U+3400 with no key code, as an input method would deliver
        // it. The edit must keep its earlier text, and a single stop box must name the field by
        // its label.
        QTest::sendKeyEvent(QTest::Click, w->Edit[1], Qt::Key_unknown, QString(QChar(0x3400)), Qt::NoModifier);
        settle();
        QCOMPARE(w->Edit[1]->text(), u("기말"));
        QCOMPARE(f.sys.boxes.size(), size_t(1));
        QCOMPARE(f.sys.boxes[0].text,
                 k("'1학기 기말고사' 칸에 저장할 수 없는 문자(U+3400)가 있습니다. 다른 문자로 바꾸어 입력하세요."));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
    }

    void aRuleChangeKeepsTheOtherPartsOfBigo()
    {
        SetupFrame f;
        // BIGO 10599 gives ComboBox16 no item 99 to show. That 99 must still survive a save that
        // changes only ComboBox7.
        f.setField("school.dbf", "BIGO", "10599");   // C 99: outside the list
        auto* w = f.open<Tchuriruleform>();
        QCOMPARE(w->ComboBox16->currentIndex(), -1);
        // Item 3 of ComboBox7 replaces the second and third characters, so 10599 becomes 10399.
        // The first character and the trailing 99 are untouched.
        choose(w->ComboBox7, 3);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored("school.dbf", "BIGO"), std::string("10399"));
        // ComboBox16 item 2 rewrites the last two characters as 02, so 10399 becomes 10302.
        choose(w->ComboBox16, 2);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored("school.dbf", "BIGO"), std::string("10302"));
    }

    // Each row gives the award's index, the digits typed, and the value expected both in the box
    // and in SANG<n>J. Typing 250 into the first award yields 100, while 150 into the second
    // yields 15: there the third digit is dropped rather than clamped.
    void thresholdEntry_data()
    {
        QTest::addColumn<int>("award");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("first, 250") << 0 << QString("250") << 100;
        QTest::newRow("fourth, 100") << 3 << QString("100") << 100;
        QTest::newRow("second, 150") << 1 << QString("150") << 15;
        QTest::newRow("third, 7") << 2 << QString("7") << 7;
    }
    void thresholdEntry()
    {
        QFETCH(int, award);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        // The data column is a QString, but the helper takes Latin-1 bytes, which is enough for
        // digits.
        typeThreshold(w->CSpinEdit[award], typed.toLatin1().constData());
        QCOMPARE(w->CSpinEdit[award]->value(), stored);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // Award index 0..3 maps to SANG1J..SANG4J; for example, award 1 is checked in SANG2J.
        const std::string field = "SANG" + std::to_string(award + 1) + "J";
        QCOMPARE(f.stored("school.dbf", field.c_str()), std::to_string(stored));
    }

    // The arrows keep a threshold inside 1..100 (1..99 for the second and
    // third award); the cut rule of typed text does not act on them.
    void thresholdArrowsStayInsideTheRange_data()
    {
        // Each row types a start value, presses one arrow key, and expects the value, the shown
        // text and the stored field to agree. The third award at 98 going up reaches 99 and no
        // further; the fourth at 99 reaches 100.
        QTest::addColumn<int>("award");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("stored");
        QTest::newRow("second at 99, up") << 1 << QString("99") << int(Qt::Key_Up) << 99;
        QTest::newRow("third at 99, up") << 2 << QString("99") << int(Qt::Key_Up) << 99;
        QTest::newRow("third at 98, up") << 2 << QString("98") << int(Qt::Key_Up) << 99;
        QTest::newRow("first at 1, down") << 0 << QString("1") << int(Qt::Key_Down) << 1;
        QTest::newRow("second at 1, down") << 1 << QString("1") << int(Qt::Key_Down) << 1;
        QTest::newRow("first at 100, up") << 0 << QString("100") << int(Qt::Key_Up) << 100;
        QTest::newRow("fourth at 99, up") << 3 << QString("99") << int(Qt::Key_Up) << 100;
    }
    void thresholdArrowsStayInsideTheRange()
    {
        QFETCH(int, award);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, stored);
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        typeThreshold(w->CSpinEdit[award], typed.toLatin1().constData());
        // The key column is stored as int and cast back to the key here.
        QTest::keyClick(w->CSpinEdit[award], Qt::Key(key));
        QCOMPARE(w->CSpinEdit[award]->value(), stored);
        // The text is checked as well as the value, so a box that shows a different number from
        // the one it holds fails.
        QCOMPARE(w->CSpinEdit[award]->text(), QString::number(stored));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        const std::string field = "SANG" + std::to_string(award + 1) + "J";
        QCOMPARE(f.stored("school.dbf", field.c_str()), std::to_string(stored));
    }

    // An exam name takes no more bytes than its field of school.dbf.
    void anExamNameTakesNoMoreThanItsField()
    {
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        w->Edit[2]->clear();
        w->Edit[2]->setFocus();
        // 45 characters are typed one by one, and the edit keeps only the first 40. GOSA3, the
        // field behind Edit[2], must receive exactly those 40.
        QTest::keyClicks(w->Edit[2], QString(45, QLatin1Char('x')));
        QCOMPARE(w->Edit[2]->text(), QString(40, QLatin1Char('x')));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored("school.dbf", "GOSA3"), std::string(40, 'x'));
    }

    // A field holding a character the table cannot store (set by the
    // program: the user's typing is refused before) refuses every save
    // before anything is written, naming the field and the character; the
    // window still closes.
    void aCharacterTheTableCannotHoldRefusesEverySave()
    {
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        // Two rules are changed first, so a save that slipped through would show in school.dbf
        // (KONG, from ComboBox3) and in KvWin.ini (spcdtype, from ComboBox17).
        choose(box(w, "ComboBox3"), 4);
        choose(w->ComboBox17, 5);
        // setText bypasses the per-key refusal, so the character reaches the field as if the
        // program had set it. settle runs before the boxes are cleared, so nothing it causes is
        // counted against the save below.
        w->Edit[1]->setText(u("기말") + QChar(0x3400));
        settle();
        f.sys.boxes.clear();
        const std::string told = k("'1학기 기말고사' 칸에 저장할 수 없는 문자(U+3400)가 있습니다. 다른 문자로 바꾸어 입력하세요.");
        const std::string before = f.bytes("school.dbf");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);   // 저장
        // The save shows exactly one text, the refusal, and no spcdtype is written.
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{told}));
        QCOMPARE(kvKey("spcd", "spcdtype"), std::string());
        // pushAnswer queues the reply the scripted platform gives to the next question. IDNO here
        // keeps the window open.
        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);   // 닫기: told, and the user stays
        settle();
        QCOMPARE(frame::childCount(), 1);
        QCOMPARE(f.sys.boxes.back().text, told + "\n" + k("저장하지 않고 닫으시겠습니까?"));
        f.sys.pushAnswer(os::IDYES);
        // At the program's end the same question is asked, and IDYES lets the window go without
        // storing. That makes three boxes in all: the refusal, the question answered IDNO, and the
        // question answered IDYES.
        QVERIFY(frame::closeAllForExit([] { return true; }));   // the program's end
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.sys.boxes.size(), 3u);
        QCOMPARE(f.bytes("school.dbf"), before);
        QCOMPARE(kvKey("spcd", "spcdtype"), std::string());
    }

    // A value the file cannot take (a threshold of 100 in a school.dbf whose
    // field holds two digits, as an older table may): 저장 is refused and
    // tells why; 닫기 asks before it drops the edit, and once the value is
    // mended it stores it and closes.
    void aValueTheFileCannotTakeIsNotDroppedByCloseUnasked()
    {
        SetupFrame f;
        // school.dbf is rebuilt with SANG1J only two characters wide, so 100 passes the box's
        // range but cannot be written.
        dbf::FieldList fields = data::schoolFields();
        for (dbf::FieldDef& d : fields)
            if (d.name == "SANG1J") d.width = 2;
        dbf::createTable(data::yearContext().dataDir() + "school.dbf", fields, data::schoolTemplateRows());
        auto* w = f.open<Tchuriruleform>();
        typeThreshold(w->CSpinEdit[0], "100");
        // Tab moves focus away, so the typed value is committed before 저장.
        QTest::keyClick(w->CSpinEdit[0], Qt::Key_Tab);
        const std::string before = f.bytes("school.dbf");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);   // 저장
        QCOMPARE(f.sys.boxes.size(), 1u);
        const std::string told = f.sys.boxes[0].text;
        // The refusal must name the field that cannot take the value.
        QVERIFY(told.find("SANG1J") != std::string::npos);
        QCOMPARE(f.bytes("school.dbf"), before);

        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);   // 닫기: asked, and the user stays
        settle();
        QCOMPARE(frame::childCount(), 1);
        QCOMPARE(f.sys.boxes.size(), 2u);
        // 닫기 repeats the refusal text and appends the question, in a yes/no stop box captioned 사용자
        // 확인.
        QCOMPARE(f.sys.boxes[1].text, told + "\n" + k("저장하지 않고 닫으시겠습니까?"));
        QCOMPARE(f.sys.boxes[1].caption, k("사용자 확인"));
        QCOMPARE(f.sys.boxes[1].flags, os::MB_YESNO | os::MB_ICONSTOP);
        QCOMPARE(w->CSpinEdit[0]->value(), 100);   // the edit is still there
        QCOMPARE(f.bytes("school.dbf"), before);

        // 99 fits in two digits, so 닫기 stores it and closes without asking; the box count stays at
        // 2.
        typeThreshold(w->CSpinEdit[0], "99");
        QTest::keyClick(w->CSpinEdit[0], Qt::Key_Tab);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.stored("school.dbf", "SANG1J"), std::string("99"));
    }

    // A window that could not read school.dbf writes nothing.
    void aWindowThatDidNotOpenWritesNothing()
    {
        SetupFrame f;
        const std::string table = data::yearContext().dataDir() + "school.dbf";
        // Moving school.dbf aside makes the window's reading fail, which shows one box. It is put
        // back before 저장, so any write would land in the file compared afterwards.
        std::filesystem::rename(table, table + ".kept");
        auto* w = f.open<Tchuriruleform>();
        QCOMPARE(f.sys.boxes.size(), 1u);
        std::filesystem::rename(table + ".kept", table);
        const std::string before = f.bytes("school.dbf");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts().back(), k("창을 열 때 자료를 다 읽지 못하여 저장하지 않았습니다. 창을 닫고 다시 여십시오."));
        QCOMPARE(kvKey("spcd", "spcdtype"), std::string());
        // 닫기 then closes with no further box and no write.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.bytes("school.dbf"), before);
        QCOMPARE(f.sys.boxes.size(), 2u);
    }

    void saveStoresTheChoicesAndSays()
    {
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        // Each of these lists stores its item index as text: ComboBox1 item 10 lands in SAGO as
        // "10", ComboBox9 item 16 in ALLILL, and ComboBox14 item 2 in SANG4.
        choose(box(w, "ComboBox1"), 10);
        choose(box(w, "ComboBox9"), 16);
        choose(box(w, "ComboBox14"), 2);
        // Ticking CheckBox2 is stored as SM "1".
        QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
        w->Edit[0]->clear();
        // Surrounding spaces are cut before GOSA5 is written. The emptied Edit[0] leaves GOSA1
        // empty.
        w->Edit[4]->setText(u("  1학기 총괄  "));
        // The E rule goes to KvWin.ini under spce/spcetype, not to school.dbf. The untouched D
        // rule is still written, as "0".
        choose(w->ComboBox18, 20);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.sys.boxes[0].text, k("저장이 완료되었습니다"));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        QCOMPARE(f.stored("school.dbf", "SAGO"), std::string("10"));
        QCOMPARE(f.stored("school.dbf", "ALLILL"), std::string("16"));
        QCOMPARE(f.stored("school.dbf", "SANG4"), std::string("2"));
        QCOMPARE(f.stored("school.dbf", "SM"), std::string("1"));
        QCOMPARE(f.stored("school.dbf", "GOSA1"), std::string());
        QCOMPARE(f.stored("school.dbf", "GOSA5"), k("1학기 총괄"));
        QCOMPARE(kvKey("spce", "spcetype"), std::string("20"));
        QCOMPARE(kvKey("spcd", "spcdtype"), std::string("0"));
        // The record stays open for more changes after 저장.
        choose(box(w, "ComboBox1"), 2);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored("school.dbf", "SAGO"), std::string("2"));
    }

    void closeStoresWithoutSaveAndTheDRuleIsKeptForTheRun()
    {
        SetupFrame f;
        auto* w = f.open<Tchuriruleform>();
        // 닫기 stores without showing any box: KONG from ComboBox3, and the D rule in KvWin.ini.
        choose(w->ComboBox17, 5);
        choose(box(w, "ComboBox3"), 4);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(kvKey("spcd", "spcdtype"), std::string("5"));
        QCOMPARE(f.stored("school.dbf", "KONG"), std::string("4"));

        // Without the key the window shows the rule chosen earlier in the run.
        ini::Profile(data::yearContext().iniDir() + "KvWin.ini").writeString("spcd", "spcdtype", "");
        w = f.open<Tchuriruleform>();
        QCOMPARE(w->ComboBox17->currentIndex(), 5);
    }

    void theProgramsEndStoresAsClose()
    {
        SetupFrame f;
        // QTest runs the slots in order in one process. The expected 0, after the previous slot
        // kept 5, means the kept value does not carry over from one test into the next.
        QCOMPARE(setup::talentRuleD(), 0);   // a new run starts from item 0 (the test before chose 5)
        auto* w = f.open<Tchuriruleform>();
        choose(box(w, "ComboBox2"), 7);
        choose(w->ComboBox18, 3);
        // closeAllForExit is given a callback returning true and must report success. The window
        // then stores as 닫기 does: ILL from ComboBox2 and spcetype from ComboBox18.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(f.stored("school.dbf", "ILL"), std::string("7"));
        QCOMPARE(kvKey("spce", "spcetype"), std::string("3"));
    }
};

// QTEST_MAIN creates the QApplication these widget tests need and runs each private slot in turn.
QTEST_MAIN(TestRulesWindow)
#include "tst_rules_window.moc"
