#include "media/audio/caAppAudio.h"

caAppAudio g_caAppAudio;
