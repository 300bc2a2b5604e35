// The class picker: the part, grade and class lists over the year context
// with their position rules, and the order of a switch (the class shown is
// left before the lists change, then the chosen one entered).
#include "common/kit/class_picker.h"

#include "base/text/cp949.h"
#include "data/year_context.h"
#include "tools/program_fixture.h"

#include <QComboBox>
#include <QtTest>

using testsupport::u;

namespace {

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Four parts: 인문 (three grades, classes 1-3, 1-2, 1-4), 자연 (grades 2 and
// 3 only), 예체 (grade 1 only, classes 3-7), and a fourth without a name.
struct Picker : testsupport::ProgramFolder {
    Picker(kit::PickerRules rules = {})
    {
        data::yearContext().setMaxPartCount(4);
        data::yearContext().setPart({1, txt::fromUtf8("인문"), "", {{{1, 3}, {1, 2}, {1, 4}}}});
        data::yearContext().setPart({2, txt::fromUtf8("자연"), "", {{{0, 0}, {1, 2}, {1, 2}}}});
        data::yearContext().setPart({3, txt::fromUtf8("예체"), "", {{{3, 7}, {0, 0}, {0, 0}}}});
        data::yearContext().setPart({4, "", "", {{{1, 1}, {0, 0}, {0, 0}}}});
        picker = new kit::ClassPicker(&part, &grade, &cls, &owner, rules);
        picker->leave = [this](const kit::ClassChoice& c) { log << QStringLiteral("leave %1-%2-%3 [%4]").arg(c.part).arg(c.grade).arg(c.cls).arg(items(&cls).join(',')); };
        picker->enter = [this](const kit::ClassChoice& c) { log << QStringLiteral("enter %1-%2-%3").arg(c.part).arg(c.grade).arg(c.cls); };
        picker->fillParts();
        picker->fillGrades(picker->chosenPart(), 0);
        picker->fillClasses(picker->chosenPart(), picker->chosenGrade(), 0);
        picker->showChosen();
        log.clear();
    }
    void choose(QComboBox* box, int index) { box->setCurrentIndex(index); }

    QObject owner;
    QComboBox part, grade, cls;
    kit::ClassPicker* picker = nullptr;
    QStringList log;
};

}  // namespace

class TestClassPicker : public QObject {
    Q_OBJECT

private slots:
    void partItemsByTheirStyle()
    {
        Picker names;
        QCOMPARE(items(&names.part), (QStringList{u("인문"), u("자연"), u("예체"), QString()}));
        QCOMPARE(names.part.currentIndex(), 0);
        Picker numbered({kit::PickerRules::PartItems::NumberedNames});
        QCOMPARE(items(&numbered.part), (QStringList{u("1 - 인문"), u("2 - 자연"), u("3 - 예체")}));
        numbered.choose(&numbered.part, 2);
        QCOMPARE(numbered.picker->chosenPart(), 3);
    }

    // The grade list of a part keeps the position chosen before as the
    // roster window does: with two grades left the third position falls to
    // the second, with one grade left to the first.
    void gradePositionRules_data()
    {
        QTest::addColumn<int>("fromGrade");   // position chosen in 인문
        QTest::addColumn<int>("toPart");
        QTest::addColumn<QStringList>("grades");
        QTest::addColumn<int>("position");
        QTest::newRow("third of three to two grades") << 2 << 2 << QStringList{"2", "3"} << 1;
        QTest::newRow("second stays second") << 1 << 2 << QStringList{"2", "3"} << 1;
        QTest::newRow("first stays first") << 0 << 2 << QStringList{"2", "3"} << 0;
        QTest::newRow("any to the only grade") << 2 << 3 << QStringList{"1"} << 0;
        QTest::newRow("kept among three") << 2 << 1 << QStringList{"1", "2", "3"} << 2;
    }
    void gradePositionRules()
    {
        QFETCH(int, fromGrade);
        QFETCH(int, toPart);
        QFETCH(QStringList, grades);
        QFETCH(int, position);
        Picker p;
        p.choose(&p.grade, fromGrade);
        p.choose(&p.part, toPart - 1);
        p.picker->partChosen();
        QCOMPARE(items(&p.grade), grades);
        QCOMPARE(p.grade.currentIndex(), position);
    }

    // The class list keeps the position chosen before; past the new end no
    // class is chosen, or the last one, as the window's rules say.
    void classPositionRules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("fromClass");   // position in 인문 grade 3 (classes 1-4)
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("cls");
        const int none = int(kit::PickerRules::ClassPosition::KeepOrNone);
        const int last = int(kit::PickerRules::ClassPosition::KeepOrLast);
        QTest::newRow("kept") << none << "%d" << 1 << QStringList{"1", "2"} << 1 << 2;
        QTest::newRow("past the end: none") << none << "%d" << 3 << QStringList{"1", "2"} << -1 << 0;
        QTest::newRow("past the end: the last") << last << "%d" << 3 << QStringList{"1", "2"} << 1 << 2;
        QTest::newRow("two digits") << none << "%02d" << 0 << QStringList{"01", "02"} << 0 << 1;
    }
    void classPositionRules()
    {
        QFETCH(int, rule);
        QFETCH(QString, format);
        QFETCH(int, fromClass);
        QFETCH(QStringList, classes);
        QFETCH(int, position);
        QFETCH(int, cls);
        const QByteArray fmt = format.toLatin1();
        kit::PickerRules rules;
        rules.classPosition = kit::PickerRules::ClassPosition(rule);
        rules.classFormat = fmt.constData();
        Picker p(rules);
        p.choose(&p.grade, 2);
        p.picker->gradeChosen();
        p.choose(&p.cls, fromClass);
        p.picker->classChosen();
        p.choose(&p.part, 1);   // 자연: grade position 2 falls to 1 ("3"), classes 1-2
        p.picker->partChosen();
        QCOMPARE(items(&p.cls), classes);
        QCOMPARE(p.cls.currentIndex(), position);
        QCOMPARE(p.picker->chosenClass(), cls);
        QCOMPARE(p.picker->shown().cls, cls);
    }

