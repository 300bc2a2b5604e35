// The file of a Table and its image in memory: opening the file, reading
// the image under a shared lock, counting its live records (table_impl.h).
#include "base/dbf/table_impl.h"

namespace dbf {

// writable ends true only for a read-write descriptor on a file whose permission bits allow
// writing.
void Table::Impl::openFd()
{
    closeFd();
    std::string why;
    fd = fileops::openRegular(path, mode == Mode::ReadWrite ? O_RDWR : O_RDONLY, &why);
    writable = fd >= 0 && mode == Mode::ReadWrite;
    // A ReadWrite table whose file refuses writing (access, read-only filesystem, permission) is
    // opened for reading instead, so it stays not writable.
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

std::string Table::Impl::readImage() const
{
    // Only the 12-byte header is read first: header length 97, record length 20 and count 3 give
    // want = min(length, 158), which covers the header, three records and the byte after them.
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

void Table::Impl::adopt(std::string image)
{
    // The image is parsed into locals, so a parse that throws leaves data, header and layout as
    // they were.
    Header h;
    FieldList fields;
    parseImage(image, path, h, fields);
    data = std::move(image);
    header = h;
    if (!layout || !sameLayout(layout->fields, fields)) layout = std::make_shared<const RecordLayout>(std::move(fields));
    recount();
    // Index entries hold record numbers of the previous image, so the index is dropped.
    dropIndex();
}

void Table::Impl::load()
{
    std::string stuck;
    // Each attempt reads under a shared lock once no journal remains, and otherwise resolves the
    // journal and tries again; a failed resolution or a third attempt ends in the read-only view.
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
    // The image, not the file, is made to show the contents from before the interrupted save.
    io::viewBefore(path, fd, image);
    adopt(std::move(image));
    writable = false;
    // A non-empty readOnlyReason makes requireWritable throw with this message.
    readOnlyReason = stuck;
    io::notify(stuck);
}

void Table::Impl::recount()
{
    // The count is refreshed from the image, then the records not marked '*' as deleted are
    // counted.
    header.recordCount = getLE32(data, 4);
    live = 0;
    for (std::uint32_t i = 0; i < count(); ++i)
        if (!deletedAt(i)) ++live;
}

}  // namespace dbf
