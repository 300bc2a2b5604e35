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

// The file name extension of a report written as format ("xls", "xlsx",
// "html"): a web page goes under an .xls name.
inline std::string reportExtension(const std::string& format) { return format == "html" ? "xls" : format; }
// The file name of report <name> written as format, as the window shows it.
inline QString reportFileName(const std::string& name, const QString& format)
{
    return QString::fromStdString(name + "." + reportExtension(format.toStdString()));
}

struct ImportFrame : testsupport::LoggedInFrame {
    template <class W>
    W* openWindow()
    {
        W* w = open<W>();
        testsupport::settle();
        return w;
    }
    // A report <name>.<format> in the program folder's neistext folder; an
    // "html" report is a web page saved under an .xls name, as the exports
    // often reach a school.
    std::string neisReport(const char* format, const std::string& rowsJson, const std::string& name)
    {
        const std::string path = prog + "neistext/" + name + "." + reportExtension(format);
        sheettest::writeSheet(format, path, rowsJson);
        return path;
    }
    // A damaged .xls at path: a list of 175 students whose records end
    // early (an end-of-file record where the 75th name stands), so a reader
    // that took what comes before it would load 74 of them.
    static std::string damagedSheet(const std::string& path)
    {
        std::string rows = R"([["번호", "성명", "국어"])";
        for (int n = 1; n <= 175; ++n)
            rows += ",[" + std::to_string(n) + ",\"학생" + std::to_string(n) + "\"," + std::to_string(50 + n % 50) + "]";
        sheettest::writeSheet("xls", path, rows + "]");
        std::string bytes = testsupport::readBytes(path);
        const std::string_view nameCell("\xFD\x00\x0A\x00", 4);   // a shared-string cell record
        std::size_t at = bytes.find(nameCell);
        for (int i = 1; i < 75 && at != std::string::npos; ++i) at = bytes.find(nameCell, at + 4);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) {
            bytes[at] = 0x0A;   // EOF
            bytes[at + 1] = 0x00;
        }
        testsupport::writeBytes(path, bytes);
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
