// What the four NEIS import windows share: the open dialog and its name
// test, the read of the chosen file through the reader chain with counted
// progress and a 취소 button, the loaded state, the refusal of a save before
// anything was loaded, the messages of the import logic and the report at
// the end of a save.
//
// The file is read on a thread of its own while the window's thread goes on
// turning the event loop: the window repaints and can be moved, its other
// controls wait (disabled) until the read ends, and 취소 (or closing the
// window) ends the read within a second, the converters it started
// included. A cancelled read leaves the window as it was.
//
// The tool row (닫기, 불러오기, 저장하기) is the base's too; a window adds its
// own widgets and handlers after it.
//
//   class TmyImport : public scores::ImportWindow {
//       void startLoad(const QString& fileName) override;   // caption, Label4, grid emptied
//       bool takeSheet(sheet::Sheet sheet) override;         // parse and show; false: stopped
//       void SpeedButton2Click() override { loadSheetFile(StartFolder::NeisText); }
//       void SpeedButton3Click() override {
//           if (!loadedBeforeSave()) return;
//           ... if (show(question) != os::IDYES) return; ... showSaveEnd(result);
//       }
//   };
#pragma once

#include "common/frame.h"
#include "data/notice.h"
#include "data/sheet/read_sheet.h"
#include "data/sheet/sheet.h"

#include <optional>
#include <string>

namespace data {
struct SaveResult;
}

namespace kit {
class ProgressBar;
class ProgressRun;
}  // namespace kit

class QLabel;
class QPushButton;
class QResizeEvent;

namespace scores {

class ImportWindow : public frame::MdiChild {
    Q_OBJECT
public:
    // True once a load has read and shown a file; a later load that fails
    // after it began changing the window clears it (a cancelled dialog or a
    // refused name changes nothing).
    bool sheetLoaded() const { return sheetLoaded_; }

    // Counted progress of a load or a save (hidden while nothing runs).
    kit::ProgressBar* Animate1 = nullptr;
    // 취소: ends the read of a load (shown while a file is read).
    QPushButton* CancelButton = nullptr;
    // True while a file is being read.
    bool reading() const { return reading_; }

    // The tool row across the top, its flat buttons each calling its handler.
    QLabel* Panel1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;   // 닫기
    QPushButton* SpeedButton2 = nullptr;   // 불러오기
    QPushButton* SpeedButton3 = nullptr;   // 저장하기

    void SpeedButton1Click();                 // closes the window
    virtual void SpeedButton2Click() = 0;     // the window's load
    virtual void SpeedButton3Click() = 0;     // the window's save

    // The open dialog's texts.
    static const char* const kDialogTitle;   // "보고서형태유지를 해제한 후 액셀파일로 저장하여 읽어옵니다."
    static const char* const kFilter;        // .xls and .xlsx in any case, then any file
    static const char* const kFileName;      // "*.xls"

protected:
    explicit ImportWindow(QWidget* parent = nullptr);

    // Panel1 across the window's width.
    void resizeEvent(QResizeEvent* event) override;

    // Where the open dialog starts.
    enum class StartFolder {
        NeisText,     // the program folder's neistext folder
        YearFolder,   // the processing year's data folder
    };

    // The load of 불러오기: the open dialog (a cancel or an empty name ends
    // it), the name test (a name without ".xls", in any case: "엑셀파일만
    // 지원합니다."), then the reader chain under counted progress (취소 ends
    // it and the load with it), then startLoad and takeSheet. A file no
    // reader can read is told as the error it is, and nothing is loaded.
    void loadSheetFile(StartFolder start);

    // The window's own steps of a load, in this order:
    // the file is chosen: caption, file name label, the grid emptied (the
    // name without its folder);
    virtual void startLoad(const QString& fileName) = 0;
    // the file was read: parse and show it; false when the load stops (the
    // window has told why).
    virtual bool takeSheet(sheet::Sheet sheet) = 0;

    // The first step of every save: false, after a beep and "먼저 파일을
    // 불러오세요", when nothing is loaded.
    bool loadedBeforeSave() const;

    // A close asked for while a file is read ends the read; the window
    // closes once it has ended.
    void FormCloseQuery(bool& canClose) override;

    // A message of the import logic, shown as it stands; the answer
    // (os::IDOK, os::IDYES, ...).
    static int show(const data::Notice& notice);
    // The end of a save, handed over as the import logic gave it: a save
    // that stopped shows why; one that ran shows its result report (what it
    // wrote, what it skipped by reason) under the caption and flags of its
    // end message, or (the semester grades, which have no report) its end
    // message.
    static void showSaveEnd(const data::SaveResult& result);

private:
    // The chosen file (file system bytes), or nullopt when the load ends here.
    std::optional<std::string> chooseSheetFile(StartFolder start);
    // The reader chain on its own thread, the event loop turning meanwhile.
    sheet::SheetReadResult readSheet(const std::string& path, kit::ProgressRun& progress);

    bool sheetLoaded_ = false;
    bool reading_ = false;
    bool closeAfterRead_ = false;
    sheet::ReadControl* control_ = nullptr;   // of the read that runs
};

}  // namespace scores
