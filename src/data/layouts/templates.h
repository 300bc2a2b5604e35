// The tables a program folder ships with: the template tables of its ini
// folder (copied into every new year folder) and the .dat masters beside the
// executable. Written at build time by mktemplates; the same bytes each time.
#pragma once

#include "base/dbf/field.h"
#include "data/layouts/table_layouts.h"

#include <string>
#include <vector>

namespace data {

struct TemplateFile {
    std::string path;        // relative to the program folder: "ini/school.dbf", "subcode.dat"
    dbf::FieldList fields;
    Rows rows;
};

// Every table of the program folder, in the order they are written.
std::vector<TemplateFile> programFolderTemplates();

// Writes every table of programFolderTemplates() into folder (creating the
// folder and its ini folder), replacing files of the same names. Throws
// dbf::Error or std::filesystem::filesystem_error on a failure.
void writeProgramFolderTemplates(const std::string& folder);

}  // namespace data
