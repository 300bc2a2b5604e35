#include "data/year_folder.h"

#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "data/subjects/subject_table.h"
#include "data/year_context.h"

#include <array>
#include <unistd.h>

namespace data {
namespace {

// Template files never copied into a new year folder: the school directory
// and the sibling programs' own work files. Matched as substrings of the
// source path, case as written.
constexpr std::array<const char*, 8> kSkipList = {
    "SCHDIR", "g-file", "Pdata", "RData", "RData_Imsi", "JData", "JData_Imsi", "CData"};

// Tables made from the program folder's .dat masters, restored when missing.
constexpr std::array<const char*, 6> kDatTables = {"imsigosa", "gconv", "jugan", "jugandab", "newdab", "or"};

bool onSkipList(const std::string& sourcePath)
{
    for (const char* s : kSkipList)
        if (sourcePath.find(s) != std::string::npos) return true;
    return false;
}

// A table name of the folder (the table layer's own files beside tables,
// journals and temporary files, are none).
bool isTableName(const std::string& path)
{
    return txt::asciiUpper(path).find(".DBF") != std::string::npos && !dbf::isOwnFileName(fileops::baseName(path));
}

// Copies a table as a reader of it sees it (under its lock, a save that
// died half done undone first), through the careful writer.
void copyTable(const std::string& src, const std::string& dst)
{
    std::string bytes;
    if (dbf::readTableFile(src, bytes)) (void)fileops::writeFileAtomic(dst, bytes);
}

// Copies name from folder src into folder dst (same name), overwriting.
void copyInto(const std::string& srcFolder, const std::string& name, const std::string& dstFolder)
{
    copyTable(srcFolder + name, dstFolder + name);
}

// Copies a file found without regard to case into dstPath; nothing when absent.
void copyFound(const std::string& srcFolder, const std::string& name, const std::string& dstPath)
{
    std::string src = fileops::findCaseInsensitive(srcFolder, name);
    if (!src.empty()) copyTable(src, dstPath);
}

}  // namespace

std::string yearFolderPath(int year) { return data::yearContext().appDir() + data::yearFolderName(year) + "/"; }

void setDataDirFromYear()
{
    data::YearContext& context = data::yearContext();
    context.setYear(context.processYear());
    if (!fileops::isDirectory(context.dataDir())) fileops::createDirectory(context.dataDir());
}

void copyReaderSettingsForYear(int year)
{
    const data::YearContext& context = data::yearContext();
    const std::string copyName = "ReaderSet" + std::to_string(year) + ".ini";
    if (fileops::existsCaseInsensitive(context.iniDir(), copyName)) return;
    std::string src = fileops::findCaseInsensitive(context.iniDir(), "ReaderSet.ini");
    if (!src.empty()) fileops::copyFile(src, context.iniDir() + copyName);
}

void PrepareYearDataFolder(int year, bool carryOver)
{
    const data::YearContext& context = data::yearContext();
    if (::chdir(context.appDir().c_str()) != 0) { /* the copies below then fail quietly */ }
    const std::string folder = yearFolderPath(year);
    if (!fileops::exists(context.appDir() + data::yearFolderName(year))) {
        fileops::createDirectory(folder);
        for (const std::string& name : fileops::listFiles(context.iniDir())) {
            const std::string source = "./ini/" + name;
            if (onSkipList(source)) continue;
            if (isTableName(source)) copyInto(context.iniDir(), name, folder);
        }
        if (carryOver) {
            copyReaderSettingsForYear(year - 1);
            const std::string previous = yearFolderPath(year - 1);
            copyFound(previous, "carduser.dbf", folder + "carduser.dbf");
            copyFound(previous, "school.dbf", folder + "school.dbf");
            copyFound(context.iniDir(), "bancode.dbf", folder + "bancode.dbf");
        }
    }
    for (const char* table : kDatTables) {
        const std::string dbfName = std::string(table) + ".dbf";
        if (fileops::existsCaseInsensitive(folder, dbfName)) continue;
        copyFound(context.appDir(), std::string(table) + ".dat", folder + dbfName);
    }
}

void startupFallbackCopy()
{
    const data::YearContext& context = data::yearContext();
    for (const std::string& name : fileops::listFiles(context.iniDir())) {
        if (!isTableName(context.iniDir() + name)) continue;
        if (fileops::existsCaseInsensitive(context.dataDir(), name)) continue;   // never overwrite a year's table
        copyInto(context.iniDir(), name, context.dataDir());
    }
    copyReaderSettingsForYear(context.processYear() - 1);
}

void refreshCardConfiguration()
{
    const data::YearContext& context = data::yearContext();
    copyFound(context.appDir(), "cardconfig.dat", context.iniDir() + "cardconfig.dbf");
    copyFound(context.appDir(), "oricardconfig.dat", context.iniDir() + "oricardconfig.dbf");
}

void startupCleanups()
{
    const data::YearContext& context = data::yearContext();
    data::DeleteNamelessSubjects(context);
    std::string zip = fileops::findCaseInsensitive(context.dataDir(), "addrzipcode.dbf");
    if (!zip.empty()) fileops::removeFile(zip);
    for (const std::string& name : fileops::listFiles(context.appDir())) {
        if (name.size() < 5 || name[0] != '_') continue;
        if (txt::asciiUpper(name.substr(name.size() - 4)) != ".DBF") continue;
        fileops::removeFile(context.appDir() + name);
    }
}

}  // namespace data
