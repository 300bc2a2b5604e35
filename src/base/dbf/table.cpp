/*
 * Implements the table layer's public face over Table::Impl: file creation and whole-file reads,
 * the Table cursor, field access and editing, write batches and transactions. Every Table keeps
 * its state in one Impl, and a closed or moved-from table holds a fresh Impl whose null layout is
 * what isOpen() tests. Reads and moves check requireOpen() and, before the cursor or the file is
 * touched, checkBrowseMode(). Writes reach the file through the Impl's post, writeRecord, commit
 * and batch calls. A Transaction keeps a Savepoint per table, tied to that exact Impl, so a table
 * closed or reopened since is left alone when it commits or rolls back.
 */
#include "base/dbf/table.h"
#include "base/dbf/table_impl.h"

#include "base/fileops.h"
#include "base/dbf/file_io.h"
#include "base/dbf/journal.h"
#include "base/dbf/match.h"
#include "base/dbf/slot_file.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"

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

// ---- paths and new files -----------------------------------------------------------

std::string resolvePath(const std::string& folder, const std::string& fileName)
{
    return io::resolvePath(folder, fileName);
}

std::function<void(const std::string&)> setNoticeHandler(std::function<void(const std::string&)> handler)
{
    return io::setNoticeHandler(std::move(handler));
}

void Table::setFaultHook(std::function<void(std::string_view step)> hook) { io::setFaultHook(std::move(hook)); }
void Table::setLocking(bool on) { io::setLocking(on); }

namespace {

// Writes a new table whose records are given field by field; encode gives
// the bytes of field i of a record (a missing value is blank).
template <class Encode>
void createTableWith(const std::string& path, const FieldList& fields,
                     const std::vector<std::vector<std::string>>& records, Encode&& encode)
{
    // The image is the header and then every record, each one starting with a blank flag byte,
    // which marks it live.
    std::string image;
    WriteDbaseHeader(image, static_cast<std::uint32_t>(records.size()), fields);
    // Reserves the full size up front: for example, 3 records of record length 10 need 30 bytes
    // past the header.
    image.reserve(image.size() + records.size() * recordLengthOf(fields));
    for (const auto& rec : records) {
        // More values than fields is refused before anything is written; fewer values leave the
        // remaining fields blank.
        if (rec.size() > fields.size())
            throw Error("레코드의 값이 필드보다 많습니다: " + io::shown(path));
        image.push_back(' ');
        for (std::size_t i = 0; i < fields.size(); ++i)
            image += i < rec.size() ? encode(fields[i], rec[i]) : std::string(fields[i].width, ' ');
    }
    // The file name is resolved in its own folder without regard to case and then followed to its
    // real file, so an existing file whose name differs only in case is the one replaced.
    io::writeAtomically(io::realFile(resolvePath(io::folderOf(path), io::baseName(path))), image);
}

}  // namespace

void createTable(const std::string& path, const FieldList& fields, const std::vector<std::vector<std::string>>& records)
{
    // Values are text, encoded per field type as setString encodes them.
    createTableWith(path, fields, records, [](const FieldDef& f, const std::string& text) { return encodeText(f, text); });
}

void createTableFromFieldBytes(const std::string& path, const FieldList& fields,
                               const std::vector<std::vector<std::string>>& records)
{
    // Each value must already be exactly as wide as its field.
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
        // A path that does not name a regular file fails here, with the reason passed on in *why.
        const int fd = fileops::openRegular(file, O_RDONLY, &reason);
        if (fd < 0) {
            if (why) *why = reason;
            return false;
        }
        // Closes the descriptor on every return and on every thrown Error.
        struct Close {
            int fd;
            ~Close() { ::close(fd); }
        } closing{fd};
        // Up to three tries. When a journal is found, the shared lock is let go at the end of the
        // inner block before recoverJournal runs, and then the read is tried again.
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
        // Used when recovery fails or a journal is still there after three tries: the image is
        // turned back into the bytes the file held before the unfinished save.
        io::viewBefore(file, fd, image);
        bytes = std::move(image);
        return true;
    } catch (const Error& e) {
        if (why) *why = e.what();
        return false;
    }
}

// ---- Table ---------------------------------------------------------------------

Table::Table() : d(std::make_unique<Impl>()) {}
Table::~Table() = default;
// A moved-from table is a closed table.
Table::Table(Table&& other) noexcept : d(std::move(other.d)) { other.d = std::make_unique<Impl>(); }

