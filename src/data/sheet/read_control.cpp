/*
 * Holds the cancel flag and progress share that a reading thread and the window both use. cancel()
 * sets the flag once and makes the eventfd readable, so waiters polling it wake up. report() only
 * ever raises the stored thousandths.
 */
#include "data/sheet/read_control.h"

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sheet {

ReadControl::ReadControl() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ReadControl::~ReadControl()
{
    if (fd_ >= 0) ::close(fd_);
}

void ReadControl::cancel()
{
    if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);   // stays readable: nobody reads it back
    }
}

void ReadControl::report(int permille)
{
    permille = std::clamp(permille, 0, 1000);
    int seen = permille_.load(std::memory_order_relaxed);
    // The loop retries only while another thread changed the value in between; a report at or
    // below the stored share leaves it unchanged.
    while (permille > seen && !permille_.compare_exchange_weak(seen, permille, std::memory_order_relaxed)) {
    }
}

}  // namespace sheet
