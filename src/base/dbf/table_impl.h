// The inside of a Table (table.h), for the files that implement it and no
// one else:
//   table.cpp         the calls of Table, WriteBatch and Transaction, the
//                     record layout and new files
//   table_image.cpp   the file and its image in memory: opening, reading it
//                     under a shared lock, counting its live records
//   table_batch.cpp   the write batch: posts and appends written straight,
//                     at the end of a batch that holds the lock once
//   table_commit.cpp  the cached commit (changes kept in the image, written
//                     in place behind a rollback journal) and the checks
//                     every write runs under the lock
// The cursor, the locate index and the field setters stay here: small, and
// called for every record.
#pragma once

#include "base/dbf/table.h"

#include "base/dbf/file_io.h"
#include "base/dbf/journal.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace dbf {
namespace detail {

inline constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

using io::getLE32;
using io::le32;

inline std::uint16_t getLE16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

inline std::string fieldText(const std::string& name) { return txt::toUtf8(name); }

// The bytes an appended record puts at offset at of an image: the record,
// and an end-of-file byte after it when one stood at that place.
inline std::string appendedBytes(const std::string& image, std::size_t at, std::string_view record)
{
    std::string out(record);
    if (image.size() > at && image[at] == '\x1A') out += '\x1A';
    return out;
}

inline void place(std::string& image, std::size_t at, std::string_view bytes)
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

// place(image, at, appendedBytes(image, at, record)), written straight into
// the image.
inline void placeAppended(std::string& image, std::size_t at, std::string_view record)
{
    const bool mark = image.size() > at && image[at] == '\x1A';
    const std::size_t n = record.size() + (mark ? 1 : 0);
    if (image.size() <= at + n) {
        image.resize(at, '\0');
        image.append(record);
        if (mark) image += '\x1A';
        return;
    }
    image.replace(at, record.size(), record);
    if (mark) image[at + record.size()] = '\x1A';
}

inline bool sameLayout(const FieldList& a, const FieldList& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const FieldDef& x, const FieldDef& y) {
               return x.name == y.name && x.type == y.type && x.width == y.width && x.decimals == y.decimals;
           });
}

// Parses the header and descriptors of a whole file image. Throws Error
// (naming path) when they do not describe the file.
inline void parseImage(const std::string& data, const std::string& path, Header& header, FieldList& fields)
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
inline std::string exactFieldBytes(const FieldDef& f, std::string_view bytes)
{
    if (bytes.size() != f.width)
        throw Error("필드 " + txt::toUtf8(f.name) + "의 폭(" + std::to_string(f.width) + ")과 값의 길이("
                    + std::to_string(bytes.size()) + ")가 다릅니다.");
    return std::string(bytes);
}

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
    template <class At>   // std::string_view(std::uint32_t)
    std::uint32_t find(const std::string& key, const RecordLayout& layout, const At& record) const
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
    // Keys are short (a few fields): eight bytes at a time, multiplied and
    // folded so that the low bits, which pick the slot, depend on them all.
    static std::uint64_t hashOf(std::string_view key)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
        std::size_t i = 0;
        for (; i + 8 <= key.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, key.data() + i, 8);
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        std::uint64_t w = 0;
        std::memcpy(&w, key.data() + i, key.size() - i);
        h = (h ^ w) * 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }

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
        return txt::readLeadingDecimal(t);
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

}  // namespace detail

