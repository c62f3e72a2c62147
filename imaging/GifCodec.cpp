#include "GifCodec.h"
