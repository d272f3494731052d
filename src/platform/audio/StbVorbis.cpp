// The one place that compiles the stb_vorbis implementation (its macros stay in here).
#define FP_STB_VORBIS_IMPLEMENTATION
#include "platform/audio/StbVorbis.h"
