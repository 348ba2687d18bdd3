#include "ap_attr.h"