// Private to the table files: the helpers above without their namespace.
using namespace detail;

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
    void openFd();

    // Asks for the identity only: a query of the file's times would make
    // the kernel give the next write a fine-grained time, and so make every
    // post also write the file's inode.
    bool isCurrentFile() const;

    // Takes the exclusive lock on the file that is at path now (a file put
    // there by another program in place of the one this table read is the
    // one written, after the checks), and resolves a journal a writer that
    // died left beside it.
    void lockForWriting();

    bool journalMayExist() const;

    // Under the exclusive lock, before writing: the file must still have the
    // layout this table read and hold, in each record changed in the cache,
    // the bytes it held before the change. Returns the file's record count.
    std::uint32_t checkOnDisk() const;
    // The header part of the checks: the count on disk, the record and
    // header lengths and the field descriptors as this table read them.
    std::uint32_t checkLayoutOnDisk() const;
    // Records [first, first + count) of the file (n records) hold expected.
    void checkRecordsOnDisk(std::string_view expected, std::uint32_t n, std::uint32_t first, std::uint32_t count) const;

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
    std::string readImage() const;

    // Reads the image again (under a lock held by the caller).
    void reload() { adopt(readImage()); }

    void adopt(std::string image);

    // Reads the file's image under a shared lock, after resolving what a
    // writer that died left half done. A journal this process may not
    // resolve (the table or its folder cannot be written) is not applied to
    // the file: the table is read as it was before that save, read-only,
    // and the user is told.
    void load();

    void recount();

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
    void beginChange();

    // Keeps what a change of record i in the cache needs to be undone.
    void noteChange(std::uint32_t i);

    // Puts records back into the image (their bytes then) and cuts it to
    // count records and the bytes that followed them then.
    void restoreImage(const std::map<std::uint32_t, std::string>& images, std::uint32_t n, const std::string& tail);

    // The image as it was before the first pending change.
    void dropPending();

    // Back to a savepoint: the records changed since as they were then,
    // the records appended since gone.
    void backTo(const Savepoint& sp);

    // ---- writing
    void writeRecord(std::uint32_t i, std::string_view bytes);

    void appendRecord(const std::string& bytes);

    // ---- write batches
    void beginBatch();

    // Record i of the file as the batch reads it: records are read some
    // thirty kilobytes at a time (a class's records with one read).
    std::string_view batchRecordOnDisk(std::uint32_t i);

    // Reads the records [count(), n) another writer appended (under the lock).
    void adoptAppended(std::uint32_t n);

    // The record count in the header now.
    std::uint32_t countOnDisk() const;

    // The failure of a run of writes that another program changed under it,
    // naming the records already written ("3~37, 120": record numbers from 1).
    Error failedWriting(const std::string& why, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& written) const;

    static std::string countChanged(const std::string& file, std::uint32_t was, std::uint32_t now);

    // Ends the batch: the records it changed, neighbours in one write, each
    // run checked right before its write (nothing of it is written when
    // another program changed one of them meanwhile); then the records it
    // appended, after the count as read right before they are written, on
    // disk, then their count, on disk too; then the count is read again and
    // the file at path must still be the one written. Throws when the
    // batch's writes are not known to be there, naming the records written.
    void endBatch(bool report);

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

    void post();

    void cancel();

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
    void plan(Plan& p) const;

    bool writes(const Plan& p) const { return !p.journal.ranges.empty() || p.journal.appended; }

    // Right before the first write, after the journals are on disk: the
    // file at path, its layout and its count again. False when only the
    // record count changed (another program appended): the commit is planned
    // again. (Each range's records are checked right before their write.)
    bool stillAsPlanned(const Plan& p) const;

    // The writes of a plan: each range of records changed in place right
    // after a check that it still holds what the journal says it held; the
    // appended records after a check that the count is still the one they
    // follow, and the count after a second such check (a zap, a pack or an
    // append by another program meanwhile fails the commit); then one sync.
    // A plan written with no journal (not p.journaled) syncs its appended
    // records before the count as well.
    void writePlan(Plan& p);

    // A plan that only appends records (its one range is the count): it is
    // written with no journal, its records synced before the count.
    bool appendsOnly(const Plan& p) const;
    // The sums of the sectors of a plan's appended records, made once, when
    // a journal or a rollback needs them.
    static void sumAppended(Plan& p);

    // After the writes, before the commit point: the file at path is still
    // the one written, holds what was written, and counts no fewer records.
    void checkWritten(const Plan& p) const;

    // After a commit: the cache is empty; when another writer had appended
    // meanwhile the image is read again and the cursor follows its record.
    void committed(std::uint32_t onDisk);

    static void commit(const std::vector<Impl*>& tables);
};

}  // namespace dbf