// A self-move is a no-op. Otherwise the source gets a fresh Impl and so reads as closed.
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
    // close() runs first, so a failed open leaves the table closed, not on its old file.
    if (!d) d = std::make_unique<Impl>();
    close();
    // The new state is built apart and put in place only after openFd and load succeed. A throw
    // from either leaves d as the empty Impl that close() made.
    auto fresh = std::make_unique<Impl>();
    fresh->path = io::realFile(resolvePath(folder, fileName));
    fresh->mode = mode;
    fresh->openFd();
    fresh->load();
    // Stale temporaries are removed only for a file this process may write.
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

// Both counts are 0 on a closed table rather than a throw.
std::uint32_t Table::physicalCount() const { return d->layout ? d->count() : 0; }
std::uint32_t Table::recordCount() const { return d->layout ? d->live : 0; }

// count() includes records appended into the cache, so such records can be reached here too.
std::string_view Table::record(std::uint32_t i) const
{
    d->requireOpen();
    if (i >= d->count()) throw Error("레코드 번호가 범위 밖입니다: " + std::to_string(i));
    return d->recordAt(i);
}

// The deleted mark is the flag byte '*'.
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
    // At eof the cursor does not move, and the last record stays current.
    if (d->atEof) return;
    // kNone means there is no current record (an empty table), and that also ends at eof.
    const std::uint32_t n = d->cur == kNone ? kNone : d->nextLive(d->cur + 1);
    if (n == kNone) d->atEof = true;   // the last record stays current
    else d->cur = n;
}

bool Table::eof() const { return !d->layout || d->atEof; }
bool Table::hasRecord() const { return d->layout && d->cur != kNone && d->cur < d->count(); }
// With no current record it gives physicalCount(), for example 0 for an empty table.
std::uint32_t Table::recNo() const { return d->cur == kNone ? physicalCount() : d->cur; }

// Unlike first/next this can land on a deleted record, and it always clears eof.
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
    // current() is empty when there is no record, and that reads as not deleted.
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
    // Only the index is checked, so a FieldRef out of this layout's range throws.
    if (f.index < 0 || static_cast<std::size_t>(f.index) >= layout.fields.size())
        throw Error("테이블에 없는 필드입니다.");
    // With no current record the field reads as empty bytes.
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
    return txt::readLeadingInt(bytesOf(*d->layout, d->current(), f));
}
double Table::asNumber(FieldRef f) const
{
    d->requireOpen();
    return txt::readLeadingDecimal(bytesOf(*d->layout, d->current(), f));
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
int Table::asInteger(std::string_view field) const { return txt::readLeadingInt(d->fieldBytes(field)); }
double Table::asNumber(std::string_view field) const { return txt::readLeadingDecimal(d->fieldBytes(field)); }
bool Table::isEmpty(std::string_view field) const { return isBlank(d->fieldBytes(field)); }
std::string Table::raw(std::string_view field) const { return std::string(d->fieldBytes(field)); }

void Table::edit()
{
    d->requireWritable();
    // A second edit() keeps the buffer, so fields set since the first call stay set.
    if (d->state == Impl::State::Edit) return;
    if (d->state == Impl::State::Insert) throw Error("새 레코드를 편집하는 중입니다 (post 또는 cancel 먼저): " + io::shown(d->path));
    if (!hasRecord()) throw Error("편집할 레코드가 없습니다: " + io::shown(d->path));
    // The buffer starts as a copy of the stored record, and modified stays false until a setter
    // runs.
    d->buffer.assign(d->recordAt(d->cur));
    d->state = Impl::State::Edit;
    d->modified = false;
}

void Table::append()
{
    d->requireWritable();
    d->checkBrowseMode();
    // The cursor and eof state are remembered while the new record is being built.
    d->savedCur = d->cur;
    d->savedEof = d->atEof;
    // A blank buffer gives a live flag and every field blank.
    d->buffer.assign(d->recordLength(), ' ');
    d->state = Impl::State::Insert;
    d->modified = false;
}

void Table::setString(std::string_view field, std::string_view value)
{
    // The text is encoded straight into the buffer at the field's place. setNumber, setRaw and
    // clearField build the field's bytes first and then assign them.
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
    // Only a Number value goes through setNumber; any other kind is written as text.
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
    // A no-op on a closed table.
    if (d->layout) d->cancel();
}

bool Table::isEditing() const { return d->state != Impl::State::Browse; }

void Table::remove()
{
    d->requireOpen();
    // During an append, remove() only drops the unposted record; nothing is marked deleted.
    if (d->state == Impl::State::Insert) {
        d->cancel();
        return;
    }
    d->requireWritable();
    // An edit in progress is dropped, not posted, before the record is marked deleted.
    d->cancel();
    if (!hasRecord()) throw Error("삭제할 레코드가 없습니다: " + io::shown(d->path));
    const std::uint32_t i = d->cur;
    // An already deleted record is not written again, and the live count is left as it is.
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
    // Room for the given count of records plus one more byte past them; nothing is reserved when
    // the image already holds at least that many.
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
    // Fast path for a repeat of the last equality look-up: the same field string, the same number
    // of values and a key that can be formed, with no parsing of the names.
    if (!partialKey && d->index.builtFor(fields) && d->index.fieldCount() == values.size()
        && d->index.valueKey(*d->layout, values, key)) {
        d->checkBrowseMode();
        const std::uint32_t i = d->index.find(key, *d->layout, [&](std::uint32_t r) { return d->recordAt(r); });
        return i != kNone && found(i);
    }
    Conditions conds;
    std::size_t start = 0;
    // Using <= parses the segment after the last ';'. For example "BAN; BUN" gives BAN and BUN,
    // and empty segments such as in "BAN;;BUN" are skipped.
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
        // The index is built only when it was made for a different field string.
        if (!d->index.builtFor(fields)) {
            std::vector<int> idx;
            for (const Condition& c : conds) idx.push_back(d->layout->require(c.field));
            d->index.build(fields, std::move(idx), *d->layout, [&](std::uint32_t i) { return d->recordAt(i); },
                           d->count());
        }
        // When no key can be formed from the values, the look-up falls through to the scan below.
        if (d->index.valueKey(*d->layout, values, key)) {
            const std::uint32_t i = d->index.find(key, *d->layout, [&](std::uint32_t r) { return d->recordAt(r); });
            return i != kNone && found(i);
        }
    }
    for (std::size_t i = 0; i < conds.size(); ++i) conds[i].value = values[i];
    // Only the last value may match a prefix of its field.
    if (partialKey) conds.back().op = Op::Prefix;
    const Matcher m(d->layout, conds);
    // A linear scan in physical order; the first match becomes current.
    for (std::uint32_t i = 0; i < d->count(); ++i)
        if (m.matches(d->recordAt(i))) return found(i);
    return false;
}

