#include "base/dbf/slot_file.h"

#include "base/dbf/file_io.h"
#include "base/dbf/journal.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <cerrno>
#include <algorithm>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {
namespace {

void putLE16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putLE32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t getLE32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t getLE16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::string twoDigits(int v) { return txt::formatInt(v, 2); }

struct Unlock {
    explicit Unlock(int f) : fd(f) {}
    ~Unlock() { io::unlock(fd); }
    Unlock(const Unlock&) = delete;
    Unlock& operator=(const Unlock&) = delete;
    int fd;
};

}  // namespace

std::uint16_t headerLengthOf(const FieldList& fields) { return static_cast<std::uint16_t>(32 + 32 * fields.size() + 1); }

std::uint16_t recordLengthOf(const FieldList& fields)
{
    unsigned long n = 1;
    for (const FieldDef& f : fields) n += f.width;
    return static_cast<std::uint16_t>(n);
}

int fieldOffsetOf(const FieldList& fields, std::string_view name)
{
    int offset = 1;
    for (const FieldDef& f : fields) {
        if (txt::equalsIgnoreCase(f.name, name)) return offset;
        offset += f.width;
    }
    return -1;
}

void WriteDbaseHeader(std::string& out, std::uint32_t recordCount, const FieldList& fields)
{
    checkFieldList(fields);
    out.push_back('\x03');
    out.append("\x63\x03\x03", 3);
    putLE32(out, recordCount);
    putLE16(out, headerLengthOf(fields));
    putLE16(out, recordLengthOf(fields));
    out.append(20, '\0');
    for (const FieldDef& f : fields) {
        std::string name = txt::asciiUpper(f.name);
        name.resize(11, '\0');
        out += name;
        out.push_back(f.type);
        out.push_back(static_cast<char>(f.reserved12));
        out.append(3, '\0');
        out.push_back(static_cast<char>(f.width));
        out.push_back(static_cast<char>(f.decimals));
        out.append(14, '\0');
    }
    out.push_back('\x0D');
}

bool CreateSlotFile(const std::string& path, int firstClass, int lastClass, const FieldList& fields, char filler)
{
    if (firstClass < 0 || lastClass > 99 || firstClass > lastClass)
        throw Error("반 범위가 올바르지 않습니다: " + std::to_string(firstClass) + "~" + std::to_string(lastClass));
    if (filler != ' ' && filler != '\0') throw Error("채움 문자는 공백이나 NUL이어야 합니다.");
    if (fields.size() < 2 || !txt::equalsIgnoreCase(fields[0].name, "BAN") || fields[0].width != 2
        || !txt::equalsIgnoreCase(fields[1].name, "BUN") || fields[1].width != 2)
        throw Error("성적 파일의 처음 두 필드는 BAN(N2)과 BUN(N2)이어야 합니다.");

    const std::string existing = io::resolvePath(io::folderOf(path), io::baseName(path));
    struct stat st {};
    if (::lstat(existing.c_str(), &st) == 0) return false;   // used unchanged

    const std::uint32_t count = static_cast<std::uint32_t>(lastClass - firstClass + 1) * kSlotsPerClass;
    std::string image;
    WriteDbaseHeader(image, count, fields);
    const std::uint16_t recordLength = recordLengthOf(fields);
    image.reserve(image.size() + std::size_t(count) * recordLength);
    for (int cls = firstClass; cls <= lastClass; ++cls) {
        for (int number = 1; number <= kSlotsPerClass; ++number) {
            image.push_back(' ');
            image += twoDigits(cls);
            image += twoDigits(number);
            image.append(recordLength - 5, filler);
        }
    }
    // Made only where no file is: of two creators, one makes it and the
    // other uses it.
    std::string why;
    switch (fileops::createFileExclusive(path, image, &why)) {
    case fileops::CreateResult::Created:
        return true;
    case fileops::CreateResult::Exists:
        return false;
    case fileops::CreateResult::Failed:
        break;
    }
    throw Error(why);
}

