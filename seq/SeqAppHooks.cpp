/*
 * Defines the one hook table, its entries null until the application fills them.
 */
#include "seq/SeqAppHooks.h"

sSeqAppHooks g_seqAppHooks;
