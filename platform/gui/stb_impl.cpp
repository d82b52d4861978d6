// The one translation unit that compiles the stb libraries the kit uses: PNG
// decoding for the pictures and TrueType rasterising for the text.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
// No thread-locals in a module the host loads at run time (its dynamic TLS is
// misread by the sanitizers' leak checker once the module was unloaded and
// loaded again); the decoder's failure text, which nothing here reads, and its
// load flags, which nothing here sets per thread, are plain statics.
#define STBI_NO_THREAD_LOCALS
#include <stb/stb_image.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
