#include "base/dbf/slot_file.h"

#include "base/dbf/file_io.h"
#include "base/dbf/journal.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"

#include <cerrno>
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

    const std::string existing = resolvePath(io::folderOf(path), io::baseName(path));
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

struct SlotFile::Impl {
    int fd = -1;
    Mode mode = Mode::Read;
    std::string path;
    int firstClass = 0;
    std::uint32_t count = 0;
    int headerLength = 0;
    int recordLength = 0;
    int expectedHeaderLength = 0;
    int expectedRecordLength = 0;
    dev_t device = 0;
    ino_t inode = 0;
    mutable std::string error;

    bool dirty = false;         // patched since the last flush
    std::string lostSync;       // a flush of a file no longer at the path that failed

    // A batch holds the exclusive lock on fd; the record whose BAN and BUN
    // it checked last (patches that follow each other on one record are
    // checked once).
    bool batch = false;
    mutable long long checkedSlot = -1;

    ~Impl() { closeFd(); }
    // Closes the file (which lets a batch's lock go), putting what was
    // patched into it on disk first.
    void closeFd()
    {
        if (fd >= 0 && dirty && ::fdatasync(fd) != 0)
            lostSync = "성적 파일을 디스크에 기록할 수 없습니다: " + io::shown(path) + " (" + io::systemMessage(errno) + ")";
        if (fd >= 0) ::close(fd);
        fd = -1;
        dirty = false;
        batch = false;
        checkedSlot = -1;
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
        fd = fileops::openRegular(path, mode == Mode::Update ? O_RDWR : O_RDONLY, &why);
        if (fd < 0) return fail("성적 파일을 열 수 없습니다. " + why);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size < 32) {
            closeFd();
            return fail("성적 파일의 머리부분이 잘렸습니다: " + io::shown(path));
        }
        device = st.st_dev;
        inode = st.st_ino;
        if (mode == Mode::Update && !fileops::hasWritePermission(st.st_mode)) {
            closeFd();
            return fail("쓰기 권한이 없는 성적 파일입니다: " + io::shown(path));
        }
        return readHeader();
    }

    bool isCurrentFile() const
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
    }

    // The header as the file holds it now: the kind the caller expects and
    // all the records its count promises.
    bool readHeader()
    {
        unsigned char h[12];
        struct stat st {};
        try {
            io::preadExact(fd, reinterpret_cast<char*>(h), sizeof h, 0, path);
        } catch (const Error& e) {
            closeFd();
            return fail(e.what());
        }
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
        const unsigned long long needed =
            static_cast<unsigned long long>(headerLength) + static_cast<unsigned long long>(count) * recordLength;
        if (::fstat(fd, &st) != 0 || static_cast<unsigned long long>(st.st_size) < needed) {
            closeFd();
            return fail("성적 파일이 잘렸습니다 (머리부분의 레코드 수만큼 자료가 없습니다): " + io::shown(path));
        }
        return true;
    }

    // Locks the file that is at path now (shared to read, exclusive to
    // patch), rolls back what a writer that died left half done, and reads
    // the header again under the lock. On false nothing is locked.
    bool lockCurrent(bool exclusive)
    {
        for (int attempt = 0;; ++attempt) {
            if ((fd < 0 || !isCurrentFile()) && !attach()) return false;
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

    // Checks the address and the record's BAN and BUN; gives the record offset.
    bool check(int cls, int number, int fieldOffset, std::size_t width, long long& recordOffset) const
    {
        if (fd < 0) return fail("성적 파일이 열려 있지 않습니다.");
        const std::string who = std::to_string(cls) + "반 " + std::to_string(number) + "번";
        if (number < 1 || number > kSlotsPerClass || cls < firstClass)
            return fail(who + "은(는) 성적 파일의 자리 범위 밖입니다: " + io::shown(path));
        const long long slot = slotIndex(firstClass, cls, number);
        if (slot >= static_cast<long long>(count))
            return fail(who + "의 자리가 성적 파일에 없습니다 (반 범위가 파일을 만든 뒤 바뀌었습니다): " + io::shown(path));
        if (fieldOffset < 1 || width == 0 || fieldOffset + static_cast<long long>(width) > recordLength)
            return fail("필드 위치가 레코드 밖입니다: " + io::shown(path));
        recordOffset = headerLength + slot * static_cast<long long>(recordLength);
        if (batch && slot == checkedSlot) return true;
        // The whole record: in a batch the header was read at its start, and
        // a record that is no longer whole in the file is not written into.
        std::string record;
        try {
            record = io::readUpTo(fd, static_cast<std::size_t>(recordLength), static_cast<std::uint64_t>(recordOffset), path);
        } catch (const Error& e) {
            return fail(e.what());
        }
        if (record.size() < static_cast<std::size_t>(recordLength))
            return fail(who + "의 레코드가 성적 파일에 더 이상 없습니다 (다른 프로그램이 파일을 줄였습니다): "
                        + io::shown(path));
        const std::string_view k = std::string_view(record).substr(0, 5);
        if (isBlank(k.substr(1, 2)) || isBlank(k.substr(3, 2)) || txt::leadingInt(k.substr(1, 2)) != cls
            || txt::leadingInt(k.substr(3, 2)) != number)
            return fail(who + "의 레코드에 다른 학생(" + txt::toUtf8(k.substr(1, 2)) + "반 " + txt::toUtf8(k.substr(3, 2))
                        + "번)이 있습니다: " + io::shown(path));
        if (batch) checkedSlot = slot;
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
    d->path = io::realFile(resolvePath(io::folderOf(path), io::baseName(path)));
    d->mode = mode;
    d->firstClass = firstClass;
    d->expectedHeaderLength = expectedHeaderLength;
    d->expectedRecordLength = expectedRecordLength;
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
    std::optional<Unlock> unlock;
    if (!d->batch) {   // a batch holds the lock already
        if (!d->lockCurrent(false)) return false;
        unlock.emplace(d->fd);
    }
    long long recordOffset = 0;
    if (!d->check(cls, number, fieldOffset, static_cast<std::size_t>(width), recordOffset)) return false;
    std::string buf(static_cast<std::size_t>(width), '\0');
    try {
        io::preadExact(d->fd, buf.data(), buf.size(), static_cast<std::uint64_t>(recordOffset + fieldOffset), d->path);
    } catch (const Error& e) {
        return d->fail(e.what());
    }
    out = std::move(buf);
    return true;
}

bool SlotFile::patchField(int cls, int number, int fieldOffset, std::string_view bytes)
{
    if (!d) return false;
    if (d->fd < 0) return d->fail("성적 파일이 열려 있지 않습니다.");
    if (d->mode != Mode::Update) return d->fail("읽기 전용으로 연 성적 파일입니다: " + io::shown(d->path));
    std::optional<Unlock> unlock;
    if (!d->batch) {   // a batch holds the lock already
        if (!d->lockCurrent(true)) return false;
        unlock.emplace(d->fd);
    }
    long long recordOffset = 0;
    if (!d->check(cls, number, fieldOffset, bytes.size(), recordOffset)) return false;
    // Bytes over BAN or BUN make the record's next patch check it again.
    if (fieldOffset < 5) d->checkedSlot = -1;
    d->dirty = true;   // a write that failed half way may have written some
    try {
        io::pwriteAll(d->fd, bytes, static_cast<std::uint64_t>(recordOffset + fieldOffset), d->path);
    } catch (const Error& e) {
        return d->fail(e.what());
    }
    return true;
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

bool SlotFile::inBatch() const { return d && d->batch; }

bool SlotFile::beginBatch()
{
    if (!d) return false;
    if (d->fd < 0) return d->fail("성적 파일이 열려 있지 않습니다.");
    if (d->mode != Mode::Update) return d->fail("읽기 전용으로 연 성적 파일입니다: " + io::shown(d->path));
    if (d->batch) return d->fail("성적 파일에 쓰는 묶음이 이미 열려 있습니다: " + io::shown(d->path));
    if (!d->lockCurrent(true)) return false;
    d->batch = true;
    d->checkedSlot = -1;
    d->error.clear();
    return true;
}

bool SlotFile::endBatch()
{
    if (!d) return false;
    if (!d->batch) return d->fail("성적 파일에 쓰는 묶음이 열려 있지 않습니다: " + io::shown(d->path));
    d->batch = false;
    d->checkedSlot = -1;
    const Unlock unlock(d->fd);
    const bool wrote = d->dirty;
    if (!flush()) return false;
    if (wrote && !d->isCurrentFile()) return d->fail(io::replacedWhileWriting(d->path));
    return true;
}

// ---- SlotBatch ------------------------------------------------------------------

SlotBatch::SlotBatch(SlotFile& file) : file_(file) { started_ = file_.beginBatch(); }

SlotBatch::~SlotBatch()
{
    if (started_ && !finished_) (void)file_.endBatch();
}

bool SlotBatch::finish()
{
    if (!started_ || finished_) return false;
    finished_ = true;
    return file_.endBatch();
}

}  // namespace dbf
