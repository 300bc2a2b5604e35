#include "common/dbf/table.h"

#include "common/fileops.h"
#include "common/dbf/file_io.h"
#include "common/dbf/query.h"
#include "common/dbf/slot_file.h"
#include "common/text/cp949.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <set>
#include <sys/stat.h>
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
    const std::string upper = txt::asciiUpper(name);
    for (std::size_t i = 0; i < upperNames.size(); ++i)
        if (upperNames[i] == upper) return static_cast<int>(i);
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
        fd = -1;
        writable = false;
    }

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

    void openFd()
    {
        closeFd();
        const int flags = O_CLOEXEC | (mode == Mode::ReadWrite ? O_RDWR : O_RDONLY);
        fd = ::open(path.c_str(), flags);
        writable = fd >= 0 && mode == Mode::ReadWrite;
        if (fd < 0 && mode == Mode::ReadWrite && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw Error("테이블 파일을 열 수 없습니다: " + path + " (" + io::systemMessage(errno) + ")");
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            device = st.st_dev;
            inode = st.st_ino;
        }
    }

    // Before a straight write: the path must still name the file this table
    // read (another table's commit replaces it), and for an append no other
    // writer may have added records meanwhile. Writing on would lose the
    // change or overwrite theirs; the table has to be re-read instead.
    void checkUnchangedOnDisk(bool appending) const
    {
        const auto stale = [&] {
            return Error("테이블 파일이 그 사이에 다른 곳에서 바뀌었습니다. 다시 읽은 뒤 저장하세요: " + path);
        };
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || st.st_dev != device || st.st_ino != inode) throw stale();
        if (appending) {
            char bytes[4];
            io::preadExact(fd, bytes, sizeof bytes, 4, path);
            if (std::string_view(bytes, 4) != std::string_view(data).substr(4, 4)) throw stale();
        }
    }

    void load()
    {
        std::string image = io::readAll(fd, path);
        Header h;
        FieldList fields;
        parseImage(image, path, h, fields);
        data = std::move(image);
        header = h;
        if (!layout || !sameLayout(layout->fields, fields)) layout = std::make_shared<const RecordLayout>(std::move(fields));
        recount();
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
            checkUnchangedOnDisk(false);
            io::fault("post");
            io::pwriteAll(fd, bytes, recordOffset(i), path);
        }
        data.replace(static_cast<std::size_t>(recordOffset(i)), bytes.size(), bytes);
    }

    void appendRecord(const std::string& bytes)
    {
        if (count() == std::numeric_limits<std::uint32_t>::max()) throw Error("레코드를 더 붙일 수 없습니다: " + path);
        // The new record goes where the records end; an end-of-file byte
        // that followed the last record follows the new one. Other bytes
        // after the records are written over, as far as the record reaches.
        const std::size_t at = tailOffset();
        const std::string out = appendedBytes(data, at, bytes);
        const std::uint32_t newCount = count() + 1;
        if (cached) {
            beginChange();
        } else {
            // The record first, then the count: a failure in between leaves
            // a file longer than its count, which reads as before.
            checkUnchangedOnDisk(true);
            io::fault("post");
            io::pwriteAll(fd, out, recordOffset(count()), path);
            io::fault("count");
            io::pwriteAll(fd, le32(newCount), 4, path);
        }
        place(data, at, out);
        data.replace(4, 4, le32(newCount));
        header.recordCount = newCount;
        ++live;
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

    void assign(std::string_view name, const std::function<std::string(const FieldDef&)>& encode)
    {
        std::size_t width = 0;
        const FieldDef* def = nullptr;
        char* target = setterTarget(name, width, def);
        const std::string bytes = encode(*def);
        std::copy(bytes.begin(), bytes.end(), target);
        modified = true;
    }

    // The new content of the file for a commit, given what the file holds
    // now. Unchanged since it was read: this table's image. Written to
    // meanwhile (another table of the program, a sibling program): the
    // records changed here and the records appended here are laid onto the
    // current content, so the other writer's changes stay.
    std::string committedImage(const std::string& disk) const
    {
        if (disk == original) return data;
        Header h;
        FieldList fields;
        parseImage(disk, path, h, fields);
        if (h.headerLength != header.headerLength || h.recordLength != header.recordLength
            || !sameLayout(fields, layout->fields))
            throw Error("테이블 파일의 구조가 그 사이에 바뀌었습니다: " + path);
        std::string out = disk;
        for (std::uint32_t i : dirty) {
            if (i >= h.recordCount) throw Error("테이블 파일의 레코드가 그 사이에 줄었습니다: " + path);
            out.replace(static_cast<std::size_t>(header.headerLength + std::uint64_t(i) * recordLength()),
                        recordLength(), recordAt(i));
        }
        std::uint32_t n = h.recordCount;
        for (std::uint32_t i = getLE32(original, 4); i < count(); ++i, ++n) {
            const auto at = static_cast<std::size_t>(header.headerLength + std::uint64_t(n) * recordLength());
            place(out, at, appendedBytes(out, at, recordAt(i)));
        }
        out.replace(4, 4, le32(n));
        return out;
    }

    // ---- whole-file commit of one or more tables
    static void commit(const std::vector<Impl*>& tables);
};

