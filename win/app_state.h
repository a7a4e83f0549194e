#pragma once

#include "dump_loader.h"
#include "view_state.h"

#include <windows.h>

constexpr int MAX_LOADSTRING = 100;

// Process-wide values of the viewer, one of each, set during start-up or by commands.
extern HINSTANCE hInst;
extern HMENU hMainMenu;
extern char szTitle[MAX_LOADSTRING];
extern char szWindowClass[MAX_LOADSTRING];
extern ViewState viewState;
extern DumpBuffer dumpBuffer;
