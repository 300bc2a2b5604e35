// The owner of partname.dbf: one row per part number 1..20 with the part's
// name, its national department code and the first and last class of each
// grade (layout: data::partnameFields()). Rows come from the template and
// are only edited in place: a part without a row cannot be stored.
#pragma once

#include "data/parts/part_row.h"

#include <array>
#include <string>
#include <vector>

namespace data {

class YearContext;

// Whether the year folder holds partname.dbf (the name's case aside).
bool partTableExists(const YearContext& year);

// Every live row of partname.dbf in file order. Throws dbf::Error.
std::vector<PartRow> readPartRows(const YearContext& year);

// The rows whose part number lies in 1..maxPartCount into the year context
// (YearContext::setPart: names, codes and class ranges); other rows are
// skipped and parts no row fills keep what they held. Returns false when
// the file is not there; a damaged table throws dbf::Error.
bool loadParts(YearContext& year);

// The width in bytes of PARTNAME as the year's partname.dbf has it (what a
// typed part name may take). Throws dbf::Error.
int partNameWidth(const YearContext& year);

// Writes each row over the table's row of the same part number (name and
// code cut to their widths), all or nothing: the file holds either the old
// rows or the new ones. Rows whose part has no row in the table are
// skipped; returns how many rows were written. Throws dbf::Error.
int writePartRows(const YearContext& year, const std::vector<PartRow>& rows);

}  // namespace data
