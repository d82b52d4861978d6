// The files the kit reads at run time (the editor's PNG pictures and the font)
// are looked up by file name, ignoring case. On Linux they are compiled into the
// binary (resources/embed.cmake writes kEmbeddedResources); a Windows build may
// implement findResource over the module's resources of type "DATA" instead.
#pragma once

#include <cstddef>

struct ResourceData {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    explicit operator bool() const { return bytes != nullptr; }
};

// The named resource, or an empty ResourceData when there is none.
ResourceData findResource(const char* name);

// The table of compiled-in files.
struct EmbeddedResource {
    const char* name;
    const unsigned char* bytes;
    size_t size;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;
