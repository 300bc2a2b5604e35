// The cached commit of a Table, changes kept in the image and written in
// place behind a rollback journal, and the checks every write runs under
// the lock (table_impl.h).
#include "base/dbf/table_impl.h"

namespace dbf {

// Checks whether the path still names the file this table opened, by comparing its device and
// inode with those recorded when it was opened. The name is resolved relative to the folder
// descriptor when one is held, otherwise as the full path. It returns false when the name is gone
// or now names a different file.
bool Table::Impl::isCurrentFile() const
{
    struct statx sx {};
    const int dir = folderFd >= 0 ? folderFd : AT_FDCWD;
    const char* name = folderFd >= 0 ? fileName.c_str() : path.c_str();
    // statx can fail, or it can leave the inode out of its mask; either way fstatat makes the
    // decision instead.
    if (::statx(dir, name, AT_STATX_SYNC_AS_STAT, STATX_INO, &sx) == 0 && (sx.stx_mask & STATX_INO))
        return makedev(sx.stx_dev_major, sx.stx_dev_minor) == device && sx.stx_ino == inode;
    struct stat st {};
    return ::fstatat(dir, name, &st, 0) == 0 && st.st_dev == device && st.st_ino == inode;
}

// Takes the exclusive write lock and then recovers any leftover journal while holding it. If
// recovery throws, the lock is released, so the caller is never left holding a lock it did not get
// back.
void Table::Impl::lockForWriting()
{
    for (;;) {
        if (!writable || !readOnlyReason.empty()) throw Error(notWritable());
        io::lockExclusive(fd, path);
        // A lock taken on a file that was replaced or renamed meanwhile guards nothing. So it is
        // given up, the file is opened again by openFd, and the loop locks again.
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

// Returns true when statx finds the journal entry, and also when statx fails for any reason other
// than ENOENT. An entry that cannot be examined therefore still leads to recovery. Because of
// AT_SYMLINK_NOFOLLOW, a symbolic link at that name counts as present.
bool Table::Impl::journalMayExist() const
{
    struct statx sx {};
    const int r = folderFd >= 0 ? ::statx(folderFd, journalName.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx)
                                : ::statx(AT_FDCWD, io::journalPath(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx);
    return r == 0 || errno != ENOENT;
}

// Verifies that the header layout still matches the image, and that every record with a saved
// before-image still holds those bytes on disk. It returns the record count found on disk.
std::uint32_t Table::Impl::checkOnDisk() const
{
    const std::uint32_t n = checkLayoutOnDisk();
    // Records next to each other are read and compared in one go.
    std::string expected;
    // With saved records 3, 4, 5 and 9, this makes two reads: records 3 to 5 compared together,
    // then record 9.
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

// Compares bytes 8 to 11 and bytes 32 up to headerLength with the image, and leaves out bytes 0 to
// 7 and 12 to 31. A count changed by another writer therefore passes here and is returned to the
// caller from bytes 4 to 7.
std::uint32_t Table::Impl::checkLayoutOnDisk() const
{
    const std::size_t hl = header.headerLength;
    // scratch is shared with checkRecordsOnDisk and the write checks, so its contents last only
    // until the next read.
    std::string& head = scratch;
    readUpTo(head, hl, 0);
    if (head.size() < hl || head.compare(8, 4, data, 8, 4) != 0 || head.compare(32, hl - 32, data, 32, hl - 32) != 0)
        throw Error(kChangedByAnotherProgram);
    return getLE32(head, 4);
}

void Table::Impl::checkRecordsOnDisk(std::string_view expected, std::uint32_t n, std::uint32_t first, std::uint32_t count) const
{
    // The subtraction avoids overflowing first plus count. For example, with n 10, first 8 and
    // count 3, 10 minus 8 is 2, which is less than 3, so this throws.
    if (first >= n || n - first < count) throw Error(kChangedByAnotherProgram);
    std::string& records = scratch;
    readUpTo(records, count * recordLength(), recordOffset(first));
    // A short read also gives a mismatch here.
    if (records != expected) throw Error(kChangedByAnotherProgram);
}

// Only the first change of a pending set records anything. It saves the record count and whatever
// bytes follow the records, which dropPending and restoreImage put back.
void Table::Impl::beginChange()
{
    if (pending) return;
    pending = true;
    originalCount = count();
    // std::min keeps substr in range when the image ends before tailOffset.
    originalTail = data.substr(std::min(data.size(), tailOffset()));
    before.clear();
}

void Table::Impl::noteChange(std::uint32_t i)
{
    beginChange();
    // try_emplace keeps the earliest image of a record. Records past originalCount get no image,
    // because cutting back to originalCount undoes them.
    if (i < originalCount) before.try_emplace(i, recordAt(i));
    if (savepoint && i < savepoint->count) savepoint->images.try_emplace(i, recordAt(i));
}

// Writes the saved images back, cuts the image to n records, adds the saved tail again and
// rewrites the count.
void Table::Impl::restoreImage(const std::map<std::uint32_t, std::string>& images, std::uint32_t n, const std::string& tail)
{
    for (const auto& [i, bytes] : images) data.replace(static_cast<std::size_t>(recordOffset(i)), bytes.size(), bytes);
    data.resize(static_cast<std::size_t>(recordOffset(n)));
    data += tail;
    data.replace(4, 4, le32(n));
}

void Table::Impl::dropPending()
{
    if (!pending) return;
    restoreImage(before, originalCount, originalTail);
    before.clear();
    originalTail.clear();
    pending = false;
    // The live count and the index were updated change by change, so both are rebuilt after the
    // restore.
    recount();
    dropIndex();
}

void Table::Impl::backTo(const Savepoint& sp)
{
    // When the savepoint was taken before any pending change, going back means dropping every
    // change.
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

// Builds the journal for this table. Changed records become ranges holding the disk bytes before
// and the image bytes after. Appended records, if any, become one appended region plus a count
// range.
void Table::Impl::plan(Plan& p) const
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
        // The after bytes are taken from the image at the same length as the before bytes.
        r.after = data.substr(static_cast<std::size_t>(r.offset), r.before.size());
        j.ranges.push_back(std::move(r));
    }
    if (count() > originalCount) {
        const std::uint32_t added = count() - originalCount;
        io::Appended a;
        // New records go after the records the file holds now. For example, with originalCount 10,
        // 2 records added here and 1 appended by another program, onDisk is 11, so they start at
        // record 11 and the new count is 13.
        a.offset = recordOffset(p.onDisk);
        p.appendedBytes = std::string_view(data).substr(static_cast<std::size_t>(recordOffset(originalCount)),
                                                       std::size_t(added) * recordLength());
        // An end-of-file byte that followed the records follows the new ones.
        // What the file holds there (as far as it goes: usually nothing).
        a.before = readUpTo(static_cast<std::size_t>(std::min<std::uint64_t>(
                                p.appendedBytes.size() + 1, j.oldLength > a.offset ? j.oldLength - a.offset : 0)),
                            a.offset);
        // a.before holds at most one byte more than the new records, limited by the file length.
        // It is empty when the file ends right at the records.
        if (!a.before.empty() && a.before[0] == '\x1A') {
            const std::size_t start = static_cast<std::size_t>(recordOffset(originalCount));
            if (data.size() > start + p.appendedBytes.size() && data[start + p.appendedBytes.size()] == '\x1A') {
                // The image holds the end-of-file byte after them already.
                p.appendedBytes = std::string_view(data).substr(start, p.appendedBytes.size() + 1);
            } else {
                // plans must not move after this point, because appendedBytes is now a view into
                // this copy.
                p.appendedCopy.reserve(p.appendedBytes.size() + 1);
                p.appendedCopy.assign(p.appendedBytes);
                p.appendedCopy += '\x1A';
                p.appendedBytes = p.appendedCopy;
            }
        }
        // The extra byte read only to spot the end mark does not go into the journal.
        if (a.before.size() > p.appendedBytes.size()) a.before.resize(p.appendedBytes.size());
        a.length = p.appendedBytes.size();
        a.image = p.appendedBytes;   // the sums of its sectors only where a journal or a rollback needs them
        // The new length is never smaller than the old length.
        j.newLength = std::max(j.oldLength, a.offset + a.length);
        j.newCount = p.onDisk + added;
        j.appended = std::move(a);
        // The count range lies inside the header at offset 4 and is always pushed last.
        j.ranges.push_back({4, le32(p.onDisk), le32(p.onDisk + added)});
    }
}

// Throws when the file was replaced. It returns false when only the count moved, which lets commit
// plan again; a changed layout throws from checkLayoutOnDisk.
bool Table::Impl::stillAsPlanned(const Plan& p) const
{
    if (!isCurrentFile()) throw Error(kChangedByAnotherProgram);
    return checkLayoutOnDisk() == p.onDisk;
}

// Works in two passes. First each record range is checked against its before bytes and then
// written. Then the count range is handled, with the appended records written ahead of it.
void Table::Impl::writePlan(Plan& p)
{
    for (const io::Range& w : p.journal.ranges) {
        // The count range is the only range that lies inside the header.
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
        // This is set before the append is written, so a failure partway through still rolls the
        // append back.
        p.appendWritten = true;
        if (p.journal.appended) {
            io::fault("patch");
            io::pwriteAll(fd, p.appendedBytes, p.journal.appended->offset, path);
            io::fault("patched");
            // With no journal to undo them, on disk before the count that
            // shows them: until then they lie past the records every reader reads.
            if (!p.journaled) io::syncFile(fd, path);
            // The count is checked again after the append; a writer that moved it meanwhile makes
            // this throw before the new count is written.
            countStill();
        }
        if (!p.journaled) io::fault("count");
        io::pwriteAll(fd, w.after, w.offset, path);
    }
    io::syncFile(fd, path);
}

// True when records were appended and no record changed in place, since the count range is then
// the only range.
bool Table::Impl::appendsOnly(const Plan& p) const
{
    return p.journal.appended && p.journal.ranges.size() == 1 && p.journal.ranges.front().offset < header.headerLength;
}

void Table::Impl::sumAppended(Plan& p)
{
    // Empty sums mean they were not computed yet, so they are computed at most once.
    if (p.journal.appended && p.journal.appended->sums.empty())
        p.journal.appended->sums = io::sectorSums(p.journal.appended->offset, p.appendedBytes);
}

// Reads everything back after writing and compares it with the plan. A count larger than planned
// passes, because another writer may have appended after this commit's records.
void Table::Impl::checkWritten(const Plan& p) const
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
        // 64 KiB pieces read into scratch, so checking a large append does not need a second full
        // copy of it in memory.
        for (std::size_t at = 0; at < p.appendedBytes.size(); at += kPiece) {
            const std::string_view piece = p.appendedBytes.substr(at, kPiece);
            readUpTo(now, piece.size(), p.journal.appended->offset + at);
            if (now != piece) throw Error(kChangedByAnotherProgram);
        }
    }
    if (const std::uint32_t n = countOnDisk(); n < p.journal.newCount)
        throw Error(countChanged(path, p.journal.newCount, n));
}

// Clears the pending state. When the disk count at planning equals the count at beginChange, the
// image already matches the file. Otherwise the file is reloaded.
void Table::Impl::committed(std::uint32_t onDisk)
{
    const std::uint32_t was = originalCount;
    pending = false;
    before.clear();
    originalTail.clear();
    if (onDisk == was) return;
    const std::uint32_t c = cur;
    reload();
    // For example, with was 10, onDisk 11 and the cursor on 11, the second new record, the cursor
    // moves to 11 minus 10 plus 11, which is 12.
    if (c != kNone && c >= was) cur = std::min(count() - 1, c - was + onDisk);
    if (cur != kNone && cur >= count()) moveFirst();
}

// Commits every pending table together. It locks the tables in identity order, plans and journals
// the writes, checks again, writes and verifies, and then removes the journal that marks the
// commit point. On failure it rolls back what this commit wrote.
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
    // After sorting, a duplicate file is always next to its twin, so one pass finds it.
    for (std::size_t i = 1; i < tables.size(); ++i)
        if (tables[i]->device == tables[i - 1]->device && tables[i]->inode == tables[i - 1]->inode)
            throw Error("한 번의 저장에 같은 테이블 파일이 두 번 들어 있습니다: " + io::shown(tables[i]->path));
    if (tables.size() > 1) {
        // The journals name each other by file name: one folder for all.
        struct stat first {}, other {};
        for (Impl* t : tables) {
            // The first table's folder is read into first and every other table's into other; a
            // table without a folder descriptor is refused.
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
            // This runs on every exit, and it unlocks only the tables whose lock was taken, even
            // when a later lockForWriting throws.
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
    // Attempts 0 to 3 may plan again, so a fourth mismatch throws at most.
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
        // A transaction journal is used only when more than one table writes, and its path comes
        // from the first writing table.
        if (writing.size() > 1) transaction = io::newTransactionJournalPath(writing.front()->t->path);
        // Records only appended to one table need no journal: they lie past
        // the records every reader reads until the count names them, and the
        // count is written after they are on disk (one sector: the commit point).
        const bool journaled = !(writing.size() == 1 && writing.front()->t->appendsOnly(*writing.front()));
        bool again = false;
        try {
            std::vector<std::string> journals;
            for (Plan* p : writing) {
                // Without a journal no table journal is written, so sumAppended is also skipped.
                if (!journaled) break;
                p->journal.transaction = transaction.empty() ? std::string() : io::baseName(transaction);
                sumAppended(*p);
                p->journaled = true;
                // Every journal is written before any table byte changes.
                io::writeJournal(p->t->path, p->t->fileMode, p->journal);
                journals.push_back(io::baseName(io::journalPath(p->t->path)));
            }
            // The transaction journal comes after the table journals it lists.
            if (!transaction.empty()) io::writeTransactionJournal(transaction, journals);
            // Every check again, right before the first write.
            for (Plan* p : writing) again = !p->t->stillAsPlanned(*p) || again;
            if (again && attempt < 3) {
                for (Plan* p : writing)
                    if (p->journaled) io::removeQuietly(io::journalPath(p->t->path));
                if (!transaction.empty()) io::removeQuietly(transaction);
                continue;
            }
            if (again) throw Error(kChangedByAnotherProgram);
            for (Plan* p : writing) {
                io::fault("write");
                // This is set before writing, so a partial write is rolled back.
                p->written = true;
                p->t->writePlan(*p);
                io::fault("written");
            }
            for (Plan* p : writing) p->t->checkWritten(*p);
            io::fault("commit");
            if (journaled) {
                // The commit point: the journal that undoes it goes.
                const std::string point = transaction.empty() ? io::journalPath(writing.front()->t->path) : transaction;
                // Removing this one file is the commit point. Syncing the folder makes the removal
                // last.
                if (::unlink(point.c_str()) != 0)
                    throw Error("저장을 마칠 수 없습니다: " + io::shown(point) + " (" + io::systemMessage(errno) + ")");
                io::syncFolderOf(point);
            }
        } catch (...) {
            // Back to the bytes before, where they are still this commit's.
            std::string failed;
            for (Plan* p : writing) {
                // A plan that was neither journaled nor written has nothing to undo.
                if (!p->journaled && !p->written) continue;
                try {
                    sumAppended(*p);
                    // When the count step was not reached, only the in-place ranges go back,
                    // without the append or the count range.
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
                    if (p->journaled && ::unlink(io::journalPath(p->t->path).c_str()) != 0 && errno != ENOENT)
                        throw Error("저장 기록 파일을 지울 수 없습니다: " + io::shown(io::journalPath(p->t->path)));
                } catch (const std::exception& e) {
                    // The messages are collected and the loop goes on with the other tables.
                    failed += std::string(" ") + e.what();
                }
            }
            // The transaction journal is kept when any table failed to go back.
            if (!transaction.empty() && failed.empty()) io::removeQuietly(transaction);
            if (!failed.empty())
                throw Error(journaled ? "저장에 실패했고 원래 내용으로 되돌리지 못했습니다. 다음에 열 때 되돌립니다." + failed
                                      : "저장에 실패했고 원래 내용으로 되돌리지 못했습니다." + failed);
            // The original error is thrown once every rollback has been tried.
            throw;
        }
        break;
    }
    // The table journals of a transaction are spent now; their removal needs
    // no sync: one that comes back after a crash names a transaction journal
    // that is gone, and the next open only removes it.
    if (!transaction.empty())
        for (Plan* p : writing) io::removeQuietly(io::journalPath(p->t->path));
    // The commit already happened, so a failure here is ignored.
    try {
        io::fault("committed");
    } catch (...) {
    }
    // Runs for every plan, including tables that had nothing to write.
    for (Plan& p : plans) p.t->committed(p.onDisk);
}

}  // namespace dbf
