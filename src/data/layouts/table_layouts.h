// The layouts of the tables the program folder ships with, and the rows of
// their templates: defined once here, written by mktemplates at build time
// and used by every window that checks or creates one of these tables.
//
// Field names are upper-case ASCII or CP949 (학과명, 과목코드); texts of the
// template rows are CP949. Numeric fields of these tables hold small whole
// numbers and are N 4.0 unless a field says otherwise.
#pragma once

#include "base/dbf/field.h"

#include <string>
#include <vector>

namespace data {

// Records of a template, each a list of field values as text in field order.
using Rows = std::vector<std::vector<std::string>>;

inline constexpr int kTemplatePartCount = 20;       // partname.dbf, sebupart.dbf: parts 1..20
inline constexpr int kMajorsPerPart = 60;           // sebupart.dbf: majors 1..60 per part

// Year-folder tables (templates in the ini folder).
dbf::FieldList schoolFields();      // school.dbf, 44 fields
dbf::FieldList partnameFields();    // partname.dbf
dbf::FieldList subnameFields();     // subname.dbf
dbf::FieldList cTotbFields();       // c_totb.dbf
dbf::FieldList cSuntaekFields();    // c_suntaek.dbf
dbf::FieldList sebupartFields();    // sebupart.dbf
dbf::FieldList tcnameFields();      // tcname.dbf
dbf::FieldList studentFields();     // student.dbf
dbf::FieldList spctypeFields();     // spctype.dbf
dbf::FieldList dabFields();         // dab.dbf (question point table)

// National lists and the school directory.
dbf::FieldList subcodeFields();     // subcode.dbf and its master subcode.dat: 과목코드 C9, 과목명 C46
dbf::FieldList partcodeFields();    // PARTCODE.DBF: 학과명 C29, 학과코드 C11
dbf::FieldList schdirFields();      // SCHDIR.DBF (ini folder)

// Tables whose contents belong to the suite's other programs (bancode.dbf,
// the card configurations, the .dat masters of the year tables): this
// program only copies them, so it ships them as empty valid tables.
dbf::FieldList opaqueFields();

// Template contents.
Rows schoolTemplateRows();     // one record: a new school before its first edit
Rows partnameTemplateRows();   // parts 1..20 in order, names and codes empty, class numbers 0
Rows sebupartTemplateRows();   // (part 1..20) x (number 1..60), names empty, in part/number order
Rows cTotbTemplateRows();      // "0" 미포함, "1" 포함
Rows cSuntaekTemplateRows();   // "0" 일반과목, "1" 예체능과목
Rows spctypeTemplateRows();    // special-student kinds 2..6 with their names
Rows subcodeSampleRows();      // a small sample of the national subject list
Rows partcodeSampleRows();     // a small sample of the national department list
Rows schdirSampleRows();       // a small fictional school directory

}  // namespace data
