#include "PngCodec.h"
