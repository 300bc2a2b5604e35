// The frame the import window tests run in: a program folder logged into
// 2024 inside an MDI frame, a window opened as its menu item opens it,
// reports written by the tests' generator, 불러오기 and 저장하기 clicked as
// the user does, and what the lists and message boxes show.
#pragma once

#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "data/sheet_files.h"
#include "scores/imports/import_window.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"
#include "tools/test_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <initializer_list>
#include <string>
#include <vector>

namespace importtest {

struct ImportFrame : testsupport::LoggedInFrame {
    template <class W>
    W* openWindow()
    {
        W* w = open<W>();
        testsupport::settle();
        return w;
    }
    // A report <name>.<format> in the program folder's neistext folder.
    std::string neisReport(const char* format, const std::string& rowsJson, const std::string& name)
    {
        const std::string path = prog + "neistext/" + name + "." + format;
        sheettest::writeSheet(format, path, rowsJson);
        return path;
    }
    // A damaged .xls at path: the compound document's signature, then
    // nothing a reader can take.
    static std::string damagedSheet(const std::string& path)
    {
        testsupport::writeBytes(path, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "cut short");
        return path;
    }
    // 불러오기, the open dialog answering with path.
    void load(scores::ImportWindow* w, const std::string& path)
    {
        files.setNextFileName(path);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    }
    // 저장하기, answering the question as given.
    void save(scores::ImportWindow* w, int answer = os::IDYES)
    {
        sys.pushAnswer(answer);
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    }
    void setGosakind(const char* value) { ini::Profile(prog + "ini/KvWin.ini").writeString("gosa", "gosakind", value); }
    // A list's items (CP949).
    static std::vector<std::string> items(const QComboBox* box)
    {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i) out.push_back(txt::fromQString(box->itemText(i)));
        return out;
    }
    const os::ScriptedPlatform::Box& lastBox() const { return sys.boxes.back(); }
};

// Texts in CP949, given in UTF-8.
inline std::vector<std::string> k(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> out;
    for (const char* s : utf8) out.push_back(txt::fromUtf8(s));
    return out;
}

}  // namespace importtest
