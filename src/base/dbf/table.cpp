#include "base/dbf/table.h"

#include "base/dbf/file_io.h"
#include "base/dbf/journal.h"
#include "base/dbf/query.h"
#include "base/dbf/slot_file.h"
#include "base/fileops.h"
#include "base/text/cp949.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dbf {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

using io::getLE32;
using io::le32;

std::uint16_t getLE16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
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
    if (image.size() <= at + bytes.size()) {
        // Reaching the end (an append): cut and extend, no fill in between.
        if (image.size() > at) image.resize(at);
        else image.resize(at, '\0');
        image.append(bytes);
        return;
    }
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
    const auto bad = [&](const std::string& why) { return Error("테이블 파일이 손상되었습니다 (" + why + "): " + io::shown(path)); };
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

// Bytes given for a field as they are, when exactly as wide as the field.
std::string exactFieldBytes(const FieldDef& f, std::string_view bytes)
{
    if (bytes.size() != f.width)
        throw Error("필드 " + txt::toUtf8(f.name) + "의 폭(" + std::to_string(f.width) + ")과 값의 길이("
                    + std::to_string(bytes.size()) + ")가 다릅니다.");
    return std::string(bytes);
}

}  // namespace

// ---- RecordLayout --------------------------------------------------------------

namespace {

// A field name of at most 16 ASCII bytes as two words, its letters in upper
// case; false for any other name (double-byte characters, longer names).
bool nameKey(std::string_view name, std::uint64_t& k0, std::uint64_t& k1)
{
    if (name.size() > 16) return false;
    std::uint64_t w[2] = {0, 0};
    unsigned char high = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        high |= c;
        const unsigned char upper = static_cast<unsigned char>(c - ((static_cast<unsigned char>(c - 'a') < 26) << 5));
        w[i >> 3] |= std::uint64_t(upper) << (8 * (i & 7));
    }
    k0 = w[0];
    k1 = w[1];
    return (high & 0x80) == 0;
}

