// What one reader of the chain makes of a file.
#pragma once

#include "data/sheet/sheet.h"

#include <string>

namespace sheet {

struct ReaderResult {
    enum class Outcome {
        Loaded,      // sheet holds the cells
        Declined,    // this reader cannot read it (message says why); the next one may
        Refused,     // the file was read and is refused (damaged, too large, a character
                     // code page 949 lacks): no other reader is asked
        Cancelled,   // the read was cancelled
    };
    Outcome outcome = Outcome::Declined;
    Sheet sheet;
    std::string message;   // why it was declined or refused (Korean, UTF-8)
    // Refused for what it holds (a cell with a character code page 949
    // lacks, a sheet too large to hold), not because it is damaged.
    bool forContent = false;

    bool loaded() const { return outcome == Outcome::Loaded; }
    static ReaderResult loadedWith(Sheet s)
    {
        ReaderResult r;
        r.outcome = Outcome::Loaded;
        r.sheet = std::move(s);
        return r;
    }
    static ReaderResult declined(std::string why) { return {Outcome::Declined, {}, std::move(why), false}; }
    static ReaderResult refused(std::string why) { return {Outcome::Refused, {}, std::move(why), false}; }
    static ReaderResult refusedFor(std::string why) { return {Outcome::Refused, {}, std::move(why), true}; }
    static ReaderResult cancelled() { return {Outcome::Cancelled, {}, {}, false}; }
};

}  // namespace sheet
