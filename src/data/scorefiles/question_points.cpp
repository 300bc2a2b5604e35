/*
 * Reads and keeps up the question point table dab.dbf through two record bindings. One maps the
 * four key fields to ExamSubjectKey as whole numbers; the other maps DAB, the fifty POINT fields,
 * ORAND and the totals to QuestionPointsRow as text. UpdateQuestionPoints opens the table for
 * writing and finds the first row of the key. It appends a row when none has the key, resets one
 * whose TSUM reads below 1, and reports what it did in a SaveResult that PointsChangeOf turns into
 * a PointsRowChange. LoadQuestionPoints selects every row that matches all four key fields and
 * reads both bindings from each.
 */
#include "data/scorefiles/question_points.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/text/numbers.h"
#include "data/record_binding.h"
#include "data/scorefiles/slot_checks.h"

namespace scorefiles {
namespace {

constexpr const char* kTable = "dab.dbf";

// The key of a row: part, grade, exam and subject, in table order.
const data::RecordBinding<ExamSubjectKey>& keyBinding()
{
    // Built once on first use. keyField and keyFields look the field names up here by member
    // pointer, so a renamed field changes only this list.
    static const auto b = data::RecordBinding<ExamSubjectKey>()
                              .number("SCODE", &ExamSubjectKey::part)
                              .number("HAK", &ExamSubjectKey::grade)
                              .number("GOSA", &ExamSubjectKey::exam)
                              .number("SGCODE", &ExamSubjectKey::subject);
    return b;
}

// The rest of a row, every field as its text.
const data::RecordBinding<QuestionPointsRow>& rowBinding()
{
    static const auto b = [] {
        data::RecordBinding<QuestionPointsRow> r;
        r.text("DAB", &QuestionPointsRow::answers);
        // POINT1 for q = 0 through POINT50 for q = 49, each bound to points[q] by a lambda that
        // captures q by value, so every binding keeps its own index.
        for (int q = 0; q < 50; ++q)
            r.textAt("POINT" + std::to_string(q + 1), [q](auto& row) -> auto& { return row.points[q]; },
                     data::Trim::Both);
        r.text("ORAND", &QuestionPointsRow::orand)
            .text("GEK", &QuestionPointsRow::objective, data::Trim::Both)
            .text("SIL", &QuestionPointsRow::performance, data::Trim::Both)
            .text("JU", &QuestionPointsRow::subjective, data::Trim::Both)
            .text("TSUM", &QuestionPointsRow::total, data::Trim::Both);
        return r;
    }();
    return b;
}

// Maps a key member to its bound field name; for example, &ExamSubjectKey::grade gives HAK.
const std::string& keyField(int ExamSubjectKey::*member) { return keyBinding().name(member); }

// The key fields joined for Table::locate, in table order.
const std::string& keyFields()
{
    // The member order here must match the value list that UpdateQuestionPoints passes to locate:
    // part, grade, exam, subject.
    static const std::string fields = keyBinding().keyNames(&ExamSubjectKey::part, &ExamSubjectKey::grade,
                                                            &ExamSubjectKey::exam, &ExamSubjectKey::subject);
    return fields;
}

}  // namespace

data::SaveResult UpdateQuestionPoints(const std::string& dataDir, const ExamSubjectKey& key)
{
    data::SaveResult out;
    out.fileName = kTable;
    try {
        dbf::Table table;
        table.open(dataDir, kTable, dbf::Table::Mode::ReadWrite);
        const auto keyFieldsOf = keyBinding().bind(table);
        const auto rowFields = rowBinding().bind(table);
        // Moving to the first row before locate makes the search start at the table's start, so
        // the earliest row with the key is the one found.
        table.first();
        if (!table.locate(keyFields(), {key.part, key.grade, key.exam, key.subject}, false)) {
            // Every field of the new row: the key, JU and TSUM 100, the rest empty.
            QuestionPointsRow row;
            // Every field not set here is an empty string, so the new row's points, DAB, ORAND,
            // GEK and SIL are written blank.
            row.subjective = "100";
            row.total = "100";
            table.append();
            keyFieldsOf.write(table, key);
            rowFields.write(table, row);
            table.post();
            out.written = 1;
            out.created = true;
        } else if (txt::readLeadingInteger(rowFields.read(table).total) < 1) {
            // The points emptied and the totals set; the key, the answers,
            // ORAND and SIL keep their bytes.
            QuestionPointsRow row;
            // writeOnly stores only the listed members. points is the default array of fifty empty
            // strings, so every POINT field is emptied. A TSUM of "0" reads 0 and is reset; "12"
            // reads 12, so the row is kept and written stays 0.
            row.objective = "0";
            row.subjective = "100";
            row.total = "100";
            table.edit();
            rowFields.writeOnly(table, row, row.points, row.objective, row.subjective, row.total);
            table.post();
            out.written = 1;
        }
    } catch (const dbf::Error& e) {
        // Clearing written and created makes PointsChangeOf report Kept for a failed update, even
        // when the failure came after append.
        out.outcome = data::SaveResult::Outcome::Failed;
        out.written = 0;
        out.created = false;
        out.notice = stopNotice(std::string("dab.dbf에 배점을 저장하지 못했습니다. ") + e.what());
    }
    return out;
}

PointsRowChange PointsChangeOf(const data::SaveResult& update)
{
    // created is checked first because an appended row also has written 1.
    if (update.created) return PointsRowChange::Appended;
    return update.written > 0 ? PointsRowChange::Reset : PointsRowChange::Kept;
}

std::vector<QuestionPointsRow> LoadQuestionPoints(const std::string& dataDir, const ExamSubjectKey& key)
{
    dbf::Table table;
    table.open(dataDir, kTable, dbf::Table::Mode::ReadOnly);
    const auto keyFieldsOf = keyBinding().bind(table);
    const auto rowFields = rowBinding().bind(table);
    // One equality condition per key field, with names taken from keyBinding so they stay in step
    // with the bound fields.
    const dbf::Conditions where = {{keyField(&ExamSubjectKey::part), dbf::Op::Equal, key.part},
                                   {keyField(&ExamSubjectKey::grade), dbf::Op::Equal, key.grade},
                                   {keyField(&ExamSubjectKey::exam), dbf::Op::Equal, key.exam},
                                   {keyField(&ExamSubjectKey::subject), dbf::Op::Equal, key.subject}};
    std::vector<QuestionPointsRow> rows;
    for (const dbf::Row& r : dbf::select(table, where)) {
        // rowBinding does not cover key, so key is filled from the key binding after the text
        // fields are read.
        QuestionPointsRow row = rowFields.read(r);
        row.key = keyFieldsOf.read(r);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace scorefiles