std::uint32_t keyHash(std::uint64_t k0, std::uint64_t k1, std::size_t n)
{
    const std::uint64_t h = (k0 * 0x9E3779B97F4A7C15ull) ^ (k1 * 0xC2B2AE3D27D4EB4Full) ^ n;
    return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace

RecordLayout::RecordLayout(FieldList list) : fields(std::move(list))
{
    std::uint32_t offset = 1;
    for (const FieldDef& f : fields) {
        offsets.push_back(offset);
        upperNames.push_back(txt::asciiUpper(f.name));
        offset += f.width;
    }
    recordLength = offset;
    // An open-addressing table of the plain (ASCII) names, at most half
    // full; a name that repeats (a damaged file) finds its first field.
    std::size_t size = 8;
    while (size < 2 * fields.size()) size *= 2;
    nameTable.assign(size, -1);
    nameKeys.assign(2 * fields.size(), 0);
    nameMask = static_cast<std::uint32_t>(size - 1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint64_t k0 = 0, k1 = 0;
        if (!nameKey(fields[i].name, k0, k1)) continue;
        nameKeys[2 * i] = k0;
        nameKeys[2 * i + 1] = k1;
        for (std::uint32_t h = keyHash(k0, k1, fields[i].name.size()) & nameMask;; h = (h + 1) & nameMask) {
            const std::int32_t j = nameTable[h];
            if (j < 0) {
                nameTable[h] = static_cast<std::int32_t>(i);
                break;
            }
            if (nameKeys[2 * j] == k0 && nameKeys[2 * j + 1] == k1 && upperNames[j].size() == upperNames[i].size()) break;
        }
    }
}

int RecordLayout::indexOf(std::string_view name) const
{
    std::uint64_t k0 = 0, k1 = 0;
    if (nameKey(name, k0, k1)) {
        if (nameTable.empty()) return -1;
        for (std::uint32_t h = keyHash(k0, k1, name.size()) & nameMask;; h = (h + 1) & nameMask) {
            const std::int32_t i = nameTable[h];
            if (i < 0) return -1;
            if (nameKeys[2 * i] == k0 && nameKeys[2 * i + 1] == k1 && upperNames[i].size() == name.size()) return i;
        }
    }
    // A name with double-byte characters (their trail bytes are never folded).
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

namespace {

// Writes a new table whose records are given field by field; encode gives
// the bytes of field i of a record (a missing value is blank).
template <class Encode>
void createTableWith(const std::string& path, const FieldList& fields,
                     const std::vector<std::vector<std::string>>& records, Encode&& encode)
{
    std::string image;
    WriteDbaseHeader(image, static_cast<std::uint32_t>(records.size()), fields);
    image.reserve(image.size() + records.size() * recordLengthOf(fields));
    for (const auto& rec : records) {
        if (rec.size() > fields.size())
            throw Error("레코드의 값이 필드보다 많습니다: " + io::shown(path));
        image.push_back(' ');
        for (std::size_t i = 0; i < fields.size(); ++i)
            image += i < rec.size() ? encode(fields[i], rec[i]) : std::string(fields[i].width, ' ');
    }
    io::writeAtomically(io::realFile(resolvePath(io::folderOf(path), io::baseName(path))), image);
}

}  // namespace

void createTable(const std::string& path, const FieldList& fields, const std::vector<std::vector<std::string>>& records)
{
    createTableWith(path, fields, records, [](const FieldDef& f, const std::string& text) { return encodeText(f, text); });
}

void createTableFromFieldBytes(const std::string& path, const FieldList& fields,
                               const std::vector<std::vector<std::string>>& records)
{
    createTableWith(path, fields, records, [](const FieldDef& f, const std::string& bytes) {
        return exactFieldBytes(f, bytes);
    });
}

void resolveLeftovers(const std::string& folder) { io::resolveLeftoversIn(folder); }

bool isOwnFileName(std::string_view name) { return io::isLayerFileName(name) || fileops::isTemporaryName(name); }

bool readTableFile(const std::string& path, std::string& bytes, std::string* why)
{
    try {
        const std::string file = io::realFile(path);
        std::string reason;
        const int fd = fileops::openRegular(file, O_RDONLY, &reason);
        if (fd < 0) {
            if (why) *why = reason;
            return false;
        }
        struct Close {
            int fd;
            ~Close() { ::close(fd); }
        } closing{fd};
        for (int attempt = 0; attempt < 3; ++attempt) {
            {
                io::Locked lock(fd, file, false);
                if (io::peekJournal(file) == io::JournalState::None) {
                    bytes = io::readAll(fd, file);
                    return true;
                }
            }
            if (!io::recoverJournal(file)) break;
        }
        // A save that died half done and cannot be undone here: the bytes
        // as they were before it.
        io::Locked lock(fd, file, false);
        std::string image = io::readAll(fd, file);
        io::viewBefore(file, fd, image);
        bytes = std::move(image);
        return true;
    } catch (const Error& e) {
        if (why) *why = e.what();
        return false;
    }
}

// ---- Table ---------------------------------------------------------------------

// Equality keys of the live records over a list of fields, for locate(): a
// numeric field by its number (or "empty"), a character field by its trimmed
// bytes, as the matching rules of query.h compare for Equal. Kept up to date
// by every change of a record; dropped when the image is read again. The
// table holds a hash of each live record's key and the record; a look-up
// compares the keys of the records whose hash matches.
class LocateIndex {
public:
    using RecordAt = std::function<std::string_view(std::uint32_t)>;

    bool builtFor(std::string_view fieldList) const { return built_ && fieldList_ == fieldList; }
    std::size_t fieldCount() const { return fields_.size(); }
    void clear()
    {
        built_ = false;
        fieldList_.clear();
        fields_.clear();
        table_.clear();
        used_ = 0;
    }

    void build(std::string_view fieldList, std::vector<int> fields, const RecordLayout& layout, const RecordAt& record,
               std::uint32_t count)
    {
        clear();
        fieldList_ = fieldList;
        fields_ = std::move(fields);
        std::size_t size = 16;
        while (size < 2 * static_cast<std::size_t>(count) + 2) size *= 2;
        table_.assign(size, Entry{0, kFree});
        for (std::uint32_t i = 0; i < count; ++i)
            if (recordKey(layout, record(i), scratch_)) insert(hashOf(scratch_), i);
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
                else if (!putNumber(key, v.kind == Value::Kind::Number ? v.number : numberOf(v.text))) return false;
            } else {
                if (v.kind == Value::Kind::Number) return false;
                putText(key, txt::trimmedView(v.text));
            }
        }
        return true;
    }

    // The first record with the key, or kNone.
    std::uint32_t find(const std::string& key, const RecordLayout& layout, const RecordAt& record) const
    {
        if (table_.empty()) return kNone;
        const std::uint64_t h = hashOf(key);
        std::uint32_t first = kNone;
        for (std::size_t p = h & mask();; p = (p + 1) & mask()) {
            const Entry& e = table_[p];
            if (e.record == kFree) break;
            if (e.record == kGone || e.hash != h || e.record >= first) continue;
            if (recordKey(layout, record(e.record), scratch_) && scratch_ == key) first = e.record;
        }
        return first;
    }

    void update(const RecordLayout& layout, std::uint32_t i, std::string_view before, std::string_view after)
    {
        if (!built_) return;
        if (before[0] == after[0]) {   // the same liveness: only a change of an indexed field matters
            bool same = true;
            for (int f : fields_) same = same && layout.field(before, f) == layout.field(after, f);
            if (same) return;
        }
        std::string& newKey = newKey_;
        const bool wasLive = recordKey(layout, before, scratch_);
        const bool isLive = recordKey(layout, after, newKey);
        if (wasLive == isLive && scratch_ == newKey) return;
        if (wasLive) erase(hashOf(scratch_), i);
        if (isLive) insert(hashOf(newKey), i);
    }

    void add(const RecordLayout& layout, std::uint32_t i, std::string_view record)
    {
        if (built_ && recordKey(layout, record, scratch_)) insert(hashOf(scratch_), i);
    }

private:
    static constexpr std::uint32_t kFree = kNone;       // an entry never used
    static constexpr std::uint32_t kGone = kNone - 1;   // an entry whose record left
    struct Entry {
        std::uint64_t hash;
        std::uint32_t record;
    };

    std::size_t mask() const { return table_.size() - 1; }
    static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    void insert(std::uint64_t h, std::uint32_t i)
    {
        if (2 * (used_ + 1) > table_.size()) grow();
        std::size_t p = h & mask();
        while (table_[p].record != kFree) p = (p + 1) & mask();
        table_[p] = {h, i};
        ++used_;
    }
    void erase(std::uint64_t h, std::uint32_t i)
    {
        for (std::size_t p = h & mask(); table_[p].record != kFree; p = (p + 1) & mask())
            if (table_[p].record == i && table_[p].hash == h) {
                table_[p].record = kGone;
                return;
            }
    }
    // Twice the room, the entries of records that left dropped.
    void grow()
    {
        std::vector<Entry> old = std::move(table_);
        table_.assign(std::max<std::size_t>(16, 2 * old.size()), Entry{0, kFree});
        used_ = 0;
        for (const Entry& e : old) {
            if (e.record == kFree || e.record == kGone) continue;
            std::size_t p = e.hash & mask();
            while (table_[p].record != kFree) p = (p + 1) & mask();
            table_[p] = e;
            ++used_;
        }
    }

    // A stored number: plain digits (the usual key) read at once, anything
    // else by the leading-number rule.
    static double numberOf(std::string_view t)
    {
        if (!t.empty() && t.size() <= 15) {
            std::size_t i = t[0] == '-' ? 1 : 0;
            long long v = 0;
            for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0');
            if (i == t.size() && (t[0] != '-' || t.size() > 1)) return t[0] == '-' ? -static_cast<double>(v) : static_cast<double>(v);
        }
        return leadingReal(t);
    }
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
            else putNumber(key, numberOf(t));
        }
        return true;
    }

    bool built_ = false;
    std::string fieldList_;
    std::vector<int> fields_;
    std::vector<Entry> table_;   // open addressing, a power of two long
    std::size_t used_ = 0;       // entries taken, those of records that left included
    mutable std::string scratch_;   // a key being made
    std::string newKey_;            // and a second one
};

struct Table::Impl {
    enum class State { Browse, Edit, Insert };

    // What a transaction begun with changes pending goes back to.
    struct Savepoint {
        bool pending = false;
        std::uint32_t count = 0;                         // records then
        std::string tail;                                // the image's bytes after them
        std::vector<std::uint32_t> keys;                 // records with a pending change then
        std::map<std::uint32_t, std::string> images;     // records changed since: their bytes then
    };

