// The browser build's copy of stb's implementations (the desktop links Debian's libstb, which
// holds them): built from the same Debian headers the engine includes.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
