// What the window holds over a read that runs on another thread: a flag that
// ends it and the share of it that is done.
//
//   sheet::ReadControl control;
//   std::thread reading([&] { result = sheet::ReadSheetIntoGrid(path, {}, &control); });
//   ... control.cancel();           // from the window's thread: the read ends within a second
//   ... control.permille();         // 0..1000, for the progress bar
//
// A process the read started (the .xls reader, a converter) waits on
// wakeFd() beside its own end, so a cancel reaches it at once.
#pragma once

#include <atomic>

namespace sheet {

class ReadControl {
public:
    ReadControl();
    ~ReadControl();
    ReadControl(const ReadControl&) = delete;
    ReadControl& operator=(const ReadControl&) = delete;

    // Asks the read to end; any thread, any number of times.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Readable once cancelled (-1 when none could be made: then waiters look
    // at cancelled() every few milliseconds).
    int wakeFd() const { return fd_; }

    // How much of the read is done, in thousandths; only grows.
    void report(int permille);
    int permille() const { return permille_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<int> permille_{0};
    int fd_ = -1;
};

// A read's control, or none: the readers ask through these.
inline bool cancelled(const ReadControl* control) { return control && control->cancelled(); }
inline void report(ReadControl* control, int permille)
{
    if (control) control->report(permille);
}

}  // namespace sheet