    std::string path;   // the file itself (a symbolic link is followed to it)
    Mode mode = Mode::ReadWrite;
    int fd = -1;
    bool writable = false;
    std::string readOnlyReason;   // why a table that could be written is not (a journal it cannot resolve)
    dev_t device = 0;   // identity of the file fd refers to
    ino_t inode = 0;
    mode_t fileMode = 0644;

    std::string data;   // the file image (its records, and the byte after them), with the changes pending in the cache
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

    // Cached updates keep the bytes of the records they change, not the file.
    bool cached = false;
    bool pending = false;
    std::uint32_t originalCount = 0;   // records before the first pending change
    std::string originalTail;          // the image's bytes after those records
    std::map<std::uint32_t, std::string> before;   // changed records: their bytes before the first change
    Savepoint* savepoint = nullptr;    // of a transaction begun with changes pending

    // A write batch: the lock held over a run of straight writes, which go
    // to the file at its end.
    struct Queued {
        std::string before, after;   // the record on disk, and what the batch writes there
    };
    int batchDepth = 0;
    std::uint32_t batchDiskCount = 0;        // the count on disk when the batch began
    std::map<std::uint32_t, Queued> batchRecords;   // records changed in place
    std::string batchAppends;                // records appended, in order (the count follows them)
    std::string batchWindow;                 // records read from the file for the posts' checks
    std::uint64_t batchWindowAt = 0;
    bool batchEndMark = false;               // an end-of-file byte stood after the records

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

    std::string notWritable() const
    {
        return readOnlyReason.empty() ? "테이블 파일에 쓸 수 없습니다: " + io::shown(path) : readOnlyReason;
    }

