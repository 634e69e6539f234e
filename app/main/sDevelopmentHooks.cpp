/*
 * Holds the one hook table; the empty braces null both pointers.
 */
#include "app/main/sDevelopmentHooks.h"

sDevelopmentHooks g_developmentHooks = {};
