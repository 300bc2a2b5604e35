#include "common/dbf/table.h"

#include "common/fileops.h"
#include "common/dbf/file_io.h"
#include "common/dbf/query.h"
#include "common/dbf/slot_file.h"
#include "common/text/cp949.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dbf {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

std::uint32_t getLE32(const std::string& s, std::size_t at)
{
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::uint16_t getLE16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

std::string le32(std::uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string fieldText(const std::string& name) { return txt::toUtf8(name); }

// The bytes an appended record puts at offset at of an image: the record,
// and an end-of-file byte after it when one stood at that place.
std::string appendedBytes(const std::string& image, std::size_t at, std::string_view record)
{
    std::string out(record);
    if (image.size() > at && image[at] == '\x1A') out += '\x1A';
    return out;
}

void place(std::string& image, std::size_t at, std::string_view bytes)
{
    if (image.size() < at + bytes.size()) image.resize(at + bytes.size());
    image.replace(at, bytes.size(), bytes);
}

bool sameLayout(const FieldList& a, const FieldList& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const FieldDef& x, const FieldDef& y) {
               return x.name == y.name && x.type == y.type && x.width == y.width && x.decimals == y.decimals;
           });
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Parses the header and descriptors of a whole file image. Throws Error
// (naming path) when they do not describe the file.
void parseImage(const std::string& data, const std::string& path, Header& header, FieldList& fields)
{
    const auto bad = [&](const std::string& why) { return Error("테이블 파일이 손상되었습니다 (" + why + "): " + path); };
    if (data.size() < 32) throw bad("머리부분이 잘렸습니다");
    header.version = static_cast<std::uint8_t>(data[0]);
    header.year = static_cast<std::uint8_t>(data[1]);
    header.month = static_cast<std::uint8_t>(data[2]);
    header.day = static_cast<std::uint8_t>(data[3]);
    header.recordCount = getLE32(data, 4);
    header.headerLength = getLE16(data, 8);
    header.recordLength = getLE16(data, 10);
    if (header.headerLength < 32 + 32 + 1) throw bad("머리 길이 " + std::to_string(header.headerLength) + "이(가) 너무 짧습니다");
    if (header.headerLength > data.size()) throw bad("머리 길이가 파일보다 깁니다");

    fields.clear();
    std::size_t pos = 32;
    unsigned long recordLength = 1;
    bool terminated = false;
    while (pos < header.headerLength) {
        if (data[pos] == '\x0D') {
            terminated = true;
            break;
        }
        if (pos + 32 > header.headerLength) break;
        FieldDef f;
        const std::size_t nameLen = std::min<std::size_t>(11, data.find('\0', pos) - pos);
        f.name = data.substr(pos, nameLen);
        f.type = data[pos + 11];
        f.reserved12 = static_cast<std::uint8_t>(data[pos + 12]);
        f.width = static_cast<std::uint8_t>(data[pos + 16]);
        f.decimals = static_cast<std::uint8_t>(data[pos + 17]);
        if (f.name.empty()) throw bad(std::to_string(fields.size() + 1) + "번째 필드의 이름이 없습니다");
        if (f.width == 0) throw bad("필드 " + fieldText(f.name) + "의 폭이 0입니다");
        recordLength += f.width;
        fields.push_back(std::move(f));
        pos += 32;
    }
    if (!terminated) throw bad("필드 설명의 끝(0x0D)이 머리 길이 안에 없습니다");
    if (fields.empty()) throw bad("필드가 없습니다");
    if (recordLength != header.recordLength)
        throw bad("레코드 길이 " + std::to_string(header.recordLength) + "이(가) 필드 폭의 합 "
                  + std::to_string(recordLength) + "과(와) 다릅니다");
    const unsigned long long end = static_cast<unsigned long long>(header.headerLength)
                                   + static_cast<unsigned long long>(header.recordCount) * header.recordLength;
    if (end > data.size())
        throw bad("머리부분의 레코드 수 " + std::to_string(header.recordCount) + "만큼 자료가 없습니다");
}

}  // namespace

// ---- RecordLayout --------------------------------------------------------------

RecordLayout::RecordLayout(FieldList list) : fields(std::move(list))
{
    std::uint32_t offset = 1;
    for (const FieldDef& f : fields) {
        offsets.push_back(offset);
        upperNames.push_back(txt::asciiUpper(f.name));
        offset += f.width;
    }
    recordLength = offset;
}

int RecordLayout::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < upperNames.size(); ++i)
        if (txt::equalsIgnoreCase(upperNames[i], name)) return static_cast<int>(i);
    return -1;
}

int RecordLayout::require(std::string_view name) const
{
    const int i = indexOf(name);
    if (i < 0) throw Error("필드 '" + txt::toUtf8(name) + "'이(가) 테이블에 없습니다.");
    return i;
}

// ---- paths and new files -----------------------------------------------------------

std::string resolvePath(const std::string& folder, const std::string& fileName)
{
    const std::string found = fileops::findCaseInsensitive(folder, fileName);
    return found.empty() ? joinPath(folder, fileName) : found;
}