void Table::Impl::commit(const std::vector<Impl*>& tables)
{
    struct Step {
        Impl* t;
        std::string disk, image, tmp, backup;
        bool renamed = false;
    };
    std::vector<Step> steps;
    for (Impl* t : tables)
        if (t->pending) steps.push_back({t, {}, {}, {}, {}, false});
    if (steps.empty()) return;
    for (const Step& s : steps) {
        if (s.t->mode == Mode::ReadOnly) throw Error("읽기 전용으로 연 테이블입니다: " + s.t->path);
    }

    const auto dropTemps = [&] {
        for (Step& s : steps) {
            if (!s.tmp.empty() && !s.renamed) io::removeQuietly(s.tmp);
            if (!s.backup.empty() && !s.renamed) io::removeQuietly(s.backup);
        }
    };

    try {
        // 1. Every new file complete on disk before any target is touched.
        for (Step& s : steps) {
            s.disk = io::readFile(s.t->path);
            s.image = s.t->committedImage(s.disk);
        }
        for (Step& s : steps) s.tmp = io::writeTemp(s.t->path, s.image);

        // 2. A second name for every old file, then replace the targets.
        static unsigned serial = 0;
        for (Step& s : steps) {
            for (int attempt = 0;; ++attempt) {
                s.backup = io::folderOf(s.t->path) + "/." + io::baseName(s.t->path) + ".old-"
                           + std::to_string(::getpid()) + "-" + std::to_string(++serial);
                if (::link(s.t->path.c_str(), s.backup.c_str()) == 0) break;
                if (errno == EEXIST && attempt < 100) continue;
                // No hard links here (or no such file): keep the old bytes in a copy.
                const std::string copy = io::writeTemp(s.t->path, s.disk);
                if (::rename(copy.c_str(), s.backup.c_str()) != 0) {
                    io::removeQuietly(copy);
                    throw Error("원래 파일을 보관할 수 없습니다: " + s.t->path);
                }
                break;
            }
        }
        for (Step& s : steps) {
            io::fault("rename");
            if (::rename(s.tmp.c_str(), s.t->path.c_str()) != 0)
                throw Error("파일을 바꿀 수 없습니다: " + s.t->path + " (" + io::systemMessage(errno) + ")");
            s.renamed = true;
            io::fault("renamed");
        }
    } catch (...) {
        std::string lost;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (!it->renamed) continue;
            if (::rename(it->backup.c_str(), it->t->path.c_str()) != 0) lost += " " + it->backup;
            it->tmp.clear();
            it->backup.clear();
        }
        dropTemps();
        for (Step& s : steps) io::syncFolderOf(s.t->path);
        if (!lost.empty()) throw Error("저장에 실패했고 원래 파일을 되돌리지 못했습니다. 보관본:" + lost);
        throw;
    }

    for (Step& s : steps) {
        io::removeQuietly(s.backup);
        io::syncFolderOf(s.t->path);
        s.t->data = std::move(s.image);
        s.t->recount();
        s.t->pending = false;
        s.t->original.clear();
        s.t->dirty.clear();
        try {
            s.t->openFd();
        } catch (const Error&) {
            s.t->writable = false;   // later writes say so
        }
    }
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

std::string Table::asString(std::string_view field) const
{
    d->requireOpen();
    const FieldDef& f = d->layout->fields[d->layout->require(field)];
    return f.isNumeric() ? txt::trim(d->fieldBytes(field)) : txt::trimRight(d->fieldBytes(field));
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
    if (d->state == Impl::State::Insert) throw Error("새 레코드를 편집하는 중입니다 (post 또는 cancel 먼저): " + d->path);
    if (!hasRecord()) throw Error("편집할 레코드가 없습니다: " + d->path);
    d->buffer = std::string(d->recordAt(d->cur));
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
    for (std::size_t i = 0; i < conds.size(); ++i) conds[i].value = values[i];
    if (partialKey) conds.back().op = Op::Prefix;
    const Matcher m(d->layout, conds);
    d->checkBrowseMode();
    for (std::uint32_t i = 0; i < d->count(); ++i) {
        if (m.matches(d->recordAt(i))) {
            d->cur = i;
            d->atEof = false;
            return true;
        }
    }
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
        if (t.cur != kNone && t.cur >= t.count()) t.moveFirst();
        t.cached = s.cached || t.pending;
    }
    saved_.clear();
    active_ = false;
}

}  // namespace dbf
