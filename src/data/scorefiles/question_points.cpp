#include "data/scorefiles/question_points.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/scorefiles/slot_checks.h"

namespace scorefiles {
namespace {

constexpr const char* kTable = "dab.dbf";
constexpr const char* kKeyFields = "SCODE;HAK;GOSA;SGCODE";

std::string pointField(int q) { return "POINT" + std::to_string(q); }

}  // namespace

data::SaveResult UpdateQuestionPoints(const std::string& dataDir, const ExamSubjectKey& key)
{
    data::SaveResult out;
    out.fileName = kTable;
    try {
        dbf::Table table;
        table.open(dataDir, kTable, dbf::Table::Mode::ReadWrite);
        table.first();
        if (!table.locate(kKeyFields, {key.part, key.grade, key.exam, key.subject}, false)) {
            table.append();
            table.setString("SCODE", std::to_string(key.part));
            table.setString("HAK", std::to_string(key.grade));
            table.setString("GOSA", std::to_string(key.exam));
            table.setString("SGCODE", std::to_string(key.subject));
            table.setString("DAB", "");
            for (int q = 1; q <= 50; ++q) table.setString(pointField(q), "");
            for (const char* f : {"ORAND", "GEK", "SIL"}) table.setString(f, "");
            table.setString("JU", "100");
            table.setString("TSUM", "100");
            table.post();
            out.written = 1;
            out.created = true;
        } else if (txt::readLeadingInteger(table.asString("TSUM")) < 1) {
            table.edit();
            for (int q = 1; q <= 50; ++q) table.setString(pointField(q), "");
            table.setString("GEK", "0");
            table.setString("JU", "100");
            table.setString("TSUM", "100");
            table.post();
            out.written = 1;
        }
    } catch (const dbf::Error& e) {
        out.outcome = data::SaveResult::Outcome::Failed;
        out.written = 0;
        out.created = false;
        out.notice = stopNotice(std::string("dab.dbf에 배점을 저장하지 못했습니다. ") + e.what());
    }
    return out;
}

PointsRowChange PointsChangeOf(const data::SaveResult& update)
{
    if (update.created) return PointsRowChange::Appended;
    return update.written > 0 ? PointsRowChange::Reset : PointsRowChange::Kept;
}

std::vector<QuestionPointsRow> LoadQuestionPoints(const std::string& dataDir, const ExamSubjectKey& key)
{
    dbf::Table table;
    table.open(dataDir, kTable, dbf::Table::Mode::ReadOnly);
    const dbf::Conditions where = {{"SCODE", dbf::Op::Equal, key.part},
                                   {"HAK", dbf::Op::Equal, key.grade},
                                   {"GOSA", dbf::Op::Equal, key.exam},
                                   {"SGCODE", dbf::Op::Equal, key.subject}};
    std::vector<QuestionPointsRow> rows;
    for (const dbf::Row& r : dbf::select(table, where)) {
        QuestionPointsRow row;
        row.key = {.exam = r.asInteger("GOSA"),
                   .part = r.asInteger("SCODE"),
                   .grade = r.asInteger("HAK"),
                   .subject = r.asInteger("SGCODE")};
        row.answers = r.asString("DAB");
        for (int q = 1; q <= 50; ++q) row.points[q - 1] = r.asTrimmed(pointField(q));
        row.orand = r.asString("ORAND");
        row.objective = r.asTrimmed("GEK");
        row.performance = r.asTrimmed("SIL");
        row.subjective = r.asTrimmed("JU");
        row.total = r.asTrimmed("TSUM");
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace scorefiles