void createTable(const std::string& path, const FieldList& fields, const std::vector<std::vector<std::string>>& records)
{
    std::string image;
    WriteDbaseHeader(image, static_cast<std::uint32_t>(records.size()), fields);
    image.reserve(image.size() + records.size() * recordLengthOf(fields));
    for (const auto& rec : records) {
        if (rec.size() > fields.size())
            throw Error("레코드의 값이 필드보다 많습니다: " + path);
        image.push_back(' ');
        for (std::size_t i = 0; i < fields.size(); ++i)
            image += i < rec.size() ? encodeText(fields[i], rec[i]) : std::string(fields[i].width, ' ');
    }
    io::writeAtomically(resolvePath(io::folderOf(path), io::baseName(path)), image);
}

// ---- Table ---------------------------------------------------------------------

// Equality keys of the live records over a list of fields, for locate(): a
// numeric field by its number (or "empty"), a character field by its trimmed
// bytes, as the matching rules of query.h compare for Equal. Kept up to date
// by every change of a record; dropped when the image is read again.
class LocateIndex {
public:
    bool builtFor(std::string_view fieldList) const { return built_ && fieldList_ == fieldList; }
    std::size_t fieldCount() const { return fields_.size(); }
    void clear()
    {
        built_ = false;
        fieldList_.clear();
        fields_.clear();
        buckets_.clear();
    }

    void build(std::string_view fieldList, std::vector<int> fields, const RecordLayout& layout,
               const std::function<std::string_view(std::uint32_t)>& record, std::uint32_t count)
    {
        clear();
        fieldList_ = fieldList;
        fields_ = std::move(fields);
        buckets_.reserve(count);
        std::string key;
        for (std::uint32_t i = 0; i < count; ++i)
            if (recordKey(layout, record(i), key)) buckets_[key].push_back(i);
        built_ = true;
    }

    // The key of a value list, false when the values cannot be looked up
    // here (a number against a character field, not a number).
    bool valueKey(const RecordLayout& layout, const std::vector<Value>& values, std::string& key) const
    {
        key.clear();
        for (std::size_t k = 0; k < fields_.size(); ++k) {
            const Value& v = values[k];
            if (layout.fields[fields_[k]].isNumeric()) {
                if (v.kind == Value::Kind::Text && txt::trimmedView(v.text).empty()) key += 'E';
                else if (!putNumber(key, v.kind == Value::Kind::Number ? v.number : leadingReal(v.text))) return false;
            } else {
                if (v.kind == Value::Kind::Number) return false;
                putText(key, txt::trimmedView(v.text));
            }
        }
        return true;
    }

    // The first record with the key, or kNone.
    std::uint32_t find(const std::string& key) const
    {
        const auto it = buckets_.find(key);
        return it == buckets_.end() || it->second.empty() ? kNone : it->second.front();
    }

    void update(const RecordLayout& layout, std::uint32_t i, std::string_view before, std::string_view after)
    {
        if (!built_) return;
        if (before[0] == after[0]) {   // the same liveness: only a change of an indexed field matters
            bool same = true;
            for (int f : fields_) same = same && layout.field(before, f) == layout.field(after, f);
            if (same) return;
        }
        std::string oldKey, newKey;
        const bool wasLive = recordKey(layout, before, oldKey);
        const bool isLive = recordKey(layout, after, newKey);
        if (wasLive == isLive && oldKey == newKey) return;
        if (wasLive) {
            auto& v = buckets_[oldKey];
            const auto at = std::lower_bound(v.begin(), v.end(), i);
            if (at != v.end() && *at == i) v.erase(at);
        }
        if (isLive) {
            auto& v = buckets_[newKey];
            v.insert(std::lower_bound(v.begin(), v.end(), i), i);
        }
    }

    void add(const RecordLayout& layout, std::uint32_t i, std::string_view record)
    {
        std::string key;
        if (built_ && recordKey(layout, record, key)) buckets_[key].push_back(i);
    }

private:
    static bool putNumber(std::string& key, double v)
    {
        if (v != v) return false;
        if (v == 0) v = 0;   // -0 equals 0
        char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        key += 'N';
        key.append(bytes, sizeof v);
        return true;
    }
    static void putText(std::string& key, std::string_view text)
    {
        key += 'T';
        key += static_cast<char>(text.size() & 0xFF);
        key += static_cast<char>(text.size() >> 8);
        key += text;
    }
    bool recordKey(const RecordLayout& layout, std::string_view record, std::string& key) const
    {
        key.clear();
        if (record.empty() || record[0] == '*') return false;
        for (int f : fields_) {
            const std::string_view t = txt::trimmedView(layout.field(record, f));
            if (!layout.fields[f].isNumeric()) putText(key, t);
            else if (t.empty()) key += 'E';
            else putNumber(key, leadingReal(t));
        }
        return true;
    }

    bool built_ = false;
    std::string fieldList_;
    std::vector<int> fields_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> buckets_;
};

struct Table::Impl {
    enum class State { Browse, Edit, Insert };

    std::string path;
    Mode mode = Mode::ReadWrite;
    int fd = -1;
    bool writable = false;
    dev_t device = 0;   // identity of the file fd refers to
    ino_t inode = 0;

    std::string data;   // the file image, with the changes pending in the cache
    Header header;
    std::shared_ptr<const RecordLayout> layout;
    std::uint32_t live = 0;

    std::uint32_t cur = kNone;
    bool atEof = true;

    State state = State::Browse;
    std::string buffer;
    bool modified = false;
    std::uint32_t savedCur = kNone;   // cursor before append()
    bool savedEof = true;