    void requireWritable() const
    {
        requireOpen();
        if (mode == Mode::ReadOnly) throw Error("읽기 전용으로 연 테이블입니다: " + io::shown(path));
        if (!readOnlyReason.empty() || (!cached && !writable)) throw Error(notWritable());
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
            fileMode = st.st_mode & 07777;
            if (!fileops::hasWritePermission(st.st_mode)) writable = false;
        }
        folderFd = ::open(io::folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        fileName = io::baseName(path);
        journalName = io::baseName(io::journalPath(path));
        readOnlyReason.clear();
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
    // one written, after the checks), and resolves a journal a writer that
    // died left beside it.
    void lockForWriting()
    {
        for (;;) {
            if (!writable || !readOnlyReason.empty()) throw Error(notWritable());
            io::lockExclusive(fd, path);
            if (isCurrentFile()) break;
            io::unlock(fd);
            openFd();
        }
        try {
            if (journalMayExist()) io::recoverLocked(path, fd);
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

    // Under the exclusive lock, before writing: the file must still have the
    // layout this table read and hold, in each record changed in the cache,
    // the bytes it held before the change. Returns the file's record count.
    std::uint32_t checkOnDisk() const
    {
        const std::uint32_t n = checkLayoutOnDisk();
        // Records next to each other are read and compared in one go.
        std::string expected;
        for (auto it = before.begin(); it != before.end();) {
            const std::uint32_t first = it->first;
            std::uint32_t last = first;
            expected = it->second;
            while (++it != before.end() && it->first == last + 1) {
                ++last;
                expected += it->second;
            }
            checkRecordsOnDisk(expected, n, first, last - first + 1);
        }
        return n;
    }
    // The header part of the checks: the count on disk, the record and
    // header lengths and the field descriptors as this table read them.
    std::uint32_t checkLayoutOnDisk() const
    {
        const std::size_t hl = header.headerLength;
        std::string& head = scratch;
        readUpTo(head, hl, 0);
        if (head.size() < hl || head.compare(8, 4, data, 8, 4) != 0 || head.compare(32, hl - 32, data, 32, hl - 32) != 0)
            throw Error(kChangedByAnotherProgram);
        return getLE32(head, 4);
    }
    // Records [first, first + count) of the file (n records) hold expected.
    void checkRecordsOnDisk(std::string_view expected, std::uint32_t n, std::uint32_t first, std::uint32_t count) const
    {
        if (first >= n || n - first < count) throw Error(kChangedByAnotherProgram);
        std::string& records = scratch;
        readUpTo(records, count * recordLength(), recordOffset(first));
        if (records != expected) throw Error(kChangedByAnotherProgram);
    }

    mutable std::string scratch;   // bytes read for the checks before writing

    // Up to size bytes at offset (fewer at the end of the file).
    std::string readUpTo(std::size_t size, std::uint64_t offset) const { return io::readUpTo(fd, size, offset, path); }
    void readUpTo(std::string& out, std::size_t size, std::uint64_t offset) const
    {
        io::readUpTo(fd, out, size, offset, path);
    }

    // The part of the file a table needs: the header, the records the
    // header counts and the byte after them (whatever else follows is left
    // on disk), so a damaged count or a huge file is an Error, not a crash.
    // A count one ahead of the records (another program appending, caught
    // between its count and its record) is read again after a short wait.
    std::string readImage() const
    {
        std::uint64_t length = io::fileLength(fd, path);
        std::uint64_t want = length;
        const std::string head = io::readUpTo(fd, 12, 0, path);
        if (head.size() == 12) {
            std::uint32_t n = getLE32(head, 4);
            const std::uint64_t hl = getLE16(head, 8), rl = getLE16(head, 10);
            if (rl > 0) (void)io::holdsCountedRecords(fd, path, hl, rl, n, length);
            const std::uint64_t records = hl + std::uint64_t(n) * rl;
            want = std::min(length, std::max<std::uint64_t>(records + 1, hl));
        }
        return io::readUpTo(fd, static_cast<std::size_t>(want), 0, path);
    }

    // Reads the image again (under a lock held by the caller).
    void reload() { adopt(readImage()); }

    void adopt(std::string image)
    {
        Header h;
        FieldList fields;
        parseImage(image, path, h, fields);
        data = std::move(image);
        header = h;
        if (!layout || !sameLayout(layout->fields, fields)) layout = std::make_shared<const RecordLayout>(std::move(fields));
        recount();
        dropIndex();
    }

    // Reads the file's image under a shared lock, after resolving what a
    // writer that died left half done. A journal this process may not
    // resolve (the table or its folder cannot be written) is not applied to
    // the file: the table is read as it was before that save, read-only,
    // and the user is told.
    void load()
    {
        std::string stuck;
        for (int attempt = 0; attempt < 3; ++attempt) {
            {
                io::Locked lock(fd, path, false);
                if (io::peekJournal(path) == io::JournalState::None) {
                    reload();
                    return;
                }
            }
            bool resolved = false;
            if (writable) {
                io::Locked lock(fd, path, true);
                try {
                    io::recoverLocked(path, fd);
                    resolved = true;
                } catch (const io::JournalStuck& e) {
                    stuck = e.what();
                }
            } else {
                resolved = io::recoverJournal(path);
            }
            if (!resolved) break;
        }
        if (stuck.empty())
            stuck = "중단된 저장을 되돌릴 권한이 없습니다. " + io::shown(path)
                    + " 파일을 읽기 전용으로, 저장 전의 내용으로 엽니다.";
        io::Locked lock(fd, path, false);
        std::string image = readImage();
        io::viewBefore(path, fd, image);
        adopt(std::move(image));
        writable = false;
        readOnlyReason = stuck;
        io::notify(stuck);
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

    // The bytes of a field of the current record (none without one).
    std::string_view fieldBytes(std::string_view name) const
    {
        requireOpen();
        const int i = layout->require(name);
        const std::string_view rec = current();
        return rec.empty() ? rec : layout->field(rec, i);
    }

    // ---- locate index (see locate())
    LocateIndex index;
    std::string keyBuffer;
    void dropIndex() { index.clear(); }

    // ---- the cache
    void beginChange()
    {
        if (pending) return;
        pending = true;
        originalCount = count();
        originalTail = data.substr(std::min(data.size(), tailOffset()));
        before.clear();
    }

    // Keeps what a change of record i in the cache needs to be undone.
    void noteChange(std::uint32_t i)
    {
        beginChange();
        if (i < originalCount) before.try_emplace(i, recordAt(i));
        if (savepoint && i < savepoint->count) savepoint->images.try_emplace(i, recordAt(i));
    }

    // Puts records back into the image (their bytes then) and cuts it to
    // count records and the bytes that followed them then.
    void restoreImage(const std::map<std::uint32_t, std::string>& images, std::uint32_t n, const std::string& tail)
    {
        for (const auto& [i, bytes] : images) data.replace(static_cast<std::size_t>(recordOffset(i)), bytes.size(), bytes);
        data.resize(static_cast<std::size_t>(recordOffset(n)));
        data += tail;
        data.replace(4, 4, le32(n));
    }

    // The image as it was before the first pending change.
    void dropPending()
    {
        if (!pending) return;
        restoreImage(before, originalCount, originalTail);
        before.clear();
        originalTail.clear();
        pending = false;
        recount();
        dropIndex();
    }

    // Back to a savepoint: the records changed since as they were then,
    // the records appended since gone.
    void backTo(const Savepoint& sp)
    {
        if (!sp.pending) {
            dropPending();
            return;
        }
        restoreImage(sp.images, sp.count, sp.tail);
        for (auto it = before.begin(); it != before.end();)
            it = std::binary_search(sp.keys.begin(), sp.keys.end(), it->first) ? std::next(it) : before.erase(it);
        pending = true;
        recount();
        dropIndex();
    }

    // ---- writing
    void writeRecord(std::uint32_t i, std::string_view bytes)
    {
        if (cached) {
            noteChange(i);
        } else {
            Batch batch(*this);
            if (i >= batchDiskCount) {
                // Appended by this batch and not on disk yet.
                io::fault("post");
                batchAppends.replace(static_cast<std::size_t>(i - batchDiskCount) * recordLength(), bytes.size(), bytes);
            } else {
                // Refused now when another program changed it; checked again
                // right before it is written.
                const auto queued = batchRecords.find(i);
                if (batchRecordOnDisk(i) != (queued == batchRecords.end() ? recordAt(i) : std::string_view(queued->second.before)))
                    throw Error(kChangedByAnotherProgram);
                io::fault("post");
                if (queued == batchRecords.end()) batchRecords.emplace(i, Queued{std::string(recordAt(i)), std::string(bytes)});
                else queued->second.after = bytes;
            }
            batch.finish();
        }
        index.update(*layout, i, recordAt(i), bytes);
        data.replace(static_cast<std::size_t>(recordOffset(i)), bytes.size(), bytes);
    }

    void appendRecord(const std::string& bytes)
    {
        if (count() == std::numeric_limits<std::uint32_t>::max())
            throw Error("레코드를 더 붙일 수 없습니다: " + io::shown(path));
        if (cached) {
            beginChange();
        } else {
            // After the records the file holds now (another writer may have
            // appended meanwhile: the batch read them); the records first,
            // then, at the end of the batch, the count: a failure in between
            // leaves a file longer than its count, which reads as before.
            Batch batch(*this);
            const std::uint32_t at = batchDiskCount + static_cast<std::uint32_t>(batchAppends.size() / recordLength());
            if (at != count() && batchDepth > 1) throw Error(kChangedByAnotherProgram);
            io::fault("post");
            batchAppends += bytes;
            if (at != count()) {
                // The file holds other records than this image (a pack by
                // another program): read it again, ours the last record.
                batch.finish();
                reload();
                return;
            }
            batch.finish();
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

    // ---- write batches
    void beginBatch()
    {
        requireWritable();
        if (cached) throw Error("변경을 모아 두는 중에는 바로 쓰는 묶음을 시작할 수 없습니다: " + io::shown(path));
        if (batchDepth++ > 0) return;
        try {
            lockForWriting();
            try {
                std::uint32_t n = checkLayoutOnDisk();
                // Records another writer appended since this table read the
                // file are read, so that appends go after them.
                if (n > count()) {
                    std::uint64_t length = 0;
                    (void)io::holdsCountedRecords(fd, path, header.headerLength, recordLength(), n, length);
                    if (n > count()) adoptAppended(n);
                }
                batchDiskCount = n;
                batchRecords.clear();
                batchAppends.clear();
                batchWindow.clear();
                batchEndMark = readUpTo(1, recordOffset(n)) == "\x1A";
            } catch (...) {
                io::unlock(fd);
                throw;
            }
        } catch (...) {
            batchDepth = 0;
            throw;
        }
    }

    // Record i of the file as the batch reads it: records are read some
    // thirty kilobytes at a time (a class's records with one read).
    std::string_view batchRecordOnDisk(std::uint32_t i)
    {
        const std::uint64_t at = recordOffset(i);
        if (at < batchWindowAt || at + recordLength() > batchWindowAt + batchWindow.size()) {
            const std::uint64_t end = recordOffset(batchDiskCount);
            const std::uint64_t want = std::max<std::uint64_t>(recordLength(), 32768 / recordLength() * recordLength());
            batchWindowAt = at;
            readUpTo(batchWindow, static_cast<std::size_t>(std::min(want, end - at)), at);
            if (batchWindow.size() < recordLength()) return {};
        }
        return std::string_view(batchWindow).substr(static_cast<std::size_t>(at - batchWindowAt), recordLength());
    }

    // Reads the records [count(), n) another writer appended (under the lock).
    void adoptAppended(std::uint32_t n)
    {
        const std::uint64_t from = recordOffset(count());
        const std::string more = readUpTo(static_cast<std::size_t>(recordOffset(n) + 1 - from), from);
        if (more.size() < recordOffset(n) - from) throw Error(kChangedByAnotherProgram);
        const std::uint32_t was = count();
        data.resize(static_cast<std::size_t>(from));
        data += more;
        data.replace(4, 4, le32(n));
        header.recordCount = n;
        for (std::uint32_t i = was; i < n; ++i) {
            if (!deletedAt(i)) ++live;
            index.add(*layout, i, recordAt(i));
        }
    }

    // The record count in the header now.
    std::uint32_t countOnDisk() const
    {
        const std::string head = readUpTo(4, 4);
        return head.size() == 4 ? getLE32(head, 0) : 0;
    }

    // The failure of a run of writes that another program changed under it,
    // naming the records already written ("3~37, 120": record numbers from 1).
    Error failedWriting(const std::string& why, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& written) const
    {
        if (written.empty()) return Error(why);
        std::string list;
        std::size_t shownRuns = 0;
        for (const auto& [first, n] : written) {
            if (shownRuns++ == 12) {
                list += " 외";
                break;
            }
            list += (list.empty() ? "" : ", ") + std::to_string(first + 1);
            if (n > 1) list += "~" + std::to_string(first + n);
        }
        return Error(why + " 이미 쓴 레코드: " + list + " (" + io::shown(path) + ").");
    }

    static std::string countChanged(const std::string& file, std::uint32_t was, std::uint32_t now)
    {
        return "저장하는 동안 다른 프로그램이 " + io::shown(file) + " 파일의 레코드 수를 바꾸었습니다 (" + std::to_string(was)
               + "개에서 " + std::to_string(now) + "개로). 다시 불러온 뒤 저장하세요.";
    }

    // Ends the batch: the records it changed, neighbours in one write, each
    // run checked right before its write (nothing of it is written when
    // another program changed one of them meanwhile); then the records it
    // appended, after the count as read right before they are written, on
    // disk, then their count, on disk too; then the count is read again and
    // the file at path must still be the one written. Throws when the
    // batch's writes are not known to be there, naming the records written.
    void endBatch(bool report)
    {
        if (batchDepth == 0 || --batchDepth > 0) return;
        struct Unlock {
            Impl& t;
            ~Unlock()
            {
                t.batchRecords.clear();
                t.batchAppends.clear();
                t.batchWindow.clear();
                io::unlock(t.fd);
            }
        } unlock{*this};
        std::vector<std::pair<std::uint32_t, std::uint32_t>> written;   // first record, records
        std::uint32_t movedFrom = 0, movedTo = 0;   // where appended records were meant to go, and went
        try {
            std::string before, after;
            for (auto it = batchRecords.begin(); it != batchRecords.end();) {
                const std::uint32_t first = it->first;
                std::uint32_t last = first;
                before = it->second.before;
                after = it->second.after;
                while (++it != batchRecords.end() && it->first == last + 1) {
                    ++last;
                    before += it->second.before;
                    after += it->second.after;
                }
                try {
                    checkRecordsOnDisk(before, batchDiskCount, first, last - first + 1);   // right before the write
                } catch (const Error&) {
                    // A zap or a pack says so.
                    if (const std::uint32_t now = countOnDisk(); now != batchDiskCount && !written.empty())
                        throw Error(countChanged(path, batchDiskCount, now));
                    throw;
                }
                io::fault("patch");
                io::pwriteAll(fd, after, recordOffset(first), path);
                written.push_back({first, last - first + 1});
                io::fault("patched");
            }
            if (written.empty() && batchAppends.empty()) return;   // nothing to put on disk
            std::uint32_t expected = batchDiskCount;
            if (!batchAppends.empty()) {
                // After the records the file holds right now; a file that holds
                // fewer than when the batch began was zapped or packed meanwhile.
                const std::uint32_t at = countOnDisk();
                if (at < batchDiskCount) throw Error(countChanged(path, batchDiskCount, at));
                const std::uint32_t added = static_cast<std::uint32_t>(batchAppends.size() / recordLength());
                const bool endMark = at == batchDiskCount ? batchEndMark : readUpTo(1, recordOffset(at)) == "\x1A";
                if (endMark) batchAppends += '\x1A';
                io::fault("patch");
                io::pwriteAll(fd, batchAppends, recordOffset(at), path);
                written.push_back({at, added});
                io::fault("patched");
                io::syncFile(fd, path);   // the records before the count
                io::fault("count");
                // Another program that appended or cut the file meanwhile,
                // without a lock: over or away from the records just written.
                if (const std::uint32_t now = countOnDisk(); now != at) throw Error(countChanged(path, at, now));
                io::pwriteAll(fd, le32(at + added), 4, path);
                expected = at + added;
                movedFrom = batchDiskCount;
                movedTo = at;
            }
            io::syncFile(fd, path);
            // The count once more: a zap or a pack after the writes.
            if (const std::uint32_t now = countOnDisk(); now < expected) throw Error(countChanged(path, expected, now));
            if (!isCurrentFile()) throw Error(io::replacedWhileWriting(path));
            if (movedTo != movedFrom) {
                // Behind another program's records: the image is read again,
                // the cursor on its own record.
                const std::uint32_t c = cur;
                reload();
                if (c != kNone && c >= movedFrom) cur = std::min(count() - 1, c - movedFrom + movedTo);
            }
        } catch (const Error& e) {
            if (report) throw failedWriting(e.what(), written);
        } catch (...) {
            if (report) throw;
        }
    }

    // One straight write on its own is a batch of one.
    struct Batch {
        Impl& t;
        bool done = false;
        explicit Batch(Impl& table) : t(table) { t.beginBatch(); }
        void finish()
        {
            done = true;
            t.endBatch(true);
        }
        ~Batch()
        {
            if (!done) t.endBatch(false);
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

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

    // The field's index in the record being edited; a name is looked up
    // first (an unknown one throws), a FieldRef is checked against the layout.
    int setterIndex(std::string_view name)
    {
        requireEditing();
        return layout->require(name);
    }
    int setterIndex(FieldRef f)
    {
        requireEditing();
        if (f.index < 0 || static_cast<std::size_t>(f.index) >= layout->fields.size())
            throw Error("테이블에 없는 필드입니다.");
        return f.index;
    }
    void requireEditing() const
    {
        requireOpen();
        if (state == State::Browse)
            throw Error("레코드가 편집 상태가 아닙니다 (edit 또는 append 먼저): " + io::shown(path));
    }

    template <typename Field, typename Encode>
    void assign(Field field, const Encode& encode)
    {
        const int i = setterIndex(field);
        const std::string bytes = encode(layout->fields[i]);
        std::copy(bytes.begin(), bytes.end(), buffer.data() + layout->offsets[i]);
        modified = true;
    }
    // The same, the value written straight into the record being edited.
    template <typename Field, typename Write>
    void assignInPlace(Field field, const Write& write)
    {
        const int i = setterIndex(field);
        write(layout->fields[i], buffer.data() + layout->offsets[i]);
        modified = true;
    }

    // ---- commits
    struct Plan {
        Impl* t = nullptr;
        io::Journal journal;
        std::uint32_t onDisk = 0;
        std::string_view appendedBytes;   // the records appended (in the image), and the end-of-file byte after them
        std::string appendedCopy;         // (when one follows, the bytes are copied here)
        bool journaled = false, written = false;
        bool appendWritten = false;   // the appended records and the count (or a part of them)
    };

    // The journal of a commit, checked against the file (under the lock):
    // the changed records in place, what each holds now and what the commit
    // writes there; the appended ones after the records the file holds now
    // (where they go, what they cover, the sums of their sectors: no copy of
    // them), and the new count.
    void plan(Plan& p) const
    {
        p.t = const_cast<Impl*>(this);
        p.onDisk = checkOnDisk();
        io::Journal& j = p.journal;
        j = io::Journal{};
        j.table = fileName;
        j.identity = io::identityOf(fd, path);
        j.headerLength = header.headerLength;
        j.recordLength = recordLength();
        j.layoutHash = io::layoutHash(data, header.headerLength);
        j.oldLength = io::fileLength(fd, path);
        j.newLength = j.oldLength;
        j.oldCount = j.newCount = p.onDisk;
        p.appendedBytes = {};
        p.appendedCopy.clear();
        // Records next to each other go in one range: one write.
        for (auto it = before.begin(); it != before.end();) {
            io::Range r;
            r.offset = recordOffset(it->first);
            std::uint32_t last = it->first;
            r.before = it->second;
            while (++it != before.end() && it->first == last + 1) {
                ++last;
                r.before += it->second;
            }
            r.after = data.substr(static_cast<std::size_t>(r.offset), r.before.size());
            j.ranges.push_back(std::move(r));
        }
        if (count() > originalCount) {
            const std::uint32_t added = count() - originalCount;
            io::Appended a;
            a.offset = recordOffset(p.onDisk);
            p.appendedBytes = std::string_view(data).substr(static_cast<std::size_t>(recordOffset(originalCount)),
                                                           std::size_t(added) * recordLength());
            // An end-of-file byte that followed the records follows the new ones.
            // What the file holds there (as far as it goes: usually nothing).
            a.before = readUpTo(static_cast<std::size_t>(std::min<std::uint64_t>(
                                    p.appendedBytes.size() + 1, j.oldLength > a.offset ? j.oldLength - a.offset : 0)),
                                a.offset);
            if (!a.before.empty() && a.before[0] == '\x1A') {
                p.appendedCopy.reserve(p.appendedBytes.size() + 1);
                p.appendedCopy.assign(p.appendedBytes);
                p.appendedCopy += '\x1A';
                p.appendedBytes = p.appendedCopy;
            }
            if (a.before.size() > p.appendedBytes.size()) a.before.resize(p.appendedBytes.size());
            a.length = p.appendedBytes.size();
            a.sums = io::sectorSums(a.offset, p.appendedBytes);
            a.image = p.appendedBytes;
            j.newLength = std::max(j.oldLength, a.offset + a.length);
            j.newCount = p.onDisk + added;
            j.appended = std::move(a);
            j.ranges.push_back({4, le32(p.onDisk), le32(p.onDisk + added)});
        }
    }

    bool writes(const Plan& p) const { return !p.journal.ranges.empty() || p.journal.appended; }

    // Right before the first write, after the journals are on disk: the
    // file at path, its layout and its count again. False when only the
    // record count changed (another program appended): the commit is planned
    // again. (Each range's records are checked right before their write.)
    bool stillAsPlanned(const Plan& p) const
    {
        if (!isCurrentFile()) throw Error(kChangedByAnotherProgram);
        return checkLayoutOnDisk() == p.onDisk;
    }

    // The writes of a plan: each range of records changed in place right
    // after a check that it still holds what the journal says it held; the
    // appended records after a check that the count is still the one they
    // follow, and the count after a second such check (a zap, a pack or an
    // append by another program meanwhile fails the commit); then one sync.
    void writePlan(Plan& p)
    {
        for (const io::Range& w : p.journal.ranges) {
            if (w.offset < header.headerLength) continue;   // the count, after the records
            std::string& now = scratch;
            readUpTo(now, w.before.size(), w.offset);
            if (now != w.before) throw Error(kChangedByAnotherProgram);
            io::fault("patch");
            io::pwriteAll(fd, w.after, w.offset, path);
            io::fault("patched");
        }
        for (const io::Range& w : p.journal.ranges) {
            if (w.offset >= header.headerLength) continue;
            const auto countStill = [&] {
                if (const std::uint32_t now = countOnDisk(); now != p.onDisk) throw Error(countChanged(path, p.onDisk, now));
            };
            countStill();
            p.appendWritten = true;
            if (p.journal.appended) {
                io::fault("patch");
                io::pwriteAll(fd, p.appendedBytes, p.journal.appended->offset, path);
                io::fault("patched");
                countStill();
            }
            io::pwriteAll(fd, w.after, w.offset, path);
        }
        io::syncFile(fd, path);
    }

    // After the writes, before the commit point: the file at path is still
    // the one written, holds what was written, and counts no fewer records.
    void checkWritten(const Plan& p) const
    {
        if (!isCurrentFile())
            throw Error("저장하는 동안 다른 프로그램이 " + io::shown(path)
                        + " 파일을 새 파일로 바꾸어 놓아 저장하지 못했습니다. 다시 불러온 뒤 저장하세요.");
        std::string& now = scratch;
        for (const io::Range& r : p.journal.ranges) {
            if (r.offset < header.headerLength) continue;
            readUpTo(now, r.after.size(), r.offset);
            if (now != r.after) throw Error(kChangedByAnotherProgram);
        }
        if (p.journal.appended) {
            // Some tens of kilobytes at a time, into the same buffer.
            constexpr std::size_t kPiece = 64 * 1024;
            for (std::size_t at = 0; at < p.appendedBytes.size(); at += kPiece) {
                const std::string_view piece = p.appendedBytes.substr(at, kPiece);
                readUpTo(now, piece.size(), p.journal.appended->offset + at);
                if (now != piece) throw Error(kChangedByAnotherProgram);
            }
        }
        if (const std::uint32_t n = countOnDisk(); n < p.journal.newCount)
            throw Error(countChanged(path, p.journal.newCount, n));
    }

    // After a commit: the cache is empty; when another writer had appended
    // meanwhile the image is read again and the cursor follows its record.
    void committed(std::uint32_t onDisk)
    {
        const std::uint32_t was = originalCount;
        pending = false;
        before.clear();
        originalTail.clear();
        if (onDisk == was) return;
        const std::uint32_t c = cur;
        reload();
        if (c != kNone && c >= was) cur = std::min(count() - 1, c - was + onDisk);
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
        if (t->mode == Mode::ReadOnly) throw Error("읽기 전용으로 연 테이블입니다: " + io::shown(t->path));
        if (!t->writable || !t->readOnlyReason.empty()) throw Error(t->notWritable());
    }
    // Locks in one order (the files' identities), so two commits over the
    // same tables never wait for each other.
    std::sort(tables.begin(), tables.end(), [](const Impl* a, const Impl* b) {
        return std::pair(a->device, a->inode) < std::pair(b->device, b->inode);
    });
    for (std::size_t i = 1; i < tables.size(); ++i)
        if (tables[i]->device == tables[i - 1]->device && tables[i]->inode == tables[i - 1]->inode)
            throw Error("한 번의 저장에 같은 테이블 파일이 두 번 들어 있습니다: " + io::shown(tables[i]->path));
    if (tables.size() > 1) {
        // The journals name each other by file name: one folder for all.
        struct stat first {}, other {};
        for (Impl* t : tables) {
            if (t->folderFd < 0 || ::fstat(t->folderFd, t == tables.front() ? &first : &other) != 0)
                throw Error("테이블 파일의 폴더를 확인할 수 없습니다: " + io::shown(t->path));
            if (t != tables.front() && (first.st_dev != other.st_dev || first.st_ino != other.st_ino))
                throw Error("다른 폴더의 테이블을 한 번에 저장할 수 없습니다: " + io::shown(t->path));
        }
    }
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

    std::vector<Plan> plans;
    // Never moved once made: a plan's appended bytes may be its own copy, seen through a view.
    plans.reserve(tables.size());
    std::vector<Plan*> writing;
    std::string transaction;
    for (int attempt = 0;; ++attempt) {
        plans.clear();
        writing.clear();
        for (Impl* t : tables) {
            plans.emplace_back();
            t->plan(plans.back());
        }
        for (Plan& p : plans)
            if (p.t->writes(p)) writing.push_back(&p);
        if (writing.empty()) break;
        transaction.clear();
        if (writing.size() > 1) transaction = io::newTransactionJournalPath(writing.front()->t->path);
        bool again = false;
        try {
            std::vector<std::string> journals;
            for (Plan* p : writing) {
                p->journal.transaction = transaction.empty() ? std::string() : io::baseName(transaction);
                p->journaled = true;
                io::writeJournal(p->t->path, p->t->fileMode, p->journal);
                journals.push_back(io::baseName(io::journalPath(p->t->path)));
            }
            if (!transaction.empty()) io::writeTransactionJournal(transaction, journals);
            // Every check again, right before the first write.
            for (Plan* p : writing) again = !p->t->stillAsPlanned(*p) || again;
            if (again && attempt < 3) {
                for (Plan* p : writing) io::removeQuietly(io::journalPath(p->t->path));
                if (!transaction.empty()) io::removeQuietly(transaction);
                continue;
            }
            if (again) throw Error(kChangedByAnotherProgram);
            for (Plan* p : writing) {
                io::fault("write");
                p->written = true;
                p->t->writePlan(*p);
                io::fault("written");
            }
            for (Plan* p : writing) p->t->checkWritten(*p);
            io::fault("commit");
            // The commit point: the journal that undoes it goes.
            const std::string point = transaction.empty() ? io::journalPath(writing.front()->t->path) : transaction;
            if (::unlink(point.c_str()) != 0)
                throw Error("저장을 마칠 수 없습니다: " + io::shown(point) + " (" + io::systemMessage(errno) + ")");
            io::syncFolderOf(point);
        } catch (...) {
            // Back to the bytes before, where they are still this commit's.
            std::string failed;
            for (Plan* p : writing) {
                if (!p->journaled) continue;
                try {
                    if (p->written && !p->appendWritten) {
                        // Nothing appended yet: only the records changed in place go back.
                        io::Journal inPlace = p->journal;
                        inPlace.appended.reset();
                        inPlace.newLength = inPlace.oldLength;
                        inPlace.newCount = inPlace.oldCount;
                        std::erase_if(inPlace.ranges, [&](const io::Range& r) { return r.offset < inPlace.headerLength; });
                        io::rollBack(p->t->path, p->t->fd, inPlace);
                    } else if (p->written) {
                        io::rollBack(p->t->path, p->t->fd, p->journal);
                    }
                    if (::unlink(io::journalPath(p->t->path).c_str()) != 0 && errno != ENOENT)
                        throw Error("저장 기록 파일을 지울 수 없습니다: " + io::shown(io::journalPath(p->t->path)));
                } catch (const std::exception& e) {
                    failed += std::string(" ") + e.what();
                }
            }
            if (!transaction.empty() && failed.empty()) io::removeQuietly(transaction);
            if (!failed.empty())
                throw Error("저장에 실패했고 원래 내용으로 되돌리지 못했습니다. 다음에 열 때 되돌립니다." + failed);
            throw;
        }
        break;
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
    fresh->path = io::realFile(resolvePath(folder, fileName));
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

// By name: the look-up, then the bytes of the current record straight.
std::string Table::asString(std::string_view field) const
{
    d->requireOpen();
    const int i = d->layout->require(field);
    const std::string_view rec = d->current();
    return fieldString(d->layout->fields[i], rec.empty() ? std::string_view() : d->layout->field(rec, i));
}
std::string Table::asTrimmed(std::string_view field) const { return txt::trim(d->fieldBytes(field)); }
int Table::asInteger(std::string_view field) const { return txt::leadingInt(d->fieldBytes(field)); }
double Table::asNumber(std::string_view field) const { return leadingReal(d->fieldBytes(field)); }
bool Table::isEmpty(std::string_view field) const { return isBlank(d->fieldBytes(field)); }
std::string Table::raw(std::string_view field) const { return std::string(d->fieldBytes(field)); }

void Table::edit()
{
    d->requireWritable();
    if (d->state == Impl::State::Edit) return;
    if (d->state == Impl::State::Insert) throw Error("새 레코드를 편집하는 중입니다 (post 또는 cancel 먼저): " + io::shown(d->path));
    if (!hasRecord()) throw Error("편집할 레코드가 없습니다: " + io::shown(d->path));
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
    d->assignInPlace(field, [&](const FieldDef& f, char* out) { encodeTextInto(f, value, out); });
}

void Table::setInteger(std::string_view field, long long value)
{
    d->assignInPlace(field, [&](const FieldDef& f, char* out) { encodeIntegerInto(f, value, out); });
}

void Table::setNumber(std::string_view field, double value)
{
    d->assign(field, [&](const FieldDef& f) { return encodeNumber(f, value); });
}

void Table::setRaw(std::string_view field, std::string_view bytes)
{
    d->assign(field, [&](const FieldDef& f) {
        return exactFieldBytes(f, bytes);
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

void Table::setString(FieldRef field, std::string_view value)
{
    d->assignInPlace(field, [&](const FieldDef& f, char* out) { encodeTextInto(f, value, out); });
}

void Table::setInteger(FieldRef field, long long value)
{
    d->assignInPlace(field, [&](const FieldDef& f, char* out) { encodeIntegerInto(f, value, out); });
}

void Table::clearField(FieldRef field)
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
    if (!hasRecord()) throw Error("삭제할 레코드가 없습니다: " + io::shown(d->path));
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

void Table::reserve(std::uint32_t records)
{
    d->requireOpen();
    if (records > d->count()) d->data.reserve(static_cast<std::size_t>(d->recordOffset(records)) + 1);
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
        const std::uint32_t i = d->index.find(key, *d->layout, [&](std::uint32_t r) { return d->recordAt(r); });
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
            const std::uint32_t i = d->index.find(key, *d->layout, [&](std::uint32_t r) { return d->recordAt(r); });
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
    if (!on && d->pending) throw Error("저장하지 않은 변경이 있습니다 (applyUpdates 또는 cancelUpdates 먼저): " + io::shown(d->path));
    d->checkBrowseMode();
    d->cached = on;
}

bool Table::cachedUpdates() const { return d->cached; }

void Table::beginBatch()
{
    d->requireOpen();
    d->checkBrowseMode();
    d->beginBatch();
}

void Table::endBatch()
{
    d->requireOpen();
    d->checkBrowseMode();
    d->endBatch(true);
}

bool Table::inBatch() const { return d->batchDepth > 0; }

WriteBatch::WriteBatch(Table& table) : table_(table) { table_.beginBatch(); }

WriteBatch::~WriteBatch()
{
    if (finished_) return;
    try {
        table_.d->cancel();
        table_.d->endBatch(false);
    } catch (...) {
    }
}

void WriteBatch::finish()
{
    finished_ = true;
    table_.endBatch();
}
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
    d->dropPending();
    if (d->cur != kNone && d->cur >= d->count()) d->moveFirst();
}

void Table::refresh()
{
    d->requireOpen();
    if (d->pending) throw Error("저장하지 않은 변경이 있어 다시 읽을 수 없습니다: " + io::shown(d->path));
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
    Table::Impl* table = nullptr;   // the state below belongs to this table
    bool cached = false;
    Table::Impl::Savepoint savepoint;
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
        Table::Impl& impl = *t->d;
        s->table = &impl;
        s->cached = impl.cached;
        t->setCachedUpdates(true);
        Table::Impl::Savepoint& sp = s->savepoint;
        sp.pending = impl.pending;
        if (sp.pending) {
            sp.count = impl.count();
            sp.tail = impl.data.substr(std::min(impl.data.size(), impl.tailOffset()));
            for (const auto& entry : impl.before) sp.keys.push_back(entry.first);
            impl.savepoint = &sp;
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
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        if (tables_[i]->d.get() != saved_[i]->table) continue;   // closed or opened again since
        if (saved_[i]->table->savepoint == &saved_[i]->savepoint) saved_[i]->table->savepoint = nullptr;
        tables_[i]->d->cached = saved_[i]->cached;
    }
    saved_.clear();
    active_ = false;
}

void Transaction::rollback()
{
    if (!active_) return;
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        Saved& s = *saved_[i];
        if (tables_[i]->d.get() != s.table) continue;   // closed or opened again since
        Table::Impl& t = *s.table;
        if (t.savepoint == &s.savepoint) t.savepoint = nullptr;
        t.cancel();
        t.backTo(s.savepoint);
        if (t.cur != kNone && t.cur >= t.count()) t.moveFirst();
        t.cached = s.cached || t.pending;
    }
    saved_.clear();
    active_ = false;
}

}  // namespace dbf