long long slotIndex(int firstClass, int cls, int number)
{
    return static_cast<long long>(cls - firstClass) * kSlotsPerClass + (number - 1);
}

long long slotOffset(int headerLength, int recordLength, int firstClass, int cls, int number, int fieldOffset)
{
    return headerLength + slotIndex(firstClass, cls, number) * recordLength + fieldOffset;
}

bool isFieldPresent(std::string_view b)
{
    const auto printable = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x21 && u <= 0x7F;
    };
    return !b.empty() && (printable(b.front()) || printable(b.back()));
}

// ---- SlotFile -------------------------------------------------------------------

namespace {

constexpr int kKeyEnd = 5;   // the deletion flag, BAN and BUN

std::string who(int cls, int number) { return std::to_string(cls) + "반 " + std::to_string(number) + "번"; }

// "3반 1번~35번, 4반 2번" for a sorted list of slots of a file whose first
// class is first; at most a dozen groups, then how many more students.
std::string studentList(const std::vector<long long>& slots, int first)
{
    std::string out;
    int groups = 0;
    std::size_t shownStudents = 0;
    for (std::size_t i = 0; i < slots.size();) {
        std::size_t j = i;
        while (j + 1 < slots.size() && slots[j + 1] == slots[j] + 1 && slots[j + 1] % kSlotsPerClass != 0) ++j;
        if (groups == 12) break;
        const int cls = first + static_cast<int>(slots[i] / kSlotsPerClass);
        const int from = static_cast<int>(slots[i] % kSlotsPerClass) + 1, to = static_cast<int>(slots[j] % kSlotsPerClass) + 1;
        out += (groups++ ? ", " : "") + std::to_string(cls) + "반 " + std::to_string(from) + "번";
        if (to != from) out += "~" + std::to_string(to) + "번";
        shownStudents += j - i + 1;
        i = j + 1;
    }
    if (shownStudents < slots.size()) out += " 외 " + std::to_string(slots.size() - shownStudents) + "명";
    return out;
}

}  // namespace

struct SlotFile::Impl {
    int fd = -1;
    Mode mode = Mode::Read;
    std::string path;
    int requestedFirstClass = 0;
    int firstClass = 0;
    std::uint32_t count = 0;
    int headerLength = 0;
    int recordLength = 0;
    int expectedHeaderLength = 0;
    int expectedRecordLength = 0;
    dev_t device = 0;
    ino_t inode = 0;
    mutable std::string error;

    bool attached = false;      // opened just now: the path names it (no need to look again before locking)
    bool dirty = false;         // patched outside a run since the last flush
    std::string lostSync;       // a flush of a file no longer at the path that failed

    // A run holds the exclusive lock on fd, and the records it read: their
    // bytes on disk and as the run writes them, one after the other in the
    // order read, found by their slots.
    struct Held {
        std::vector<std::int32_t> at;   // per slot of the file: its record's index, -1 when not read
        std::string disk, now;          // recordLength bytes each
        std::vector<char> changed;      // per record
        void clear()
        {
            at.clear();
            disk.clear();
            now.clear();
            changed.clear();
        }
    };
    bool batch = false;
    bool patched = false;   // the run patched a record (maybe with the bytes it held)
    mutable Held held;
    mutable std::string readBuffer;   // records read for the run
    std::string headBytes;   // the header as last read

    ~Impl() { closeFd(); }
    // Closes the file (which lets a run's lock go), putting what was
    // patched into it on disk first.
    void closeFd()
    {
        if (fd >= 0 && dirty && ::fdatasync(fd) != 0)
            lostSync = "성적 파일을 디스크에 기록할 수 없습니다: " + io::shown(path) + " (" + io::systemMessage(errno) + ")";
        if (fd >= 0) ::close(fd);
        fd = -1;
        attached = false;
        dirty = false;
        batch = false;
        patched = false;
        held.clear();
    }
    bool fail(std::string msg) const
    {
        error = std::move(msg);
        return false;
    }

