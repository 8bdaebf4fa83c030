/* stb_image from libstb-dev: decodes the editor's PNG pictures to RGBA. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
