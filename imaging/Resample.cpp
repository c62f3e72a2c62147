#include "Resample.h"
// placeholder, being written