    // Opens the file now at path and checks its header.
    bool attach()
    {
        closeFd();
        std::string why;
        struct stat st {};
        fd = fileops::openRegular(path, mode == Mode::Update ? O_RDWR : O_RDONLY, &why, &st);
        if (fd < 0) return fail("성적 파일을 열 수 없습니다. " + why);
        if (st.st_size < 32) {
            closeFd();
            return fail("성적 파일의 머리부분이 잘렸습니다: " + io::shown(path));
        }
        device = st.st_dev;
        inode = st.st_ino;
        if (mode == Mode::Update && !fileops::hasWritePermission(st.st_mode)) {
            closeFd();
            return fail("쓰기 권한이 없는 성적 파일입니다: " + io::shown(path));
        }
        attached = true;
        return readHeader();
    }

    bool isCurrentFile() const
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
    }

    // The header as the file holds it now: the kind the caller expects and
    // all the records its count promises (and, when asked, the first
    // record's class).
    bool readHeader()
    {
        std::uint64_t length = 0;
        try {
            // The header, and the first record's class with it when that is
            // asked for: one read.
            const bool withKey = requestedFirstClass == kFirstClassOfFile;
            std::string& head = headBytes;
            io::readUpTo(fd, head, withKey ? static_cast<std::size_t>(expectedHeaderLength) + kKeyEnd : 12, 0, path);
            if (head.size() < 12) throw Error("성적 파일의 머리부분이 잘렸습니다: " + io::shown(path));
            const auto* h = reinterpret_cast<const unsigned char*>(head.data());
            count = getLE32(h + 4);
            headerLength = getLE16(h + 8);
            recordLength = getLE16(h + 10);
            if (headerLength != expectedHeaderLength || recordLength != expectedRecordLength) {
                const std::string found = std::to_string(headerLength) + "/" + std::to_string(recordLength);
                closeFd();
                return fail("성적 파일의 형식이 다릅니다 (머리 길이/레코드 길이 " + found + ", 기대 "
                            + std::to_string(expectedHeaderLength) + "/" + std::to_string(expectedRecordLength)
                            + "): " + io::shown(path));
            }
            if (!io::holdsCountedRecords(fd, path, static_cast<std::uint64_t>(headerLength),
                                         static_cast<std::uint64_t>(recordLength), count, length)) {
                closeFd();
                return fail("성적 파일이 잘렸습니다 (머리부분의 레코드 수만큼 자료가 없습니다): " + io::shown(path));
            }
            firstClass = requestedFirstClass;
            if (withKey) {
                const std::string_view key =
                    count && head.size() >= static_cast<std::size_t>(headerLength) + kKeyEnd
                        ? std::string_view(head).substr(static_cast<std::size_t>(headerLength), kKeyEnd)
                        : std::string_view();
                if (key.size() < kKeyEnd || isBlank(key.substr(1, 2))) {
                    closeFd();
                    return fail("성적 파일의 첫 레코드에 반이 없습니다: " + io::shown(path));
                }
                firstClass = txt::readLeadingInt(key.substr(1, 2));
            }
        } catch (const Error& e) {
            closeFd();
            return fail(e.what());
        }
        return true;
    }

    // Locks the file that is at path now (shared to read, exclusive to
    // patch), rolls back what a writer that died left half done, and reads
    // the header again under the lock. On false nothing is locked.
    bool lockCurrent(bool exclusive)
    {
        for (int attempt = 0;; ++attempt) {
            if ((fd < 0 || (!attached && !isCurrentFile())) && !attach()) return false;
            attached = false;
            bool settled = true;
            try {
                if (exclusive) {
                    io::lockExclusive(fd, path);
                } else {
                    if (io::peekJournal(path) != io::JournalState::None && !io::recoverJournal(path))
                        return fail("중단된 저장을 되돌릴 권한이 없어 성적 파일을 읽지 않았습니다: " + io::shown(path));
                    io::lockShared(fd, path);
                    settled = io::peekJournal(path) == io::JournalState::None || attempt > 100;
                }
            } catch (const Error& e) {
                if (!exclusive) io::unlock(fd);
                return fail(e.what());
            }
            if (isCurrentFile() && settled) break;
            io::unlock(fd);
        }
        if (exclusive) {
            try {
                io::recoverLocked(path, fd);
            } catch (const Error& e) {
                io::unlock(fd);
                return fail(e.what());
            }
        }
        if (!readHeader()) return false;   // closed, so unlocked
        return true;
    }

    // The slot of (class, number) when the file has one; else false with
    // the reason.
    bool slotOf(int cls, int number, long long& slot) const
    {
        if (fd < 0) return fail("성적 파일이 열려 있지 않습니다.");
        if (number < 1 || number > kSlotsPerClass || cls < firstClass)
            return fail(who(cls, number) + "은(는) 성적 파일의 자리 범위 밖입니다: " + io::shown(path));
        slot = slotIndex(firstClass, cls, number);
        if (slot >= static_cast<long long>(count))
            return fail(who(cls, number) + "의 자리가 성적 파일에 없습니다 (반 범위가 파일을 만든 뒤 바뀌었습니다): "
                        + io::shown(path));
        return true;
    }
    std::uint64_t offsetOf(long long slot) const
    {
        return static_cast<std::uint64_t>(headerLength) + static_cast<std::uint64_t>(slot) * static_cast<std::uint64_t>(recordLength);
    }

    // Whether the record bytes read for a slot are there whole and hold the
    // student; false with the reason.
    bool holdsStudent(std::string_view record, int cls, int number) const
    {
        if (record.size() < static_cast<std::size_t>(recordLength))
            return fail(who(cls, number) + "의 레코드가 성적 파일에 더 이상 없습니다 (다른 프로그램이 파일을 줄였습니다): "
                        + io::shown(path));
        const std::string_view ban = record.substr(1, 2), bun = record.substr(3, 2);
        if (isBlank(ban) || isBlank(bun) || txt::readLeadingInt(ban) != cls || txt::readLeadingInt(bun) != number)
            return fail(who(cls, number) + "의 레코드에 다른 학생(" + txt::toUtf8(ban) + "반 " + txt::toUtf8(bun)
                        + "번)이 있습니다: " + io::shown(path));
        return true;
    }

    // The index of the run's record of a slot, -1 when it has not been read.
    std::int32_t heldAt(long long slot) const
    {
        return held.at.empty() ? -1 : held.at[static_cast<std::size_t>(slot)];
    }
    // Keeps the bytes read for a slot.
    std::int32_t hold(long long slot, std::string_view record) const
    {
        if (held.at.empty()) held.at.assign(count, -1);
        const auto i = static_cast<std::int32_t>(held.changed.size());
        held.at[static_cast<std::size_t>(slot)] = i;
        held.disk.append(record);
        held.now.append(record);
        held.changed.push_back(0);
        return i;
    }
    std::string_view diskOf(std::int32_t i) const
    {
        return std::string_view(held.disk).substr(static_cast<std::size_t>(i) * recordLength, recordLength);
    }
    char* nowOf(std::int32_t i) const { return held.now.data() + static_cast<std::size_t>(i) * recordLength; }

    // Reads the records of the slots (sorted, unique, each inside the file)
    // that the run does not hold yet: one read over them and the records
    // between them when those add no more than the records themselves (or a
    // few hundred kilobytes), else one read per group of neighbours. Each
    // record is handed to take(slot, bytes); a false from it stops the reads.
    template <class Take>
    void readSlots(const std::vector<long long>& slots, const Take& take) const
    {
        std::vector<long long> wanted;
        wanted.reserve(slots.size());
        for (long long s : slots)
            if (heldAt(s) < 0) wanted.push_back(s);
        if (wanted.empty()) return;
        const long long rl = recordLength;
        const long long spread = wanted.back() - wanted.front() + 1;
        const long long gapLimit =
            spread * rl <= std::max<long long>(2 * static_cast<long long>(wanted.size()) * rl, 256 * 1024) ? spread : 1;
        held.disk.reserve(held.disk.size() + wanted.size() * static_cast<std::size_t>(rl));
        held.now.reserve(held.now.size() + wanted.size() * static_cast<std::size_t>(rl));
        std::string& bytes = readBuffer;
        for (std::size_t i = 0; i < wanted.size();) {
            std::size_t j = i;
            while (j + 1 < wanted.size() && wanted[j + 1] - wanted[j] <= gapLimit) ++j;
            const long long first = wanted[i], n = wanted[j] - first + 1;
            io::readUpTo(fd, bytes, static_cast<std::size_t>(n * rl), offsetOf(first), path);
            for (std::size_t k = i; k <= j; ++k) {
                const std::size_t at = static_cast<std::size_t>((wanted[k] - first) * rl);
                const std::string_view rec =
                    at < bytes.size() ? std::string_view(bytes).substr(at, static_cast<std::size_t>(rl)) : std::string_view();
                if (!take(wanted[k], rec)) return;
            }
            i = j + 1;
        }
    }

    // The index of the run's record of (class, number), read and checked
    // when the run does not hold it yet; -1 when it cannot be.
    std::int32_t recordOf(int cls, int number) const
    {
        long long slot = 0;
        if (!slotOf(cls, number, slot)) return -1;
        if (const std::int32_t i = heldAt(slot); i >= 0) return i;
        std::int32_t i = -1;
        try {
            readSlots(std::vector<long long>{slot}, [&](long long s, std::string_view rec) {
                if (holdsStudent(rec, cls, number)) i = hold(s, rec);
                return i >= 0;
            });
        } catch (const Error& e) {
            fail(e.what());
            return -1;
        }
        return i;
    }

    bool checkPatch(int fieldOffset, std::size_t width) const
    {
        if (fieldOffset < kKeyEnd || width == 0 || fieldOffset + static_cast<long long>(width) > recordLength)
            return fail(fieldOffset < kKeyEnd && fieldOffset >= 0 ? "성적 파일 레코드의 반과 번호는 고쳐 쓰지 않습니다: " + io::shown(path)
                                                                  : "필드 위치가 레코드 밖입니다: " + io::shown(path));
        return true;
    }

    std::uint32_t countOnDisk() const
    {
        const std::string head = io::readUpTo(fd, 4, 4, path);
        return head.size() == 4 ? io::getLE32(head, 0) : 0;
    }
    std::string countChanged(std::uint32_t was, std::uint32_t now) const
    {
        return "저장하는 동안 다른 프로그램이 " + io::shown(path) + " 파일의 레코드 수를 바꾸었습니다 (" + std::to_string(was)
               + "개에서 " + std::to_string(now) + "개로).";
    }

    // Writes the records the run changed, each once, neighbours with one
    // write, each run of them read again right before its write and still
    // holding what was read; then (sync) one sync, and the count read again.
    // The records are let go either way.
    bool writeChanged(bool sync)
    {
        struct Drop {
            Held& h;
            ~Drop() { h.clear(); }
        } drop{held};
        std::vector<long long> written;
        const auto failWith = [&](const std::string& why) {
            return fail(why + " "
                        + (written.empty() ? std::string("아무것도 쓰지 않았습니다.")
                                           : "이미 쓴 학생: " + studentList(written, firstClass) + "."));
        };
        const std::uint32_t countRead = count;
        const bool touched = patched;
        patched = false;
        const std::size_t rl = static_cast<std::size_t>(recordLength);
        std::string before, after, now;
        try {
            const long long slots = static_cast<long long>(held.at.size());
            for (long long slot = 0; slot < slots;) {
                const std::int32_t i = held.at[static_cast<std::size_t>(slot)];
                if (i < 0 || !held.changed[static_cast<std::size_t>(i)]) {
                    ++slot;
                    continue;
                }
                // Changed records in neighbouring slots: one run. Records read
                // one after the other stand so in the run's bytes too.
                const long long first = slot;
                bool together = true;
                while (++slot < slots) {
                    const std::int32_t k = held.at[static_cast<std::size_t>(slot)];
                    if (k < 0 || !held.changed[static_cast<std::size_t>(k)]) break;
                    together = together && k == i + (slot - first);
                }
                const long long last = slot - 1;
                const std::size_t n = static_cast<std::size_t>(last - first + 1);
                std::string_view wasBytes, nowBytes;
                if (together) {
                    wasBytes = std::string_view(held.disk).substr(static_cast<std::size_t>(i) * rl, n * rl);
                    nowBytes = std::string_view(held.now).substr(static_cast<std::size_t>(i) * rl, n * rl);
                } else {
                    before.clear();
                    after.clear();
                    for (long long s = first; s <= last; ++s) {
                        const std::int32_t k = held.at[static_cast<std::size_t>(s)];
                        before += diskOf(k);
                        after.append(nowOf(k), rl);
                    }
                    wasBytes = before;
                    nowBytes = after;
                }
                // Right before the write: still what the run read.
                io::readUpTo(fd, now, wasBytes.size(), offsetOf(first), path);
                if (now != wasBytes) {
                    if (const std::uint32_t countNow = countOnDisk(); countNow != countRead)
                        return failWith(countChanged(countRead, countNow));
                    long long changedSlot = first;
                    while (changedSlot < last) {
                        const std::size_t at = static_cast<std::size_t>(changedSlot - first) * rl;
                        if (now.size() < at + rl || std::string_view(now).substr(at, rl) != wasBytes.substr(at, rl)) break;
                        ++changedSlot;
                    }
                    return failWith("저장하는 동안 다른 프로그램이 "
                                    + who(firstClass + static_cast<int>(changedSlot / kSlotsPerClass),
                                          static_cast<int>(changedSlot % kSlotsPerClass) + 1)
                                    + "의 레코드를 바꾸어 저장을 멈추었습니다: " + io::shown(path) + ".");
                }
                io::fault("patch");
                dirty = true;   // a write that failed half way may have written some
                io::pwriteAll(fd, nowBytes, offsetOf(first), path);
                for (long long s = first; s <= last; ++s) written.push_back(s);
                io::fault("patched");
            }
            // A run that patched records with what they held already writes
            // nothing, but its save is still put on disk and checked.
            if (written.empty() && !touched) return true;
            if (sync) {
                io::syncFile(fd, path);
                dirty = false;
            }
            // The count as the run found it: another program that zapped or
            // packed the file meanwhile got records written past its end or
            // over other students.
            if (const std::uint32_t countNow = countOnDisk(); countNow != countRead)
                return failWith(countChanged(countRead, countNow));
            if (!isCurrentFile()) return failWith(io::replacedWhileWriting(path));
        } catch (const Error& e) {
            return failWith(e.what());
        }
        return true;
    }
};

