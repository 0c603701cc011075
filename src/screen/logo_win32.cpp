// The logo on Windows: a resource of the executable, so that nothing needs to follow the
// file's end, where a signature goes.
#include "screen/logo.h"

#include <allegro.h>
#include <winalleg.h>

BITMAP* load_logo()
{
    HRSRC found = FindResourceW(nullptr, L"LOGO", MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (found == nullptr)
        return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, found);
    DWORD size = SizeofResource(nullptr, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    // Resources stay mapped for the life of the process: nothing to release.
    return load_bmp_from_memory(data, size);
}
