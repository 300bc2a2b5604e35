// The write batch of a Table: posts and appends written straight, queued
// and written at the end of a batch that holds the lock once (table_impl.h).
#include "base/dbf/table_impl.h"

namespace dbf {

void Table::Impl::writeRecord(std::uint32_t i, std::string_view bytes)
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

void Table::Impl::appendRecord(const std::string& bytes)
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
    placeAppended(data, at, bytes);
    const std::uint32_t newCount = count() + 1;
    for (int k = 0; k < 4; ++k) data[4 + k] = static_cast<char>((newCount >> (8 * k)) & 0xFF);   // the count, little-endian
    header.recordCount = newCount;
    ++live;
    index.add(*layout, newCount - 1, bytes);
}

void Table::Impl::beginBatch()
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

std::string_view Table::Impl::batchRecordOnDisk(std::uint32_t i)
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

void Table::Impl::adoptAppended(std::uint32_t n)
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

std::uint32_t Table::Impl::countOnDisk() const
{
    const std::string head = readUpTo(4, 4);
    return head.size() == 4 ? getLE32(head, 0) : 0;
}

Error Table::Impl::failedWriting(const std::string& why, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& written) const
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

std::string Table::Impl::countChanged(const std::string& file, std::uint32_t was, std::uint32_t now)
{
    return "저장하는 동안 다른 프로그램이 " + io::shown(file) + " 파일의 레코드 수를 바꾸었습니다 (" + std::to_string(was)
           + "개에서 " + std::to_string(now) + "개로). 다시 불러온 뒤 저장하세요.";
}

void Table::Impl::endBatch(bool report)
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

void Table::Impl::post()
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

void Table::Impl::cancel()
{
    if (state == State::Insert) {
        cur = savedCur;
        atEof = savedEof;
    }
    state = State::Browse;
    buffer.clear();
    modified = false;
}

}  // namespace dbf
