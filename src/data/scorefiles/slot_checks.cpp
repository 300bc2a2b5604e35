/*
 * Gives the score-file writers their checks before a first write, and the Korean messages that
 * refuse a save. classRangeProblem rejects a grade with no classes or an inverted range before any
 * file is made. openScoreFile creates the slot file when it is missing, then reads its header back
 * through fileClassRange to learn the class range it was made with. It refuses the file unless
 * that range covers the requested one, and only then opens it for update. The remaining functions
 * build student and misfit texts, and fixedFitting formats a value while refusing text wider than
 * its field.
 */
#include "data/scorefiles/slot_checks.h"

#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <cmath>
#include <fstream>

namespace scorefiles {

// The stop box gets an empty caption here, and the caller supplies its own; the text goes from
// UTF-8 to the box's encoding through txt::messageFromUtf8.
data::Notice stopNotice(const std::string& messageUtf8)
{
    return data::boxNotice(txt::messageFromUtf8(messageUtf8), {}, data::MB_OK | data::MB_ICONSTOP);
}

namespace {

std::string rangeText(const data::ClassRange& r)
{
    // For example, {3, 5} gives "3반~5반".
    return std::to_string(r.first) + "반~" + std::to_string(r.last) + "반";
}

unsigned le(const unsigned char* p, int bytes)
{
    unsigned v = 0;
    // Little-endian: the loop starts at the highest byte, so bytes {0x34, 0x12} with bytes = 2
    // give 0x1234.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The class range a slot file was made with, read from its header (record
// count) and its first record's BAN. nullopt when the file does not hold a
// whole number of classes or cannot be read.
std::optional<data::ClassRange> fileClassRange(const std::string& path, int headerLength, int recordLength)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    // The record count is at offset 4 (4 bytes), the header length at 8 and the record length at
    // 10 (2 bytes each); a file laid out with other fields fails the comparison and yields
    // nullopt.
    const unsigned count = le(head + 4, 4);
    if (le(head + 8, 2) != static_cast<unsigned>(headerLength) || le(head + 10, 2) != static_cast<unsigned>(recordLength))
        return std::nullopt;
    // A file must hold whole classes of kSlotsPerClass records each; a count of zero or a
    // remainder means the range cannot be derived.
    if (count == 0 || count % dbf::kSlotsPerClass != 0) return std::nullopt;
    char key[5];
    // The first record's key is read just past the header: byte 0 is skipped, BAN is bytes 1–2 and
    // BUN bytes 3–4.
    in.seekg(headerLength);
    if (!in.read(key, sizeof key)) return std::nullopt;
    const std::string_view ban(key + 1, 2), bun(key + 3, 2);
    // The first record must belong to number 1 of a non-blank class, or the file did not start at
    // a class boundary.
    if (txt::trim(ban).empty() || txt::readLeadingInt(bun) != 1) return std::nullopt;
    const int first = txt::readLeadingInt(ban);
    // For example, BAN "3" and a count of three times kSlotsPerClass give {3, 5}.
    return data::ClassRange{first, first + static_cast<int>(count / dbf::kSlotsPerClass) - 1};
}

// The message refusing a file whose range does not cover the current one.
std::string rangeMismatchMessage(const std::string& fileName, const std::optional<data::ClassRange>& fileRange,
                                 const data::ClassRange& current)
{
    // A file whose range could not be read is described as of unknown range instead of naming one.
    const std::string made = fileRange ? rangeText(*fileRange) + "으로 만들어져 있어"
                                       : "반 범위를 알 수 없는 파일이라";
    return fileName + " 파일은 " + made + " 지금의 반 범위 " + rangeText(current)
           + "을 담지 못합니다. 아무것도 저장하지 않았습니다.";
}

}  // namespace

std::optional<std::string> classRangeProblem(const data::ClassRange& range, const std::string& fileName)
{
    // A first and last class of 0 means the grade has no classes, so no file is made for it.
    if (range.first == 0 && range.last == 0)
        return "이 계열의 이 학년에는 반이 없어(첫 반 0, 끝 반 0) " + fileName
               + " 파일을 만들지 않았습니다. 계열 설정에서 학년별 반을 확인하세요.";
    if (range.first > range.last)
        return "이 계열의 이 학년의 반 범위(첫 반 " + std::to_string(range.first) + ", 끝 반 "
               + std::to_string(range.last) + ")가 올바르지 않아 " + fileName
               + " 파일을 만들지 않았습니다. 계열 설정에서 학년별 반을 확인하세요.";
    return std::nullopt;
}

bool hasSlot(const data::ClassRange& range, int cls, int number)
{
    // Numbers run from 1 to kSlotsPerClass inside each class; number 0 has no slot.
    return cls >= range.first && cls <= range.last && number >= 1 && number <= dbf::kSlotsPerClass;
}

std::optional<std::string> openScoreFile(const std::string& dataDir, const std::string& name,
                                         const data::ClassRange& range, const dbf::FieldList& fields,
                                         dbf::SlotFile& file, bool& created)
{
    const std::string path = dbf::resolvePath(dataDir, name);
    try {
        // CreateSlotFile reports through its return value whether it made the file; a dbf::Error
        // it throws becomes the refusing message with its text appended.
        created = dbf::CreateSlotFile(path, range.first, range.last, fields, kBlankFiller);
    } catch (const dbf::Error& e) {
        return name + " 파일을 만들 수 없습니다. " + e.what();
    }
    // The range is read back even for a file just made, so an older file made for other classes is
    // caught the same way.
    const auto made = fileClassRange(path, dbf::headerLengthOf(fields), dbf::recordLengthOf(fields));
    // The file may be wider than asked: a file of classes 2–6 accepts range 3–5, while one of 3–4
    // refuses range 3–5.
    if (!made || made->first > range.first || made->last < range.last) return rangeMismatchMessage(name, made, range);
    // The file's own first class is passed, not range.first, so record positions count from the
    // class the file starts with.
    if (!file.open(path, made->first, fields, dbf::SlotFile::Mode::Update))
        return name + " 파일에 쓸 수 없습니다. " + file.lastError();
    return std::nullopt;
}

std::string studentName(int cls, int number)
{
    return std::to_string(cls) + "반 " + std::to_string(number) + "번";
}

std::string misfitMessage(int cls, int number, std::string_view field, std::string_view valueText, int width)
{
    // valueText is converted with txt::toUtf8 so the whole message is UTF-8.
    return studentName(cls, number) + " 학생의 " + std::string(field) + " 값 " + txt::toUtf8(valueText) + "이(가) "
           + std::to_string(width) + "자리 칸에 들어가지 않습니다. 아무것도 저장하지 않았습니다.";
}

std::optional<std::string> fixedFitting(double value, int width, int decimals)
{
    // NaN and infinities have no fixed text, so they count as not fitting.
    if (!std::isfinite(value)) return std::nullopt;
    std::string s = txt::formatFixed(value, width, decimals);
    // formatFixed may return text wider than width: 1000.0 at width 8 with 4 decimals gives
    // "1000.0000", nine characters, so nullopt.
    if (static_cast<int>(s.size()) > width) return std::nullopt;
    return s;
}

}  // namespace scorefiles
