#include "scores/imports/import_window.h"

#include "base/fileops.h"
#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/progress.h"
#include "common/kit/result_report.h"
#include "common/system/file_dialog.h"
#include "common/system/guard.h"
#include "data/save_result.h"
#include "data/sheet/read_sheet.h"
#include "data/year_context.h"

#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>
#include <utility>
#include <vector>

namespace scores {

const char* const ImportWindow::kDialogTitle = "보고서형태유지를 해제한 후 액셀파일로 저장하여 읽어옵니다.";
const char* const ImportWindow::kFilter = "Excel files (*.[xX][lL][sS] *.[xX][lL][sS][xX]);;Any files (*)";
const char* const ImportWindow::kFileName = "*.xls";

namespace {

// The neistext folder of the program folder, however its name is cased.
std::string neisTextFolder()
{
    const std::string& app = data::yearContext().appDir();
    const std::string found = fileops::findCaseInsensitive(app, "neistext");
    return found.empty() ? app + "neistext" : found;
}

// The read's share of the progress bar; one step more is the window's own
// step that shows what was read.
constexpr int kReadSteps = 100;

bool namesExcelFile(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".xls") != std::string::npos;
}

}  // namespace

ImportWindow::ImportWindow(QWidget* parent) : frame::MdiChild(parent)
{
    Animate1 = kit::progressBar(this, "Animate1", {300, 60, 320, 44});
    Panel1 = kit::panel(this, "Panel1", "", {0, 0, 1000, 48});
    SpeedButton1 = kit::button(Panel1, "SpeedButton1", "닫기", {8, 4, 80, 40});
    SpeedButton2 = kit::button(Panel1, "SpeedButton2", "불러오기", {92, 4, 80, 40});
    SpeedButton3 = kit::button(Panel1, "SpeedButton3", "저장하기", {176, 4, 80, 40});
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) b->setFlat(true);
    CancelButton = kit::button(this, "CancelButton", "취소", {630, 66, 80, 32});
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (control_) control_->cancel();
    });
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, os::guard([this] { SpeedButton3Click(); }));
}

void ImportWindow::resizeEvent(QResizeEvent* event)
{
    frame::MdiChild::resizeEvent(event);
    Panel1->setGeometry(0, 0, width(), 48);
}

void ImportWindow::SpeedButton1Click() { close(); }

std::optional<std::string> ImportWindow::chooseSheetFile(StartFolder start)
{
    os::OpenFileRequest request;
    request.title = txt::fromUtf8(kDialogTitle);
    request.filter = kFilter;
    request.defaultExt = "xls";
    request.fileName = kFileName;
    // Set again before every dialog: the folder the user browsed to last
    // time is not where the next report is looked for.
    request.folder = start == StartFolder::NeisText ? neisTextFolder() : data::yearContext().dataDir();
    std::optional<std::string> path = os::fileDialog().getOpenFileName(request);
    if (!path || path->empty()) return std::nullopt;
    if (!namesExcelFile(fileops::baseName(*path))) {
        kit::showMessage("엑셀파일만 지원합니다.");
        return std::nullopt;
    }
    return path;
}

void ImportWindow::loadSheetFile(StartFolder start)
{
    if (reading_) return;
    const std::optional<std::string> path = chooseSheetFile(start);
    if (!path) return;

    sheet::SheetReadResult read;
    {
        kit::ProgressRun run(Animate1, "엑셀 파일을 읽고 있습니다", kReadSteps + 1);
        read = readSheet(*path, run);
        if (closeAfterRead_) {
            // Closed while it read: the read is over, the window goes.
            closeAfterRead_ = false;
            QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
            return;
        }
        if (read.cancelled) return;   // the window as it was

        // From here on the window changes: what it showed is no longer loaded.
        sheetLoaded_ = false;
        startLoad(QFile::decodeName(QByteArray::fromStdString(fileops::baseName(*path))));
        if (read.loaded) {
            if (!takeSheet(std::move(read.sheet))) return;
            run.setDone(kReadSteps + 1);
        }
    }
    if (!read.loaded) {
        os::showError(read.message);
        return;
    }
    sheetLoaded_ = true;
}

sheet::SheetReadResult ImportWindow::readSheet(const std::string& path, kit::ProgressRun& progress)
{
    // What the reading thread and the window share; the thread is joined
    // before this returns, so it never outlives the window.
    struct Job {
        sheet::ReadControl control;
        sheet::SheetReadResult result;
        std::atomic<bool> done{false};
    } job;
    std::thread reader([&job, path] {
        try {
            job.result = sheet::ReadSheetIntoGrid(path, {}, &job.control);
        } catch (const std::exception& e) {
            job.result = {};
            job.result.message = e.what();
        } catch (...) {
            job.result = {};
            job.result.message = "알 수 없는 오류가 발생했습니다.";
        }
        job.done.store(true, std::memory_order_release);
    });

    // Meanwhile only 취소 answers: the other controls wait, their own state kept.
    std::vector<std::pair<QWidget*, bool>> held;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == Animate1 || w == CancelButton) continue;
        held.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
    }
    reading_ = true;
    control_ = &job.control;
    CancelButton->setEnabled(true);
    CancelButton->show();
    CancelButton->raise();

    QEventLoop loop;
    QTimer tick;
    tick.setInterval(30);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        progress.setDone(job.control.permille() * kReadSteps / 1000);
        if (job.done.load(std::memory_order_acquire)) loop.quit();
    });
    tick.start();
    if (!job.done.load(std::memory_order_acquire)) loop.exec();
    tick.stop();
    // The loop may also end because the program quits: the read goes too.
    if (!job.done.load(std::memory_order_acquire)) job.control.cancel();
    reader.join();

    control_ = nullptr;
    reading_ = false;
    CancelButton->hide();
    for (auto& [w, enabled] : held) w->setEnabled(enabled);
    if (job.control.cancelled()) {
        sheet::SheetReadResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    progress.setDone(kReadSteps);
    return std::move(job.result);
}

void ImportWindow::FormCloseQuery(bool& canClose)
{
    if (reading_) {
        canClose = false;
        closeAfterRead_ = true;
        if (control_) control_->cancel();
        return;
    }
    frame::MdiChild::FormCloseQuery(canClose);
}

bool ImportWindow::loadedBeforeSave() const
{
    if (sheetLoaded_) return true;
    kit::beep();
    kit::showMessage("먼저 파일을 불러오세요");
    return false;
}

int ImportWindow::show(const data::Notice& notice) { return kit::show(notice); }

void ImportWindow::showSaveEnd(const data::SaveResult& result) { kit::showSaveResult(result); }

}  // namespace scores
