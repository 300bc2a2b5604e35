/* dbfcheck: see dbfcheck.h. Plain C, standard library only. */
#include "dbfcheck.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Parses a whole dBASE III file held in memory. dbfcheck_open reads the file, decodes the 32-byte
   header, walks the descriptors up to the 0x0D terminator and gives each field its offset. It
   refuses a layout whose widths or record count disagree with the file. The accessors then index
   straight into the buffer by header length, record length and field offset, checking record and
   field ranges first. fail stores the reason and frees both buffers, so a failed open leaves
   nothing to close. */
static int fail(dbfcheck_table* t, const char* why, const char* path)
{
    snprintf(t->error, sizeof t->error, "%s: %s", why, path);
    free(t->data);
    free(t->fields);
    t->data = NULL;
    t->fields = NULL;
    return 1;
}

int dbfcheck_open(const char* path, dbfcheck_table* t)
{
    FILE* f;
    long len;
    const unsigned char* d;
    int pos, n, offset;

    /* Zeroing first lets fail free both pointers even when it runs before anything was allocated. */
    memset(t, 0, sizeof *t);
    f = fopen(path, "rb");
    if (!f) return fail(t, "cannot open", path);
    if (fseek(f, 0, SEEK_END) != 0 || (len = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return fail(t, "cannot size", path);
    }
    t->size = (size_t)len;
    /* An empty file still gets a one-byte buffer, so a NULL here means only that memory ran out;
       the size check below then refuses the file. */
    t->data = (unsigned char*)malloc(t->size ? t->size : 1);
    if (!t->data || fread(t->data, 1, t->size, f) != t->size) {
        fclose(f);
        return fail(t, "cannot read", path);
    }
    fclose(f);
    d = t->data;
    if (t->size < 32) return fail(t, "shorter than a header", path);

    t->version = d[0];
    t->year = d[1];
    t->month = d[2];
    t->day = d[3];
    t->record_count = (unsigned long)d[4] | (unsigned long)d[5] << 8 | (unsigned long)d[6] << 16
                      | (unsigned long)d[7] << 24;
    t->header_length = d[8] | d[9] << 8;
    t->record_length = d[10] | d[11] << 8;
    if ((size_t)t->header_length > t->size) return fail(t, "header length beyond the file", path);

    /* Count the descriptors up to the terminator. */
    n = 0;
    /* Descriptors sit every 32 bytes from offset 32: a header of 289 with 0x0D at 288 gives n = 8. */
    for (pos = 32; pos < t->header_length && d[pos] != 0x0D; pos += 32) {
        if (pos + 32 > t->header_length) return fail(t, "descriptor cut by the header length", path);
        ++n;
    }
    /* Reaching the header length without meeting 0x0D means the terminator is missing. */
    if (pos >= t->header_length) return fail(t, "no 0x0D terminator inside the header", path);
    t->field_count = n;
    t->fields = (dbfcheck_field*)calloc(n ? (size_t)n : 1, sizeof(dbfcheck_field));
    if (!t->fields) return fail(t, "out of memory", path);
    /* Byte 0 of each record is the deletion flag, so fields start at 1: widths 2 and 1 give
       offsets 1 and 3 and a record length of 4. */
    offset = 1;
    for (int i = 0; i < n; ++i) {
        const unsigned char* desc = d + 32 + 32 * i;
        dbfcheck_field* fd = &t->fields[i];
        memcpy(fd->raw, desc, 32);
        /* calloc left name[11] zero, so the name stays terminated even with 11 bytes and no NUL. */
        for (int k = 0; k < 11 && desc[k]; ++k) fd->name[k] = (char)desc[k];
        fd->type = (char)desc[11];
        fd->width = desc[16];
        fd->decimals = desc[17];
        fd->offset = offset;
        offset += fd->width;
    }
    if (offset != t->record_length) return fail(t, "record length is not 1 + sum of widths", path);
    /* Widened to 64 bits so that a huge record count cannot wrap the product past the size check. */
    if ((unsigned long long)t->header_length + (unsigned long long)t->record_count * (unsigned long long)t->record_length
        > t->size)
        return fail(t, "records counted by the header do not fit in the file", path);
    return 0;
}

void dbfcheck_close(dbfcheck_table* t)
{
    free(t->data);
    free(t->fields);
    t->data = NULL;
    t->fields = NULL;
}

int dbfcheck_field_index(const dbfcheck_table* t, const char* name)
{
    for (int i = 0; i < t->field_count; ++i)
        if (strcmp(t->fields[i].name, name) == 0) return i;
    return -1;
}

const unsigned char* dbfcheck_field_bytes(const dbfcheck_table* t, unsigned long r, int f)
{
    if (r >= t->record_count || f < 0 || f >= t->field_count) return NULL;
    return t->data + t->header_length + (size_t)r * (size_t)t->record_length + (size_t)t->fields[f].offset;
}

char* dbfcheck_field_copy(const dbfcheck_table* t, unsigned long r, int f, char* buf, size_t bufsize)
{
    const unsigned char* p = dbfcheck_field_bytes(t, r, f);
    /* The buffer needs the field width plus one byte for the terminating NUL. */
    if (!p || bufsize < (size_t)t->fields[f].width + 1) return NULL;
    memcpy(buf, p, (size_t)t->fields[f].width);
    buf[t->fields[f].width] = '\0';
    return buf;
}

int dbfcheck_deleted(const dbfcheck_table* t, unsigned long r)
{
    if (r >= t->record_count) return -1;
    /* The flag is the first byte of the record. */
    return t->data[t->header_length + (size_t)r * (size_t)t->record_length] == '*';
}

size_t dbfcheck_trailing_bytes(const dbfcheck_table* t)
{
    const size_t end = (size_t)t->header_length + (size_t)t->record_count * (size_t)t->record_length;
    return t->size > end ? t->size - end : 0;
}

int dbfcheck_first_trailing_byte(const dbfcheck_table* t)
{
    const size_t end = (size_t)t->header_length + (size_t)t->record_count * (size_t)t->record_length;
    return t->size > end ? t->data[end] : -1;
}
