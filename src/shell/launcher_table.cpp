/*
 * Holds the fixed tables behind the menu and toolbar items that start programs or open web
 * entries. A launch row names its item, the item that owns its program (its key), the program path
 * and an argument text, with further flags on some rows. A row whose key is another item leaves
 * its program empty and shares the owner's. findLaunchRow and findWebRow look rows up by item,
 * defaultProgramPath gives a program only for an owning row, and launchArguments splits a row's
 * argument text into separate arguments.
 */
#include "shell/launcher_table.h"

namespace shell {
namespace {

// In the table it fills the fifth field of NScanSurvey and OMR2; N54 passes false there and sets
// the field after it.
constexpr bool P = true;   // only when present

// One row per item; rows sharing a program name the owning item as key.
constexpr LaunchRow kLaunchRows[] = {
    // 기초작업
    {"CS1", "CS1", "kvcardcopy.exe"},
    {"N80", "N80", "bin/kvachieve.exe"},
    {"OMR1", "OMR1", "kvomrconf.exe"},
    {"N50", "N50", "kvweight.exe"},
    {"N61", "N61", "kvperfstat.exe"},
    {"N1", "N1", "kvteacher.exe"},
    {"SA1", "SA1", "kvsaname.exe"},
    // NEIS호환작업
    {"N118", "N118", "kvsubinfo.exe"},
    {"N96", "N96", "kvcsvread.exe"},
    {"N24", "N24", "kvkeyread.exe"},
    {"N44", "N44", "kvperfclass.exe"},
    {"N26", "N26", "kvexamclass.exe"},
    {"N74", "N74", "kvsemread.exe"},
    {"N76", "N76", "kvlistread.exe"},
    {"N93", "N93", "kvkeyfile.exe"},
    {"N94", "N94", "kvanswerfile.exe"},
    {"AdvToolButton6", "N94", ""},
    {"N95", "N95", "kvscorecsv.exe"},
    {"N109", "N109", "kvperfcsv.exe"},
    {"N14", "N14", "kvsemfile.exe"},
    // 입력하기
    {"CutItem", "CutItem", "kvclassload.exe"},
    {"AdvToolButton5", "CutItem", ""},
    {"N59", "N59", "kvrawedit.exe"},
    {"AdvToolButton2", "N59", ""},
    {"N83", "N83", "kvperfload.exe"},
    {"N2", "N2", "kvabsentcalc.exe"},
    {"N34", "N34", "kvperfmerge.exe"},
    {"N143", "N143", "kvhelpertext.exe"},
    // 처리하기
    {"N138", "N138", "kvextract.exe"},
    {"N22", "N22", "kvconvert.exe"},
    {"N11", "N11", "kvexamtotal.exe"},
    {"N73", "N73", "kvsum.exe"},
    {"N4", "N4", "kvtalent.exe"},
    {"N127", "N127", "kvtalentuser.exe"},
    {"N84", "N84", "kvaward.exe"},
    {"N15", "N15", "kvmajorrank.exe"},
    {"N115", "N115", "kvmergeabsent.exe"},
    {"N116", "N116", "kvmergerank.exe"},
    {"N117", "N117", "kvmergeavg.exe"},
    {"N18", "N18", "kvgraderank.exe"},
    {"N19", "N19", "kvclassassign.exe"},
    {"N69", "N69", "kvrecord.exe"},
    {"N37", "N37", "kvfreshman.exe"},
    {"N120", "N120", "kvlevelclass.exe"},
    {"N146", "N146", "kvuserrank.exe"},
    {"N79", "N79", "kvlangtest.exe"},
    {"N123", "N123", "kvscoretext.exe"},
    {"N124", "N124", "kvregtext.exe"},
    {"N126", "N126", "kvsheetconv.exe"},
    // 인쇄하기
    {"N30", "N30", "kvclasslist.exe"},
    {"N132", "N132", "kvrgclasslist.exe"},
    {"N133", "N133", "kvrgsemsubject.exe"},
    {"N134", "N134", "kvrgsemall.exe"},
    {"N135", "N135", "kvrgreport.exe"},
    {"N140", "N140", "kvrgclassrank.exe"},
    {"N147", "N147", "kvrgsubjrank.exe"},
    {"N144", "N144", "kvrgbound.exe"},
    {"N148", "N148", "kvrgtiecomp.exe"},
    {"N149", "N149", "kvrgchange.exe"},
    {"N151", "N151", "kvrgtiedetail.exe"},
    {"N82", "N82", "kvacreport.exe"},
    {"N85", "N85", "kvacsemsubject.exe"},
    {"N86", "N86", "kvacclass.exe"},
    {"N88", "N88", "kvacsemall.exe"},
    {"N_jipilbanp", "N_jipilbanp", "kvsemall.exe"},
    {"N107", "N_jipilbanp", ""},
    {"N_sudan", "N_sudan", "kvsemsubject.exe"},
    {"N113", "N113", "kvreportcard.exe"},
    {"N31", "N31", "kvsubjlist.exe"},
    {"N36", "N36", "kvslip.exe"},
    {"N89", "N89", "kvstatgrade.exe"},
    {"N90", "N90", "kvstatpart.exe"},
    {"N33", "N33", "kvpersonal.exe"},
    {"N51", "N51", "kvpersonalsum.exe"},
    {"N66", "N66", "kvwpreport.exe"},
    {"N39", "N39", "kvclassrank.exe"},
    {"N46", "N46", "kvclasspct.exe"},
    {"N43", "N43", "kvsubjroll.exe"},
    {"N45", "N45", "kvpartroll.exe"},
    {"N103", "N103", "kvmergesubjroll.exe"},
    {"N105", "N105", "kvmergepartroll.exe"},
    {"N106", "N106", "kvarealist.exe"},
    {"N108", "N108", "kvprogress.exe"},
    {"N87", "N87", "kvgradescore.exe"},
    {"N48", "N48", "kvmissing.exe"},
    {"N42", "N42", "kvabsentprint.exe"},
    {"N28", "N28", "kvminmax.exe"},
    {"N32", "N32", "kvtransferprint.exe"},
    {"N150", "N150", "kvtalentprint.exe"},
    {"N47", "N47", "kvauxbook.exe"},
    {"N49", "N49", "kvenvelope.exe"},
    {"N75", "N75", "kvnameclass.exe"},
    {"N104", "N104", "kvnamepart.exe"},
    {"N17", "N17", "kvnamesort.exe"},
    {"N16", "N16", "kvpersonaldata.exe"},
    {"N99", "N99", "kvcertificate.exe"},
    {"N114", "N114", "kvhandrecord.exe"},
    {"N142", "N142", "kvofficestat.exe"},
    // 기타
    {"N310", "N310", "kvdiagnose.exe", "0"},
    {"N311", "N310", "", "2"},
    {"N91", "N91", "kvretest.exe"},
    {"N63", "N63", "kvnational.exe"},
    {"Email2", "Email2", "kvemail.exe"},
    {"N54", "N54", "/usr/bin/gnome-calculator", "", false, true},
    {"Email1", "Email1", "kvmail.exe"},
    {"N128", "N128", "kvcounter.exe"},
    {"N129", "N129", "bin/kvsurvey.exe"},
    {"NScanSurvey", "NScanSurvey", "bin/kvsurveyscan.exe", "", P},
    {"OMR2", "OMR2", "bin/kvscansend.exe", "", P},
    {"Objection_Viewer", "Objection_Viewer", "bin/kvobjection.exe"},
};

// Three rows, looked up by item through findWebRow; N68 and AdvToolButton3 share the second field
// "Web".
constexpr WebRow kWebRows[] = {
    {"N68", "Web", "Home"},
    {"AS1", "Remote", "RemoteDownload"},   // the address the login dialog's remote support falls back to
    {"AdvToolButton3", "Web", "Help"},
};

}  // namespace

// The span covers the static array and so stays valid for the program's whole run.
std::span<const LaunchRow> launchRows() { return kLaunchRows; }

const LaunchRow* findLaunchRow(std::string_view item)
{
    // Rows are scanned in table order and the first exact, case-sensitive match of the item is
    // returned; an unknown item gives null.
    for (const LaunchRow& row : kLaunchRows)
        if (row.item == item) return &row;
    return nullptr;
}

std::string_view defaultProgramPath(std::string_view key)
{
    // The key is looked up as an item. "N94" gives "kvanswerfile.exe", while "AdvToolButton6"
    // gives an empty path because its row names N94 as key, and an unknown key also gives empty.
    const LaunchRow* owner = findLaunchRow(key);
    return owner && owner->key == owner->item ? owner->program : std::string_view();
}

// Arguments are split on spaces, with runs of spaces collapsing: " a  b " gives "a" and "b",
// N311's "2" gives one argument, and an empty text gives none.
std::vector<std::string> launchArguments(const LaunchRow& row)
{
    std::vector<std::string> args;
    std::string_view rest = row.args;
    while (!rest.empty()) {
        const auto start = rest.find_first_not_of(' ');
        // A text of spaces only ends here with nothing added.
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const auto end = rest.find(' ');
        args.emplace_back(rest.substr(0, end));
        // The rest keeps the space after the argument for the next find_first_not_of to skip; no
        // space left means this was the last argument.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    return args;
}

std::span<const WebRow> webRows() { return kWebRows; }

const WebRow* findWebRow(std::string_view item)
{
    // Same scan as findLaunchRow: first match in table order, null for an unknown item.
    for (const WebRow& row : kWebRows)
        if (row.item == item) return &row;
    return nullptr;
}

}  // namespace shell
