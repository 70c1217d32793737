/*
 * Defines the single shared host record, its calls starting as the do-nothing defaults.
 */
#include "base/host.h"

T_GameHost GameHost;
