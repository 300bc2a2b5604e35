// A year context of a benchmark's own: its program folder is the given
// folder, and the year folder inside it (2024data/) exists.
#pragma once

#include "data/year_context.h"

#include <filesystem>
#include <string>

namespace bench {

inline data::YearContext yearIn(const std::string& folder)
{
    data::YearContext year;
    year.setProgramFolder(folder);
    year.setYear(2024);
    std::filesystem::create_directories(year.dataDir());
    return year;
}

}  // namespace bench