    void aGradeWithoutAListLeavesTheClassesAlone()
    {
        Picker p;
        const QStringList before = items(&p.cls);
        QCOMPARE(p.picker->fillClasses(1, 0), 0);
        QCOMPARE(items(&p.cls), before);
    }

    // The combo has moved when its handler runs: what is left is the class
    // shown, handed over before any list changes; then the new one is entered.
    void aSwitchLeavesTheShownClassFirst()
    {
        Picker p;
        p.choose(&p.cls, 2);
        p.picker->classChosen();
        QCOMPARE(p.log, (QStringList{"leave 1-1-1 [1,2,3]", "enter 1-1-3"}));
        p.log.clear();
        p.choose(&p.part, 2);   // 예체: grade 1, classes 3-7, position 2 kept
        p.picker->partChosen();
        QCOMPARE(p.log, (QStringList{"leave 1-1-3 [1,2,3]", "enter 3-1-5"}));
        QCOMPARE(p.picker->shown().classText, std::string("5"));
        p.log.clear();
        p.choose(&p.part, 1);   // 자연 has no grade 1: its first grade, 2
        p.picker->partChosen();
        QCOMPARE(p.log, (QStringList{"leave 3-1-5 [3,4,5,6,7]", "enter 2-2-0"}));
    }

    // A class that could not be saved is not left: whichever list moved,
    // the three lists show it again and nothing is entered.
    void aSwitchWhoseLeaveFailsShowsTheShownClassAgain_data()
    {
        QTest::addColumn<int>("list");   // 0 part, 1 grade, 2 class
        QTest::addColumn<int>("item");
        QTest::newRow("part") << 0 << 2;
        QTest::newRow("grade") << 1 << 0;
        QTest::newRow("class") << 2 << 0;
    }
    void aSwitchWhoseLeaveFailsShowsTheShownClassAgain()
    {
        QFETCH(int, list);
        QFETCH(int, item);
        Picker p;
        p.choose(&p.grade, 2);
        p.picker->gradeChosen();
        p.choose(&p.cls, 3);
        p.picker->classChosen();   // 인문, grade 3, class 4
        p.log.clear();
        p.picker->leave = [](const kit::ClassChoice&) { throw std::runtime_error("not saved"); };
        QComboBox* boxes[] = {&p.part, &p.grade, &p.cls};
        p.choose(boxes[list], item);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, list == 0   ? p.picker->partChosen()
                                                     : list == 1 ? p.picker->gradeChosen()
                                                                 : p.picker->classChosen());
        QVERIFY(p.log.isEmpty());
        QCOMPARE(p.part.currentIndex(), 0);
        QCOMPARE(items(&p.grade), (QStringList{"1", "2", "3"}));
        QCOMPARE(p.grade.currentText(), QStringLiteral("3"));
        QCOMPARE(items(&p.cls), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(p.cls.currentText(), QStringLiteral("4"));
        QCOMPARE(p.picker->chosen(), p.picker->shown());
    }

    // A window choosing only a part and a grade: the same lists and
    // switches, never a class.
    void withoutAClassListOnlyPartAndGrade()
    {
        testsupport::ProgramFolder folder;
        data::yearContext().setMaxPartCount(2);
        data::yearContext().setPart({1, txt::fromUtf8("인문"), "", {{{1, 3}, {0, 0}, {1, 4}}}});
        data::yearContext().setPart({2, txt::fromUtf8("자연"), "", {{{1, 2}, {1, 2}, {1, 2}}}});
        QObject owner;
        QComboBox part, grade;
        kit::ClassPicker picker(&part, &grade, nullptr, &owner);
        QStringList log;
        picker.enter = [&](const kit::ClassChoice& c) { log << QStringLiteral("enter %1-%2-%3").arg(c.part).arg(c.grade).arg(c.cls); };
        picker.fillParts();
        QCOMPARE(picker.fillGrades(1, 1), 1);
        QCOMPARE(items(&grade), (QStringList{"1", "3"}));
        QCOMPARE(picker.fillClasses(1, 3, 0), -1);
        picker.showChosen();
        part.setCurrentIndex(1);
        picker.partChosen();
        QCOMPARE(log, (QStringList{"enter 1-3-0", "enter 2-2-0"}));
        QCOMPARE(picker.chosen().classText, std::string());
    }
};

QTEST_MAIN(TestClassPicker)
#include "tst_class_picker.moc"