    bool cached = false;
    bool pending = false;
    std::string original;            // the file image before the first pending change
    std::set<std::uint32_t> dirty;   // records of original changed in the cache (appended ones follow original's count)

    ~Impl() { closeFd(); }

    void closeFd()
    {
        if (fd >= 0) ::close(fd);
        if (folderFd >= 0) ::close(folderFd);
        fd = folderFd = -1;
        writable = false;
    }

    // The folder of the file, held open: the checks before each write look
    // names up in it without walking the whole path again.
    int folderFd = -1;
    std::string fileName, journalName;

    std::uint32_t count() const { return header.recordCount; }
    std::size_t recordLength() const { return header.recordLength; }
    std::uint64_t recordOffset(std::uint32_t i) const { return header.headerLength + std::uint64_t(i) * recordLength(); }
    std::size_t tailOffset() const { return static_cast<std::size_t>(recordOffset(count())); }
    std::string_view recordAt(std::uint32_t i) const
    {
        return std::string_view(data).substr(static_cast<std::size_t>(recordOffset(i)), recordLength());
    }
    bool deletedAt(std::uint32_t i) const { return data[static_cast<std::size_t>(recordOffset(i))] == '*'; }

    void requireOpen() const
    {
        if (!layout) throw Error("테이블이 열려 있지 않습니다.");
    }

    void requireWritable() const
    {
        requireOpen();
        if (mode == Mode::ReadOnly) throw Error("읽기 전용으로 연 테이블입니다: " + path);
        if (!cached && !writable) throw Error("테이블 파일에 쓸 수 없습니다: " + path);
    }