void Table::setCachedUpdates(bool on)
{
    d->requireOpen();
    if (on == d->cached) return;
    // Pending cached changes would be lost if caching were turned off, so this throws instead.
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

// Batches nest by depth, so the table is in a batch while any of them is open.
bool Table::inBatch() const { return d->batchDepth > 0; }

WriteBatch::WriteBatch(Table& table) : table_(table) { table_.beginBatch(); }

WriteBatch::~WriteBatch()
{
    if (finished_) return;
    try {
        // The destructor path: an edit is dropped, the batch is ended with endBatch(false), and
        // any exception is swallowed.
        table_.d->cancel();
        table_.d->endBatch(false);
    } catch (...) {
    }
}

void WriteBatch::finish()
{
    // finished_ is set before endBatch, so a throwing finish() does not end the batch a second
    // time in the destructor.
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
    // Dropping cached appends can shrink count() below the cursor, so the cursor is moved back to
    // the first record.
    if (d->cur != kNone && d->cur >= d->count()) d->moveFirst();
}

void Table::refresh()
{
    d->requireOpen();
    if (d->pending) throw Error("저장하지 않은 변경이 있어 다시 읽을 수 없습니다: " + io::shown(d->path));
    d->cancel();
    // The cursor is kept only if that record still exists and is live after the reload; otherwise
    // it moves to the first record.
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
    // Matched against the table's current Impl, which is replaced when the table is closed or
    // opened again.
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
    // Every table is checked first, so a closed one throws before any table has its caching
    // changed.
    for (Table* t : tables_) t->d->requireOpen();
    for (Table* t : tables_) {
        auto s = std::make_unique<Saved>();
        Table::Impl& impl = *t->d;
        s->table = &impl;
        s->cached = impl.cached;
        t->setCachedUpdates(true);
        Table::Impl::Savepoint& sp = s->savepoint;
        sp.pending = impl.pending;
        // Without earlier pending changes the savepoint holds nothing, and backTo drops everything
        // cached since.
        if (sp.pending) {
            sp.count = impl.count();
            // The savepoint keeps the count, the image bytes from tailOffset() on, and the records
            // that already had saved before-bytes.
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
        // Clears the table's savepoint pointer only when it still points at this transaction's
        // savepoint.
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
        // Caching stays on while changes remain pending, because setCachedUpdates refuses to turn
        // it off with changes pending.
        t.cached = s.cached || t.pending;
    }
    saved_.clear();
    active_ = false;
}

}  // namespace dbf
