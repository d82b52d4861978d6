// findResource over the files compiled into the binary.
#include <cctype>

#include "platform/gui/resources.h"

namespace {
bool sameNameIgnoringCase(const char* a, const char* b) {
    // The casts keep bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both strings ended together, so a mere prefix does not match.
    return *a == *b;
}
}  // namespace

ResourceData findResource(const char* name) {
    if (!name) return {};
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i)
        if (sameNameIgnoringCase(kEmbeddedResources[i].name, name))
            return {kEmbeddedResources[i].bytes, kEmbeddedResources[i].size};
    return {};
}
