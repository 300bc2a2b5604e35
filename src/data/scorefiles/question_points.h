// The owner of dab.dbf, the question point table of the year folder: one row
// per part (SCODE), grade (HAK), exam (GOSA) and subject (SGCODE) with the
// answer key DAB, POINT1..POINT50, ORAND and the totals GEK, SIL, JU, TSUM.
// The table comes with the year folder's templates; its field types and
// widths are whatever that table has: the key is read and written as whole
// numbers, every other field as text.
#pragma once

#include "data/save_result.h"
#include "data/scorefiles/score_layouts.h"

#include <array>
#include <string>
#include <vector>

namespace scorefiles {

// What the written-exam import's save did to the row of its key.
enum class PointsRowChange {
    Appended,   // no row had the key: a row with JU and TSUM 100, the rest empty
    Reset,      // the row's TSUM was below 1: points emptied, GEK 0, JU and TSUM 100
    Kept,       // the row's TSUM is 1 or more: left as it is
};

// Adds or resets the row of key in dataDir/dab.dbf (the first row with the
// key, the keys compared as whole numbers). A row whose TSUM, read by its
// leading integer, is 1 or more is kept: no second row is added. The result
// has written 1 for a row appended (created) or reset, 0 for a row kept; a
// table that cannot be written fails the update, the notice (no caption)
// saying why.
data::SaveResult UpdateQuestionPoints(const std::string& dataDir, const ExamSubjectKey& key);
// What an update did to the row, from its result.
PointsRowChange PointsChangeOf(const data::SaveResult& update);

// One row as stored: every field as its text (numbers trimmed, DAB and ORAND
// without trailing blanks; a blank field is "").
struct QuestionPointsRow {
    ExamSubjectKey key;
    std::string answers;                 // DAB (CP949)
    std::array<std::string, 50> points;  // POINT1..POINT50
    std::string orand, objective, performance, subjective, total;   // ORAND GEK SIL JU TSUM
};

// Every row of key in table order. Throws dbf::Error when the table cannot
// be read.
std::vector<QuestionPointsRow> LoadQuestionPoints(const std::string& dataDir, const ExamSubjectKey& key);

}  // namespace scorefiles
