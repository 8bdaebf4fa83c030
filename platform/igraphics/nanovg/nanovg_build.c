/* NanoVG and its fontstash, built from Debian's dpf-source copy. nanovg.c names the bare type
   NVGtexture, which its header declares only as an enum; the typedef lets it compile as C. */
#include "nanovg.h"
typedef enum NVGtexture NVGtexture;
#include "nanovg.c"
