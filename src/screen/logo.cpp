// Reading a BMP file from memory through the library's packfile layer.
#include "screen/logo.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>

namespace {

// A read cursor over the caller's bytes; at never passes size, so size - at is always the count
// left. It lives on load_bmp_from_memory's stack, which the packfile points at until it is closed.
struct memory_file {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

memory_file& file_of(void* userdata)
{
    return *static_cast<memory_file*>(userdata);
}

// Nothing to free: the bytes belong to the caller.
int memory_close(void*)
{
    return 0;
}

int memory_getc(void* userdata)
{
    memory_file& file = file_of(userdata);
    if (file.at >= file.size)
        return EOF;
    return file.data[file.at++];
}

// The buffer is never written, so the next read gives back the byte stored there, whatever c is.
int memory_ungetc(int c, void* userdata)
{
    memory_file& file = file_of(userdata);
    if (file.at == 0)
        return EOF;
    file.at -= 1;
    return c;
}

// Copies at most the bytes left, so a read near the end returns fewer than count and nothing past
// size is touched.
long memory_read(void* buffer, long count, void* userdata)
{
    memory_file& file = file_of(userdata);
    if (count <= 0)
        return 0;
    std::size_t n = std::min(static_cast<std::size_t>(count), file.size - file.at);
    std::memcpy(buffer, file.data + file.at, n);
    file.at += n;
    return static_cast<long>(n);
}

int memory_putc(int, void*)
{
    return EOF;  // read only
}

long memory_write(const void*, long, void*)
{
    return 0;
}

int memory_seek(void* userdata, int offset)
{
    // The library seeks forward from the current position only.
    memory_file& file = file_of(userdata);
    // A seek beyond the end fails instead of moving at past size, where size - at would wrap.
    if (offset < 0 || static_cast<std::size_t>(offset) > file.size - file.at)
        return -1;
    file.at += static_cast<std::size_t>(offset);
    return 0;
}

int memory_eof(void* userdata)
{
    memory_file& file = file_of(userdata);
    return file.at >= file.size;
}

int memory_error(void*)
{
    return 0;
}

// The order follows PACKFILE_VTABLE's fields: close, getc, ungetc, fread, putc, fwrite, seek,
// feof, ferror.
PACKFILE_VTABLE memory_vtable = {memory_close, memory_getc,  memory_ungetc,
                                 memory_read,  memory_putc,  memory_write,
                                 memory_seek,  memory_eof,   memory_error};

}  // namespace

BITMAP* load_bmp_from_memory(const void* data, std::size_t size)
{
    // Null or empty data returns before any packfile is opened.
    if (data == nullptr || size == 0)
        return nullptr;
    memory_file file{static_cast<const unsigned char*>(data), size, 0};
    PACKFILE* packfile = pack_fopen_vtable(&memory_vtable, &file);
    if (packfile == nullptr)
        return nullptr;
    BITMAP* bitmap = load_bmp_pf(packfile, nullptr);
    // The packfile is closed before file goes out of scope, and the bitmap does not depend on it.
    pack_fclose(packfile);
    return bitmap;
}
