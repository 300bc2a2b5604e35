// What the set-up window tests do as a user: type into a string grid's
// cells, pick an item of a part list, and let queued closes and deletes run.
#pragma once

#include "common/kit/string_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>

namespace testsupport {

inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Key events carrying their text (Hangul included), one per character.
inline void typeKeys(QWidget* w, const QString& text)
{
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Types text into a cell as the user does: the first key opens the editor,
// Enter ends it.
inline void typeInto(kit::StringGrid* g, int col, int row, const QString& text)
{
    g->setFocus();
    g->selectCell(col, row);
    typeKeys(g, text.left(1));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != g);
    typeKeys(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

// The user picks item `index` of a list.
inline void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

}  // namespace testsupport
