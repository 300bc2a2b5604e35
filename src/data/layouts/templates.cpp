#include "data/layouts/templates.h"

#include "base/dbf/table.h"

#include <filesystem>

namespace data {

std::vector<TemplateFile> programFolderTemplates()
{
    std::vector<TemplateFile> files = {
        // ini folder: the year folder's templates (lower-case names), the
        // school directory and the national department list.
        {"ini/school.dbf", schoolFields(), schoolTemplateRows()},
        {"ini/partname.dbf", partnameFields(), partnameTemplateRows()},
        {"ini/subname.dbf", subnameFields(), {}},
        {"ini/sebupart.dbf", sebupartFields(), sebupartTemplateRows()},
        {"ini/tcname.dbf", tcnameFields(), {}},
        {"ini/student.dbf", studentFields(), {}},
        {"ini/c_totb.dbf", cTotbFields(), cTotbTemplateRows()},
        {"ini/c_suntaek.dbf", cSuntaekFields(), cSuntaekTemplateRows()},
        {"ini/spctype.dbf", spctypeFields(), spctypeTemplateRows()},
        {"ini/dab.dbf", dabFields(), {}},
        {"ini/PARTCODE.DBF", partcodeFields(), partcodeSampleRows()},
        {"ini/SCHDIR.DBF", schdirFields(), schdirSampleRows()},
        {"ini/bancode.dbf", opaqueFields(), {}},
        {"ini/cardconfig.dbf", opaqueFields(), {}},
        {"ini/oricardconfig.dbf", opaqueFields(), {}},
        // program folder: the national subject list's master.
        {"subcode.dat", subcodeFields(), subcodeSampleRows()},
    };
    // Masters of the year tables and the card configurations, kept by the
    // suite's other programs.
    for (const char* name : {"imsigosa", "gconv", "jugan", "jugandab", "newdab", "or",
                             "cardconfig", "oricardconfig"})
        files.push_back({std::string(name) + ".dat", opaqueFields(), {}});
    return files;
}

void writeProgramFolderTemplates(const std::string& folder)
{
    const std::filesystem::path root(folder);
    std::filesystem::create_directories(root / "ini");
    for (const TemplateFile& f : programFolderTemplates())
        dbf::createTable((root / f.path).string(), f.fields, f.rows);
}

}  // namespace data
