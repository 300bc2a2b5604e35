// ReaderSet.ini in the ini folder: the card reader's model and serial-line
// settings, one section [Set], every value a list index as decimal text
// (OmrCount: the number of card kinds, list index + 1). Shared with the
// suite's card-reader programs.
#pragma once

#include "base/settings/profile.h"

#include <string>

namespace ini {

struct ReaderSettings {
    int reader = -1;   // -1: none chosen
    int port = -1;
    int baud = -1;
    int parity = 1;    // EVEN
    int databit = 0;   // seven
    int stopbit = 1;   // two
    int omrCount = 1;
};

class ReaderSet {
public:
    static constexpr const char* kFileName = "ReaderSet.ini";

    explicit ReaderSet(std::string path);
    static ReaderSet inFolder(const std::string& iniDir);   // iniDir + "ReaderSet.ini"

    // All seven keys; an absent or non-integer value reads as the default
    // of ReaderSettings (those of the school window).
    ReaderSettings read() const;
    void write(const ReaderSettings& settings);   // all seven keys in one replacement of the file

    // [Set] Reader as text, "1" when absent (the card-reader choosers), and
    // as an integer, 0 when absent (start-up).
    std::string readerText() const;
    int readerCode() const;

private:
    Profile profile_;
};

}  // namespace ini