SlotFile::SlotFile() : d(std::make_unique<Impl>()) {}
SlotFile::~SlotFile() = default;
SlotFile::SlotFile(SlotFile&&) noexcept = default;
SlotFile& SlotFile::operator=(SlotFile&&) noexcept = default;

bool SlotFile::open(const std::string& path, int firstClass, const FieldList& fields, Mode mode)
{
    return open(path, firstClass, headerLengthOf(fields), recordLengthOf(fields), mode);
}

bool SlotFile::open(const std::string& path, int firstClass, int expectedHeaderLength, int expectedRecordLength,
                    Mode mode)
{
    if (!d) d = std::make_unique<Impl>();
    close();
    d->path = io::realFile(io::resolvePath(io::folderOf(path), io::baseName(path)));
    d->mode = mode;
    d->requestedFirstClass = firstClass;
    d->expectedHeaderLength = expectedHeaderLength;
    d->expectedRecordLength = expectedRecordLength;
    // A file opened to patch is checked again under the lock of each write,
    // which also rolls back what a writer that died left half done: here it
    // is only opened and its header looked at, unless that fails (a save
    // that died half way may have left the header so).
    if (mode == Mode::Update && d->attach()) {
        d->error.clear();
        return true;
    }
    if (!d->lockCurrent(false)) return false;
    io::unlock(d->fd);
    d->error.clear();
    return true;
}