    // Opens the file now at path. A file without write permission is
    // opened for reading only: it is never written.
    void openFd()
    {
        closeFd();
        std::string why;
        fd = fileops::openRegular(path, mode == Mode::ReadWrite ? O_RDWR : O_RDONLY, &why);
        writable = fd >= 0 && mode == Mode::ReadWrite;
        if (fd < 0 && mode == Mode::ReadWrite && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = fileops::openRegular(path, O_RDONLY, &why);
        if (fd < 0) throw Error("테이블 파일을 열 수 없습니다. " + why);
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            device = st.st_dev;
            inode = st.st_ino;
            if (!fileops::hasWritePermission(st.st_mode)) writable = false;
        }
        folderFd = ::open(io::folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        fileName = io::baseName(path);
        journalName = io::baseName(io::journalPath(path));
    }

    // Asks for the identity only: a query of the file's times would make
    // the kernel give the next write a fine-grained time, and so make every
    // post also write the file's inode.
    bool isCurrentFile() const
    {
        struct statx sx {};
        const int dir = folderFd >= 0 ? folderFd : AT_FDCWD;
        const char* name = folderFd >= 0 ? fileName.c_str() : path.c_str();
        if (::statx(dir, name, AT_STATX_SYNC_AS_STAT, STATX_INO, &sx) == 0 && (sx.stx_mask & STATX_INO))
            return makedev(sx.stx_dev_major, sx.stx_dev_minor) == device && sx.stx_ino == inode;
        struct stat st {};
        return ::fstatat(dir, name, &st, 0) == 0 && st.st_dev == device && st.st_ino == inode;
    }

    // Takes the exclusive lock on the file that is at path now (a file put
    // there by another program in place of the one this table read is the
    // one written, after the checks), and rolls back a journal a writer that
    // died left beside it.
    void lockForWriting()
    {
        for (;;) {
            if (!writable) throw Error("테이블 파일에 쓸 수 없습니다: " + path);
            io::lockExclusive(fd, path);
            if (isCurrentFile()) break;
            io::unlock(fd);
            openFd();
        }
        try {
            if (journalMayExist()) io::recoverJournal(path, fd);
        } catch (...) {
            io::unlock(fd);
            throw;
        }
    }

    bool journalMayExist() const
    {
        struct statx sx {};
        const int r = folderFd >= 0 ? ::statx(folderFd, journalName.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx)
                                    : ::statx(AT_FDCWD, io::journalPath(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx);
        return r == 0 || errno != ENOENT;
    }

    struct WriteLock {
        Impl& t;
        explicit WriteLock(Impl& table) : t(table) { t.lockForWriting(); }
        ~WriteLock() { io::unlock(t.fd); }
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;
    };

    // Under the exclusive lock, before writing: the file must still have the
    // layout of reference (the image this table read) and hold, in each of
    // the records, the bytes reference holds. Returns the file's record count.
    std::uint32_t checkOnDisk(const std::string& reference, const std::set<std::uint32_t>& records) const
    {
        const std::uint32_t n = checkLayoutOnDisk(reference);
        // Records next to each other are read and compared in one go.
        for (auto it = records.begin(); it != records.end();) {
            const std::uint32_t first = *it;
            std::uint32_t last = first;
            while (++it != records.end() && *it == last + 1) ++last;
            checkRecordsOnDisk(reference, n, first, last - first + 1);
        }
        return n;
    }
    std::uint32_t checkOnDisk(const std::string& reference, std::uint32_t record) const
    {
        const std::uint32_t n = checkLayoutOnDisk(reference);
        checkRecordsOnDisk(reference, n, record, 1);
        return n;
    }
    // The header part of the checks: the count on disk, the record and
    // header lengths and the field descriptors as in reference.
    std::uint32_t checkLayoutOnDisk(const std::string& reference) const
    {
        const std::size_t hl = header.headerLength;
        std::string& head = scratch;
        readUpTo(head, hl, 0);
        if (head.size() < hl || head.compare(8, 4, reference, 8, 4) != 0
            || head.compare(32, hl - 32, reference, 32, hl - 32) != 0)
            throw Error(kChangedByAnotherProgram);
        return getLE32(head, 4);
    }
    // Records [first, first + count) of the file (n records) hold reference's bytes.
    void checkRecordsOnDisk(const std::string& reference, std::uint32_t n, std::uint32_t first, std::uint32_t count) const
    {
        if (first >= n || n - first < count) throw Error(kChangedByAnotherProgram);
        const std::size_t at = static_cast<std::size_t>(recordOffset(first)), size = count * recordLength();
        std::string& records = scratch;
        readUpTo(records, size, at);
        if (records.size() != size || reference.compare(at, size, records) != 0) throw Error(kChangedByAnotherProgram);
    }

    // The bytes that add records at the end of the file's records (count n
    // there): the records, and an end-of-file byte after them when one
    // stood at that place.
    io::Range appendRange(std::uint32_t n, std::string records) const
    {
        const std::uint64_t at = recordOffset(n);
        if (readUpTo(1, at) == "\x1A") records += '\x1A';
        return {at, std::move(records)};
    }

    mutable std::string scratch;   // bytes read for the checks before writing

    // Up to size bytes at offset (fewer at the end of the file).
    std::string readUpTo(std::size_t size, std::uint64_t offset) const
    {
        std::string out;
        readUpTo(out, size, offset);
        return out;
    }
    void readUpTo(std::string& out, std::size_t size, std::uint64_t offset) const
    {
        out.resize(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw Error("파일을 읽을 수 없습니다: " + path + " (" + io::systemMessage(errno) + ")");
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        out.resize(done);
    }

    // Reads the image again (under a lock held by the caller).
    void reload()
    {
        std::string image = io::readAll(fd, path);
        Header h;
        FieldList fields;
        parseImage(image, path, h, fields);
        data = std::move(image);
        header = h;
        if (!layout || !sameLayout(layout->fields, fields)) layout = std::make_shared<const RecordLayout>(std::move(fields));
        recount();
        dropIndex();
    }

    // Reads the file's image under a shared lock, after rolling back what a
    // writer that died left half done.
    void load()
    {
        for (int attempt = 0;; ++attempt) {
            io::recoverJournal(path);
            io::Locked lock(fd, path, false);
            if (io::journalExists(path) && attempt < 100) continue;
            reload();
            return;
        }
    }

    void recount()
    {
        header.recordCount = getLE32(data, 4);
        live = 0;
        for (std::uint32_t i = 0; i < count(); ++i)
            if (!deletedAt(i)) ++live;
    }

    // ---- cursor
    std::uint32_t nextLive(std::uint32_t from) const
    {
        for (std::uint32_t i = from; i < count(); ++i)
            if (!deletedAt(i)) return i;
        return kNone;
    }

    std::uint32_t previousLive(std::uint32_t before) const
    {
        for (std::uint32_t i = std::min(before, count()); i-- > 0;)
            if (!deletedAt(i)) return i;
        return kNone;
    }

    void moveFirst()
    {
        cur = nextLive(0);
        atEof = cur == kNone;
    }

    // The bytes fields are read from: the edit buffer, the current record, or none.
    std::string_view current() const
    {
        if (state != State::Browse) return buffer;
        if (cur == kNone || cur >= count()) return {};
        return recordAt(cur);
    }

    std::string_view fieldBytes(std::string_view name) const
    {
        requireOpen();
        const int i = layout->require(name);
        const std::string_view rec = current();
        if (rec.empty()) return {};
        return layout->field(rec, i);
    }

    // ---- locate index (see locate())
    LocateIndex index;
    std::string keyBuffer;
    void dropIndex() { index.clear(); }

    // ---- writing
    void beginChange()
    {
        if (cached && !pending) {
            original = data;
            pending = true;
        }
    }

    void writeRecord(std::uint32_t i, std::string_view bytes)
    {
        if (cached) {
            beginChange();
            if (i < getLE32(original, 4)) dirty.insert(i);
        } else {
            WriteLock lock(*this);
            checkOnDisk(data, i);
            io::fault("post");
            io::pwriteAll(fd, bytes, recordOffset(i), path);
        }
        index.update(*layout, i, recordAt(i), bytes);
        data.replace(static_cast<std::size_t>(recordOffset(i)), bytes.size(), bytes);
    }

    void appendRecord(const std::string& bytes)
    {
        if (count() == std::numeric_limits<std::uint32_t>::max()) throw Error("레코드를 더 붙일 수 없습니다: " + path);
        if (cached) {
            beginChange();
        } else {
            // At the end of the records the file holds now (another writer
            // may have appended meanwhile); the record first, then the
            // count: a failure in between leaves a file longer than its
            // count, which reads as before.
            WriteLock lock(*this);
            const std::uint32_t n = checkLayoutOnDisk(data);
            const io::Range r = appendRange(n, bytes);
            io::fault("post");
            io::pwriteAll(fd, r.bytes, r.offset, path);
            io::fault("count");
            io::pwriteAll(fd, le32(n + 1), 4, path);
            if (n != count()) {
                reload();   // with the other writer's records; ours is the last
                return;
            }
        }
        // The new record goes where the records end; an end-of-file byte
        // that followed the last record follows the new one. Other bytes
        // after the records are written over, as far as the record reaches.
        const std::size_t at = tailOffset();
        place(data, at, appendedBytes(data, at, bytes));
        const std::uint32_t newCount = count() + 1;
        data.replace(4, 4, le32(newCount));
        header.recordCount = newCount;
        ++live;
        index.add(*layout, newCount - 1, bytes);
    }

    void post()
    {
        if (state == State::Browse) return;
        if (state == State::Edit) {
            if (modified) writeRecord(cur, buffer);
        } else {
            appendRecord(buffer);
            cur = count() - 1;
            atEof = false;
        }
        state = State::Browse;
        buffer.clear();
        modified = false;
    }

    void cancel()
    {
        if (state == State::Insert) {
            cur = savedCur;
            atEof = savedEof;
        }
        state = State::Browse;
        buffer.clear();
        modified = false;
    }

    // What a move does with an edit in progress.
    void checkBrowseMode()
    {
        if (state == State::Browse) return;
        if (modified) post();
        else cancel();
    }

    char* setterTarget(std::string_view name, std::size_t& width, const FieldDef*& def)
    {
        requireOpen();
        if (state == State::Browse) throw Error("레코드가 편집 상태가 아닙니다 (edit 또는 append 먼저): " + path);
        const int i = layout->require(name);
        def = &layout->fields[i];
        width = def->width;
        return buffer.data() + layout->offsets[i];
    }

    template <typename Encode>
    void assign(std::string_view name, const Encode& encode)
    {
        std::size_t width = 0;
        const FieldDef* def = nullptr;
        char* target = setterTarget(name, width, def);
        const std::string bytes = encode(*def);
        std::copy(bytes.begin(), bytes.end(), target);
        modified = true;
    }

    // The writes of a commit, checked against the file (under the lock):
    // the changed records in place, the appended ones after the records the
    // file holds now, and the new count. Gives the file's record count.
    std::vector<io::Range> commitWrites(std::uint32_t& onDisk) const
    {
        onDisk = checkOnDisk(original, dirty);
        std::vector<io::Range> writes;
        // Records next to each other go in one range: one read for the
        // journal, one write.
        for (auto it = dirty.begin(); it != dirty.end();) {
            const std::uint32_t first = *it;
            std::uint32_t last = first;
            while (++it != dirty.end() && *it == last + 1) ++last;
            const std::size_t at = static_cast<std::size_t>(recordOffset(first));
            writes.push_back({at, data.substr(at, (last - first + 1) * recordLength())});
        }
        const std::uint32_t before = getLE32(original, 4);
        if (count() > before) {
            std::string records;
            records.reserve((count() - before) * recordLength());
            for (std::uint32_t i = before; i < count(); ++i) records += recordAt(i);
            writes.push_back(appendRange(onDisk, std::move(records)));
            writes.push_back({4, le32(onDisk + (count() - before))});
        }
        return writes;
    }

    // After a commit: the cache is empty; when another writer had appended
    // meanwhile the image is read again and the cursor follows its record.
    void committed(std::uint32_t onDisk)
    {
        const std::uint32_t before = getLE32(original, 4);
        pending = false;
        original.clear();
        dirty.clear();
        if (onDisk == before) return;
        const std::uint32_t was = cur;
        reload();
        if (was != kNone && was >= before) cur = std::min(count() - 1, was - before + onDisk);
        if (cur != kNone && cur >= count()) moveFirst();
    }

    static void commit(const std::vector<Impl*>& tables);
};

void Table::Impl::commit(const std::vector<Impl*>& all)
{
    std::vector<Impl*> tables;
    for (Impl* t : all)
        if (t->pending) tables.push_back(t);
    if (tables.empty()) return;
    for (Impl* t : tables) {
        if (t->mode == Mode::ReadOnly) throw Error("읽기 전용으로 연 테이블입니다: " + t->path);
        if (!t->writable) throw Error("테이블 파일에 쓸 수 없습니다: " + t->path);
    }
    // Locks in one order (the files' identities), so two commits over the
    // same tables never wait for each other.
    std::sort(tables.begin(), tables.end(), [](const Impl* a, const Impl* b) {
        return std::pair(a->device, a->inode) < std::pair(b->device, b->inode);
    });
    std::vector<Impl*> locked;
    struct Unlock {
        std::vector<Impl*>& l;
        ~Unlock()
        {
            for (Impl* t : l) io::unlock(t->fd);
        }
    } unlockAll{locked};
    for (Impl* t : tables) {
        t->lockForWriting();
        locked.push_back(t);
    }

    struct Plan {
        Impl* t;
        std::vector<io::Range> writes;
        std::uint32_t onDisk = 0;
        bool journaled = false;
    };
    std::vector<Plan> plans;
    for (Impl* t : tables) {
        Plan p{t, {}, 0, false};
        p.writes = t->commitWrites(p.onDisk);
        plans.push_back(std::move(p));
    }
    std::vector<Plan*> writing;
    for (Plan& p : plans)
        if (!p.writes.empty()) writing.push_back(&p);

    std::string transaction;
    if (writing.size() > 1) {
        static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
        char tag[17];
        std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random()));
        transaction = io::transactionJournalPath(writing.front()->t->path) + "-" + tag;
    }
    try {
        std::vector<std::string> journals;
        for (Plan* p : writing) {
            p->journaled = true;
            io::writeJournal(p->t->path, p->t->fd, p->writes, transaction);
            journals.push_back(io::journalPath(p->t->path));
        }
        if (!transaction.empty()) io::writeTransactionJournal(transaction, journals);
        for (Plan* p : writing) {
            io::fault("write");
            for (const io::Range& w : p->writes) io::pwriteAll(p->t->fd, w.bytes, w.offset, p->t->path);
            io::syncFile(p->t->fd, p->t->path);
            io::fault("written");
        }
        io::fault("commit");
        // The commit point: the journal that undoes it goes.
        if (!writing.empty()) {
            const std::string point =
                transaction.empty() ? io::journalPath(writing.front()->t->path) : transaction;
            if (::unlink(point.c_str()) != 0)
                throw Error("저장을 마칠 수 없습니다: " + point + " (" + io::systemMessage(errno) + ")");
            fileops::syncFolder(point);
        }
    } catch (...) {
        // Back to the bytes before: every journal written is rolled back.
        std::string failed;
        for (Plan* p : writing) {
            if (!p->journaled) continue;
            try {
                io::recoverJournal(p->t->path, p->t->fd);
            } catch (const Error& e) {
                failed += std::string(" ") + e.what();
            }
        }
        if (!transaction.empty() && failed.empty()) io::removeQuietly(transaction);
        if (!failed.empty())
            throw Error("저장에 실패했고 원래 내용으로 되돌리지 못했습니다. 다음에 열 때 되돌립니다." + failed);
        throw;
    }
    // The table journals of a transaction are spent now; their removal needs
    // no sync: one that comes back after a crash names a transaction journal
    // that is gone, and the next open only removes it.
    if (!transaction.empty())
        for (Plan* p : writing) io::removeQuietly(io::journalPath(p->t->path));
    try {
        io::fault("committed");
    } catch (...) {
    }
    for (Plan& p : plans) p.t->committed(p.onDisk);
}


Table::Table() : d(std::make_unique<Impl>()) {}
Table::~Table() = default;
// A moved-from table is a closed table.
Table::Table(Table&& other) noexcept : d(std::move(other.d)) { other.d = std::make_unique<Impl>(); }

Table& Table::operator=(Table&& other) noexcept
{
    if (this != &other) {
        d = std::move(other.d);
        other.d = std::make_unique<Impl>();
    }
    return *this;
}

void Table::open(const std::string& folder, const std::string& fileName, Mode mode)
{
    if (!d) d = std::make_unique<Impl>();
    close();
    auto fresh = std::make_unique<Impl>();
    fresh->path = resolvePath(folder, fileName);
    fresh->mode = mode;
    fresh->openFd();
    fresh->load();
    if (fresh->writable) fileops::removeStaleTemporaries(fresh->path);
    fresh->moveFirst();
    d = std::move(fresh);
}

void Table::close()
{
    if (!d) return;
    d = std::make_unique<Impl>();
}

bool Table::isOpen() const { return d && d->layout != nullptr; }

const std::string& Table::path() const { return d->path; }

const Header& Table::header() const { return d->header; }

const FieldList& Table::fields() const
{
    d->requireOpen();
    return d->layout->fields;
}

std::shared_ptr<const RecordLayout> Table::layout() const
{
    d->requireOpen();
    return d->layout;
}

int Table::fieldIndex(std::string_view name) const { return d->layout ? d->layout->indexOf(name) : -1; }
bool Table::hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

std::uint32_t Table::physicalCount() const { return d->layout ? d->count() : 0; }
std::uint32_t Table::recordCount() const { return d->layout ? d->live : 0; }

std::string_view Table::record(std::uint32_t i) const
{
    d->requireOpen();
    if (i >= d->count()) throw Error("레코드 번호가 범위 밖입니다: " + std::to_string(i));
    return d->recordAt(i);
}

bool Table::isDeletedAt(std::uint32_t i) const { return record(i)[0] == '*'; }

void Table::first()
{
    d->requireOpen();
    d->checkBrowseMode();
    d->moveFirst();
}

void Table::next()
{
    d->requireOpen();
    d->checkBrowseMode();
    if (d->atEof) return;
    const std::uint32_t n = d->cur == kNone ? kNone : d->nextLive(d->cur + 1);
    if (n == kNone) d->atEof = true;   // the last record stays current
    else d->cur = n;
}

bool Table::eof() const { return !d->layout || d->atEof; }
bool Table::hasRecord() const { return d->layout && d->cur != kNone && d->cur < d->count(); }
std::uint32_t Table::recNo() const { return d->cur == kNone ? physicalCount() : d->cur; }

void Table::go(std::uint32_t i)
{
    d->requireOpen();
    d->checkBrowseMode();
    if (i >= d->count()) throw Error("레코드 번호가 범위 밖입니다: " + std::to_string(i));
    d->cur = i;
    d->atEof = false;
}

bool Table::isDeleted() const
{
    const std::string_view rec = d->current();
    return !rec.empty() && rec[0] == '*';
}

FieldRef Table::fieldRef(std::string_view name) const
{
    d->requireOpen();
    return d->layout->ref(name);
}

namespace {

// The bytes of a field of the current record; empty without one.
std::string_view bytesOf(const RecordLayout& layout, std::string_view record, FieldRef f)
{
    if (f.index < 0 || static_cast<std::size_t>(f.index) >= layout.fields.size())
        throw Error("테이블에 없는 필드입니다.");
    return record.empty() ? std::string_view() : layout.field(record, f.index);
}

}  // namespace

std::string Table::asString(FieldRef f) const
{
    d->requireOpen();
    const std::string_view bytes = bytesOf(*d->layout, d->current(), f);
    return fieldString(d->layout->fields[f.index], bytes);
}
std::string Table::asTrimmed(FieldRef f) const
{
    d->requireOpen();
    return txt::trim(bytesOf(*d->layout, d->current(), f));
}
int Table::asInteger(FieldRef f) const
{
    d->requireOpen();
    return txt::leadingInt(bytesOf(*d->layout, d->current(), f));
}
double Table::asNumber(FieldRef f) const
{
    d->requireOpen();
    return leadingReal(bytesOf(*d->layout, d->current(), f));
}
bool Table::isEmpty(FieldRef f) const
{
    d->requireOpen();
    return isBlank(bytesOf(*d->layout, d->current(), f));
}
std::string Table::raw(FieldRef f) const
{
    d->requireOpen();
    return std::string(bytesOf(*d->layout, d->current(), f));
}

std::string Table::asString(std::string_view field) const { return asString(fieldRef(field)); }
std::string Table::asTrimmed(std::string_view field) const { return asTrimmed(fieldRef(field)); }
int Table::asInteger(std::string_view field) const { return asInteger(fieldRef(field)); }
double Table::asNumber(std::string_view field) const { return asNumber(fieldRef(field)); }
bool Table::isEmpty(std::string_view field) const { return isEmpty(fieldRef(field)); }
std::string Table::raw(std::string_view field) const { return raw(fieldRef(field)); }

void Table::edit()
{
    d->requireWritable();
    if (d->state == Impl::State::Edit) return;
    if (d->state == Impl::State::Insert) throw Error("새 레코드를 편집하는 중입니다 (post 또는 cancel 먼저): " + d->path);
    if (!hasRecord()) throw Error("편집할 레코드가 없습니다: " + d->path);
    d->buffer.assign(d->recordAt(d->cur));
    d->state = Impl::State::Edit;
    d->modified = false;
}

void Table::append()
{
    d->requireWritable();
    d->checkBrowseMode();
    d->savedCur = d->cur;
    d->savedEof = d->atEof;
    d->buffer.assign(d->recordLength(), ' ');
    d->state = Impl::State::Insert;
    d->modified = false;
}

void Table::setString(std::string_view field, std::string_view value)
{
    d->assign(field, [&](const FieldDef& f) { return encodeText(f, value); });
}

void Table::setInteger(std::string_view field, long long value)
{
    d->assign(field, [&](const FieldDef& f) { return encodeInteger(f, value); });
}

void Table::setNumber(std::string_view field, double value)
{
    d->assign(field, [&](const FieldDef& f) { return encodeNumber(f, value); });
}

void Table::setRaw(std::string_view field, std::string_view bytes)
{
    d->assign(field, [&](const FieldDef& f) {
        if (bytes.size() != f.width)
            throw Error("필드 " + txt::toUtf8(f.name) + "의 폭(" + std::to_string(f.width) + ")과 값의 길이("
                        + std::to_string(bytes.size()) + ")가 다릅니다.");
        return std::string(bytes);
    });
}

void Table::setValue(std::string_view field, const Value& value)
{
    if (value.kind == Value::Kind::Number) setNumber(field, value.number);
    else setString(field, value.text);
}

void Table::clearField(std::string_view field)
{
    d->assign(field, [](const FieldDef& f) { return std::string(f.width, ' '); });
}

void Table::post()
{
    d->requireOpen();
    d->post();
}

void Table::cancel()
{
    if (d->layout) d->cancel();
}

bool Table::isEditing() const { return d->state != Impl::State::Browse; }

void Table::remove()
{
    d->requireOpen();
    if (d->state == Impl::State::Insert) {
        d->cancel();
        return;
    }
    d->requireWritable();
    d->cancel();
    if (!hasRecord()) throw Error("삭제할 레코드가 없습니다: " + d->path);
    const std::uint32_t i = d->cur;
    if (!d->deletedAt(i)) {
        std::string rec(d->recordAt(i));
        rec[0] = '*';
        d->writeRecord(i, rec);
        --d->live;
    }
    const std::uint32_t n = d->nextLive(i + 1);
    if (n != kNone) {
        d->cur = n;
        d->atEof = false;
    } else {
        // Past the last live record: eof, the previous live record current.
        d->cur = d->previousLive(i);
        d->atEof = true;
    }
}

bool Table::locate(std::string_view fields, const std::vector<Value>& values, bool partialKey)
{
    d->requireOpen();
    const auto found = [&](std::uint32_t i) {
        d->cur = i;
        d->atEof = false;
        return true;
    };
    // The same fields as the last time: straight to the index.
    std::string& key = d->keyBuffer;
    if (!partialKey && d->index.builtFor(fields) && d->index.fieldCount() == values.size()
        && d->index.valueKey(*d->layout, values, key)) {
        d->checkBrowseMode();
        const std::uint32_t i = d->index.find(key);
        return i != kNone && found(i);
    }
    Conditions conds;
    std::size_t start = 0;
    while (start <= fields.size()) {
        const std::size_t semi = std::min(fields.find(';', start), fields.size());
        std::string_view name = fields.substr(start, semi - start);   // blanks around a name are not part of it
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty()) conds.push_back({std::string(name), Op::Equal, {}});
        start = semi + 1;
    }
    if (conds.empty() || conds.size() != values.size())
        throw Error("찾을 필드(" + std::to_string(conds.size()) + "개)와 값(" + std::to_string(values.size())
                    + "개)의 수가 다릅니다.");
    d->checkBrowseMode();
    if (!partialKey) {
        if (!d->index.builtFor(fields)) {
            std::vector<int> idx;
            for (const Condition& c : conds) idx.push_back(d->layout->require(c.field));
            d->index.build(fields, std::move(idx), *d->layout, [&](std::uint32_t i) { return d->recordAt(i); },
                           d->count());
        }
        if (d->index.valueKey(*d->layout, values, key)) {
            const std::uint32_t i = d->index.find(key);
            return i != kNone && found(i);
        }
    }
    for (std::size_t i = 0; i < conds.size(); ++i) conds[i].value = values[i];
    if (partialKey) conds.back().op = Op::Prefix;
    const Matcher m(d->layout, conds);
    for (std::uint32_t i = 0; i < d->count(); ++i)
        if (m.matches(d->recordAt(i))) return found(i);
    return false;
}

