#pragma once
// The Ogg Vorbis decoder from libstb-dev. Debian ships its implementation inside the header;
// StbVorbis.cpp compiles it once, everyone else sees only the declarations.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION
#ifndef FP_STB_VORBIS_IMPLEMENTATION
#define STB_VORBIS_HEADER_ONLY
#endif
#include <stb_vorbis.h>