void SlotFile::close()
{
    if (d) d->closeFd();
}

bool SlotFile::isOpen() const { return d && d->fd >= 0; }
std::uint32_t SlotFile::recordCount() const { return d ? d->count : 0; }
int SlotFile::headerLength() const { return d ? d->headerLength : 0; }
int SlotFile::recordLength() const { return d ? d->recordLength : 0; }
int SlotFile::firstClass() const { return d ? d->firstClass : 0; }

const std::string& SlotFile::lastError() const
{
    static const std::string none;
    return d ? d->error : none;
}

bool SlotFile::readField(int cls, int number, int fieldOffset, int width, std::string& out) const
{
    if (!d) return false;
    if (d->fd < 0) return d->fail("성적 파일이 열려 있지 않습니다.");
    if (width <= 0) return d->fail("읽을 폭이 0입니다.");
    if (fieldOffset < 1 || fieldOffset + static_cast<long long>(width) > d->recordLength)
        return d->fail("필드 위치가 레코드 밖입니다: " + io::shown(d->path));
    std::optional<Unlock> unlock;
    if (!d->batch) {   // a run holds the lock already
        if (!d->lockCurrent(false)) return false;
        unlock.emplace(d->fd);
    }
    const std::int32_t i = d->recordOf(cls, number);
    if (i >= 0) out.assign(d->nowOf(i) + fieldOffset, static_cast<std::size_t>(width));
    if (!d->batch) d->held.clear();
    return i >= 0;
}

