/* dbfcheck: a small dBASE III reader for the tests, written apart from the
 * program's table layer (it shares no code with it), to check the bytes the
 * program writes the way a sibling program would read them.
 *
 * It reads the whole file, parses the 32-byte header, the 32-byte field
 * descriptors up to the 0x0D terminator, and gives the raw bytes of every
 * field of every record. Nothing is trimmed or converted. */
#ifndef KV_TESTS_DBFCHECK_H
#define KV_TESTS_DBFCHECK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dbfcheck_field {
    char name[12];          /* the descriptor's 11 name bytes up to the first NUL, NUL-terminated */
    char type;              /* descriptor byte 11 */
    int width;              /* byte 16 */
    int decimals;           /* byte 17 */
    int offset;             /* offset inside the record (1 for the first field) */
    unsigned char raw[32];  /* the whole descriptor */
} dbfcheck_field;

typedef struct dbfcheck_table {
    unsigned char* data;    /* the whole file */
    size_t size;            /* file length in bytes */
    int version;            /* byte 0 */
    int year, month, day;   /* bytes 1..3 */
    unsigned long record_count;   /* bytes 4..7, little-endian */
    int header_length;      /* bytes 8..9 */
    int record_length;      /* bytes 10..11 */
    int field_count;
    dbfcheck_field* fields;
    char error[160];        /* why dbfcheck_open failed */
} dbfcheck_table;

/* Reads and parses a file. Returns 0 on success; otherwise non-zero with a
 * reason in t->error (t needs no dbfcheck_close then). A file whose records
 * (as counted by the header) do not fit in it is refused. */
int dbfcheck_open(const char* path, dbfcheck_table* t);
void dbfcheck_close(dbfcheck_table* t);

/* Index of the field with that exact name (as stored), or -1. */
int dbfcheck_field_index(const dbfcheck_table* t, const char* name);

/* The raw bytes of field f of record r (width bytes, not NUL-terminated),
 * or NULL when r or f is out of range. */
const unsigned char* dbfcheck_field_bytes(const dbfcheck_table* t, unsigned long r, int f);
/* Copies field f of record r into buf as a NUL-terminated string (raw, not
 * trimmed); returns buf, or NULL when out of range or buf is too small. */
char* dbfcheck_field_copy(const dbfcheck_table* t, unsigned long r, int f, char* buf, size_t bufsize);

/* 1 when record r's flag byte is '*', 0 when not, -1 when out of range. */
int dbfcheck_deleted(const dbfcheck_table* t, unsigned long r);

/* Bytes after the last record (0 when the file ends with it); the first of
 * them (an end-of-file 0x1A, usually) or -1 when there are none. */
size_t dbfcheck_trailing_bytes(const dbfcheck_table* t);
int dbfcheck_first_trailing_byte(const dbfcheck_table* t);

#ifdef __cplusplus
}

#include <stdexcept>
#include <string>

/* The same reader for C++ tests: throws std::runtime_error when the file
 * does not parse; field(r, "NAME") gives the raw bytes. */
namespace dbfcheck {
class File {
public:
    explicit File(const std::string& path)
    {
        if (dbfcheck_open(path.c_str(), &t_) != 0) throw std::runtime_error(t_.error);
    }
    ~File() { dbfcheck_close(&t_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const dbfcheck_table& table() const { return t_; }
    unsigned long count() const { return t_.record_count; }
    int headerLength() const { return t_.header_length; }
    int recordLength() const { return t_.record_length; }
    int fieldCount() const { return t_.field_count; }
    const dbfcheck_field& fieldDef(int f) const { return t_.fields[f]; }
    int index(const std::string& name) const
    {
        const int i = dbfcheck_field_index(&t_, name.c_str());
        if (i < 0) throw std::runtime_error("dbfcheck: no field " + name);
        return i;
    }
    std::string field(unsigned long r, const std::string& name) const { return field(r, index(name)); }
    std::string field(unsigned long r, int f) const
    {
        const unsigned char* p = dbfcheck_field_bytes(&t_, r, f);
        if (!p) throw std::runtime_error("dbfcheck: record or field out of range");
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(t_.fields[f].width));
    }
    bool deleted(unsigned long r) const { return dbfcheck_deleted(&t_, r) == 1; }
    std::size_t trailingBytes() const { return dbfcheck_trailing_bytes(&t_); }
    int firstTrailingByte() const { return dbfcheck_first_trailing_byte(&t_); }
    std::string bytes() const { return std::string(reinterpret_cast<const char*>(t_.data), t_.size); }

private:
    dbfcheck_table t_{};
};
}  // namespace dbfcheck
#endif

#endif
