#include "cabinet/InterfaceKeyMap.h"

#include <X11/keysym.h>

// Bits of the port-1 word.
const InterfaceKeyBit g_aInterfacePort1Keys[] = {
    {XK_Up, 0x1},           {XK_KP_Up, 0x1},           {XK_KP_8, 0x1},
    {XK_Down, 0x2},         {XK_KP_Down, 0x2},         {XK_KP_2, 0x2},
    {XK_Left, 0x4},         {XK_KP_Left, 0x4},         {XK_KP_4, 0x4},
    {XK_Right, 0x8},        {XK_KP_Right, 0x8},        {XK_KP_6, 0x8},
    {XK_Escape, 0x10},      {XK_Return, 0x20},         {XK_KP_Enter, 0x20},
    {XK_space, 0x40},       {XK_Control_L, 0x80},      {XK_Control_R, 0x80},
    {XK_Shift_L, 0x100},    {XK_Shift_R, 0x100},       {XK_Tab, 0x200},
    {XK_BackSpace, 0x400},  {XK_Alt_L, 0x800},         {XK_Alt_R, 0x800},
    {XK_Insert, 0x1000},    {XK_KP_Insert, 0x1000},    {XK_Delete, 0x2000},
    {XK_KP_Delete, 0x2000}, {XK_Page_Up, 0x4000},      {XK_KP_Page_Up, 0x4000},
    {XK_Page_Down, 0x8000}, {XK_KP_Page_Down, 0x8000}, {XK_Home, 0x10000},
    {XK_KP_Home, 0x10000},  {XK_End, 0x20000},         {XK_KP_End, 0x20000},
    {XK_Z, 0x40000},        {XK_X, 0x80000},           {XK_C, 0x100000},
    {XK_V, 0x200000},       {XK_B, 0x400000},          {XK_Q, 0x800000},
    {XK_F1, 0x1000000},     {XK_F2, 0x2000000},        {XK_F3, 0x4000000},
    {XK_F4, 0x8000000},     {XK_F5, 0x10000000},
};
const size_t g_nInterfacePort1Keys = sizeof g_aInterfacePort1Keys / sizeof g_aInterfacePort1Keys[0];

const InterfaceDevKeys g_interfaceDevKeys = {
    XK_A,     // gas
    XK_S,     // brake
    XK_Left,  // steering, ramped
    XK_Right, //
    XK_F9,    // TEST
    XK_F10,   // SERVICE
    XK_F11,   // coin chute 1
    XK_F12,   // coin chute 2
};

bool interfaceKeyHeld(const unsigned char* table, uint32_t keysym)
{
    if (keysym >= 0x10000)
        return false;
    if (table[keysym])
        return true;
    const bool letter = (keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_a && keysym <= XK_z);
    return letter && table[keysym ^ 0x20];
}