bool SlotFile::patchField(int cls, int number, int fieldOffset, std::string_view bytes)
{
    if (!d) return false;
    if (d->fd < 0) return d->fail("성적 파일이 열려 있지 않습니다.");
    if (d->mode != Mode::Update) return d->fail("읽기 전용으로 연 성적 파일입니다: " + io::shown(d->path));
    if (!d->checkPatch(fieldOffset, bytes.size())) return false;
    if (d->batch) {
        const std::int32_t i = d->recordOf(cls, number);
        if (i < 0) return false;
        std::copy(bytes.begin(), bytes.end(), d->nowOf(i) + fieldOffset);
        d->held.changed[static_cast<std::size_t>(i)] =
            std::string_view(d->nowOf(i), static_cast<std::size_t>(d->recordLength)) != d->diskOf(i);
        d->patched = true;
        return true;
    }
    // On its own: the record read, checked and written whole, under the lock.
    if (!d->lockCurrent(true)) return false;
    const Unlock unlock(d->fd);
    const std::int32_t i = d->recordOf(cls, number);
    if (i < 0) return d->held.clear(), false;
    std::copy(bytes.begin(), bytes.end(), d->nowOf(i) + fieldOffset);
    d->held.changed[static_cast<std::size_t>(i)] = 1;
    return d->writeChanged(false);
}

