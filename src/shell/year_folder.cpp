#include "shell/year_folder.h"

#include "common/dbf/table.h"
#include "common/fileops.h"
#include "common/globals.h"
#include "common/text/cp949.h"
#include "setup/subject_table.h"

#include <array>
#include <cstdio>
#include <unistd.h>

namespace shell {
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

std::string yearFolderName(int year)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4ddata", year);
    return buf;
}

std::string yearFolderPath(int year) { return appDir + yearFolderName(year) + "/"; }

void copyReaderSettingsForYear(int year)
{
    const std::string copyName = "ReaderSet" + std::to_string(year) + ".ini";
    if (fileops::existsCaseInsensitive(iniDir, copyName)) return;
    std::string src = fileops::findCaseInsensitive(iniDir, "ReaderSet.ini");
    if (!src.empty()) fileops::copyFile(src, iniDir + copyName);
}

void PrepareYearDataFolder(int year, bool carryOver)
{
    if (::chdir(appDir.c_str()) != 0) { /* the copies below then fail quietly */ }
    const std::string folder = yearFolderPath(year);
    if (!fileops::exists(appDir + yearFolderName(year))) {
        fileops::createDirectory(folder);
        for (const std::string& name : fileops::listFiles(iniDir)) {
            const std::string source = "./ini/" + name;
            if (onSkipList(source)) continue;
            if (isTableName(source)) copyInto(iniDir, name, folder);
        }
        if (carryOver) {
            copyReaderSettingsForYear(year - 1);
            const std::string previous = yearFolderPath(year - 1);
            copyFound(previous, "carduser.dbf", folder + "carduser.dbf");
            copyFound(previous, "school.dbf", folder + "school.dbf");
            copyFound(iniDir, "bancode.dbf", folder + "bancode.dbf");
        }
    }
    for (const char* table : kDatTables) {
        const std::string dbfName = std::string(table) + ".dbf";
        if (fileops::existsCaseInsensitive(folder, dbfName)) continue;
        copyFound(appDir, std::string(table) + ".dat", folder + dbfName);
    }
}

void startupFallbackCopy()
{
    for (const std::string& name : fileops::listFiles(iniDir)) {
        if (!isTableName(iniDir + name)) continue;
        if (fileops::existsCaseInsensitive(dataDir, name)) continue;   // never overwrite a year's table
        copyInto(iniDir, name, dataDir);
    }
    copyReaderSettingsForYear(processYear - 1);
}

void refreshCardConfiguration()
{
    copyFound(appDir, "cardconfig.dat", iniDir + "cardconfig.dbf");
    copyFound(appDir, "oricardconfig.dat", iniDir + "oricardconfig.dbf");
}

void startupCleanups()
{
    setup::DeleteNamelessSubjects(dataDir);
    std::string zip = fileops::findCaseInsensitive(dataDir, "addrzipcode.dbf");
    if (!zip.empty()) fileops::removeFile(zip);
    for (const std::string& name : fileops::listFiles(appDir)) {
        if (name.size() < 5 || name[0] != '_') continue;
        if (txt::asciiUpper(name.substr(name.size() - 4)) != ".DBF") continue;
        fileops::removeFile(appDir + name);
    }
}

}  // namespace shell