void Table::setCachedUpdates(bool on)
{
    d->requireOpen();
    if (on == d->cached) return;
    if (!on && d->pending) throw Error("저장하지 않은 변경이 있습니다 (applyUpdates 또는 cancelUpdates 먼저): " + d->path);
    d->checkBrowseMode();
    d->cached = on;
}

bool Table::cachedUpdates() const { return d->cached; }
bool Table::hasPendingUpdates() const { return d->pending; }

void Table::applyUpdates()
{
    d->requireOpen();
    d->checkBrowseMode();
    Impl::commit({d.get()});
}

void Table::cancelUpdates()
{
    if (!d->layout) return;
    d->cancel();
    if (!d->pending) return;
    d->data = std::move(d->original);
    d->original.clear();
    d->dirty.clear();
    d->pending = false;
    d->recount();
    d->dropIndex();
    if (d->cur != kNone && d->cur >= d->count()) d->moveFirst();
}

void Table::refresh()
{
    d->requireOpen();
    if (d->pending) throw Error("저장하지 않은 변경이 있어 다시 읽을 수 없습니다: " + d->path);
    d->cancel();
    const std::uint32_t keep = d->cur;
    const bool keepEof = d->atEof;
    d->openFd();
    d->load();
    if (keep != kNone && keep < d->count() && !d->deletedAt(keep)) {
        d->cur = keep;
        d->atEof = keepEof;
    } else {
        d->moveFirst();
    }
}