bool SlotFile::flush()
{
    if (!d) return false;
    if (!d->lostSync.empty()) {
        const std::string why = std::move(d->lostSync);
        d->lostSync.clear();
        return d->fail(why);
    }
    if (d->fd < 0 || !d->dirty) return true;
    try {
        io::syncFile(d->fd, d->path);
    } catch (const Error& e) {
        return d->fail(e.what());
    }
    d->dirty = false;
    return true;
}

namespace {

// The slots of the students that have one (sorted, each once), and for each
// student its slot or -1.
template <class SlotOf>
std::vector<long long> slotsOf(const std::vector<SlotStudent>& students, std::vector<long long>& slotOfStudent,
                               const SlotOf& slotOf)
{
    std::vector<long long> slots;
    slots.reserve(students.size());
    slotOfStudent.assign(students.size(), -1);
    for (std::size_t i = 0; i < students.size(); ++i) {
        long long slot = 0;
        if (!slotOf(students[i], slot)) continue;
        slots.push_back(slot);
        slotOfStudent[i] = slot;
    }
    if (!std::is_sorted(slots.begin(), slots.end())) std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

}  // namespace

bool SlotFile::readRecords(const std::vector<SlotStudent>& students)
{
    if (!d) return false;
    if (!d->batch) return d->fail("성적 파일에 쓰는 묶음이 열려 있지 않습니다: " + io::shown(d->path));
    std::vector<long long> slotOfStudent;
    bool ok = true;
    const std::vector<long long> slots = slotsOf(students, slotOfStudent, [&](const SlotStudent& s, long long& slot) {
        return ok && (ok = d->slotOf(s.cls, s.number, slot));
    });
    if (!ok) return false;
    try {
        d->readSlots(slots, [&](long long slot, std::string_view rec) {
            // The class and number a slot stands for.
            const int cls = d->firstClass + static_cast<int>(slot / kSlotsPerClass);
            const int number = static_cast<int>(slot % kSlotsPerClass) + 1;
            if (!(ok = d->holdsStudent(rec, cls, number))) return false;
            d->hold(slot, rec);
            return true;
        });
    } catch (const Error& e) {
        return d->fail(e.what());
    }
    return ok;
}

bool SlotFile::findRecords(const std::vector<SlotStudent>& students, std::vector<bool>& found)
{
    found.assign(students.size(), false);
    if (!d) return false;
    if (!d->batch) return d->fail("성적 파일에 쓰는 묶음이 열려 있지 않습니다: " + io::shown(d->path));
    std::vector<long long> slotOfStudent;
    const std::vector<long long> slots = slotsOf(students, slotOfStudent, [&](const SlotStudent& s, long long& slot) {
        return d->slotOf(s.cls, s.number, slot);   // no place: not found
    });
    try {
        d->readSlots(slots, [&](long long slot, std::string_view rec) {
            const int cls = d->firstClass + static_cast<int>(slot / kSlotsPerClass);
            const int number = static_cast<int>(slot % kSlotsPerClass) + 1;
            if (rec.size() == static_cast<std::size_t>(d->recordLength) && rec[0] != '*' && d->holdsStudent(rec, cls, number))
                d->hold(slot, rec);
            return true;
        });
    } catch (const Error& e) {
        return d->fail(e.what());
    }
    for (std::size_t i = 0; i < students.size(); ++i) {
        if (slotOfStudent[i] < 0) continue;
        const std::int32_t k = d->heldAt(slotOfStudent[i]);
        found[i] = k >= 0 && d->diskOf(k)[0] != '*';
    }
    d->error.clear();
    return true;
}

bool SlotFile::inBatch() const { return d && d->batch; }

bool SlotFile::beginBatch()
{
    if (!d) return false;
    if (d->fd < 0) return d->fail("성적 파일이 열려 있지 않습니다.");
    if (d->mode != Mode::Update) return d->fail("읽기 전용으로 연 성적 파일입니다: " + io::shown(d->path));
    if (d->batch) return d->fail("성적 파일에 쓰는 묶음이 이미 열려 있습니다: " + io::shown(d->path));
    if (!d->lockCurrent(true)) return false;
    d->batch = true;
    d->held.clear();
    d->error.clear();
    return true;
}

bool SlotFile::endBatch(bool write)
{
    if (!d) return false;
    if (!d->batch) return d->fail("성적 파일에 쓰는 묶음이 열려 있지 않습니다: " + io::shown(d->path));
    d->batch = false;
    const Unlock unlock(d->fd);
    if (!write) {
        d->held.clear();
        d->patched = false;
        return true;
    }
    return d->writeChanged(true);
}

// ---- SlotBatch ------------------------------------------------------------------

SlotBatch::SlotBatch(SlotFile& file) : file_(file) { started_ = file_.beginBatch(); }

SlotBatch::~SlotBatch()
{
    if (started_ && !finished_ && file_.inBatch()) (void)file_.endBatch(false);
}

bool SlotBatch::finish()
{
    if (!started_ || finished_) return false;
    finished_ = true;
    return file_.endBatch(true);
}

}  // namespace dbf