// ---- Transaction -----------------------------------------------------------------

struct Transaction::Saved {
    bool cached = false;
    bool pending = false;
    std::string data;                // the image with the changes pending at begin (only when pending)
    std::set<std::uint32_t> dirty;
};

Transaction::Transaction(std::vector<Table*> tables) : tables_(std::move(tables)) {}

Transaction::~Transaction()
{
    if (!active_) return;
    try {
        rollback();
    } catch (...) {
    }
}

void Transaction::begin()
{
    if (active_) throw Error("트랜잭션이 이미 시작되었습니다.");
    saved_.clear();
    for (Table* t : tables_) t->d->requireOpen();
    for (Table* t : tables_) {
        auto s = std::make_unique<Saved>();
        s->cached = t->d->cached;
        t->setCachedUpdates(true);
        s->pending = t->d->pending;
        if (s->pending) {
            s->data = t->d->data;
            s->dirty = t->d->dirty;
        }
        saved_.push_back(std::move(s));
    }
    active_ = true;
}

void Transaction::commit()
{
    if (!active_) throw Error("시작하지 않은 트랜잭션입니다.");
    std::vector<Table::Impl*> impls;
    for (Table* t : tables_) {
        t->d->checkBrowseMode();
        impls.push_back(t->d.get());
    }
    Table::Impl::commit(impls);   // throws with every file as before; the transaction stays active
    for (std::size_t i = 0; i < tables_.size(); ++i) tables_[i]->d->cached = saved_[i]->cached;
    saved_.clear();
    active_ = false;
}

void Transaction::rollback()
{
    if (!active_) return;
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        Table::Impl& t = *tables_[i]->d;
        const Saved& s = *saved_[i];
        t.cancel();
        if (s.pending) {
            t.data = s.data;   // back to what was pending at begin
            t.dirty = s.dirty;
            t.pending = true;
        } else if (t.pending) {
            t.data = std::move(t.original);
            t.original.clear();
            t.dirty.clear();
            t.pending = false;
        }
        t.recount();
        t.dropIndex();
        if (t.cur != kNone && t.cur >= t.count()) t.moveFirst();
        t.cached = s.cached || t.pending;
    }
    saved_.clear();
    active_ = false;
}

}  // namespace dbf
