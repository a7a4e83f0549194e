/*
 * Defines the process-wide values that the header declares, one of each.
 */
#include "app_state.h"

HINSTANCE hInst;
HMENU hMainMenu;
char szTitle[MAX_LOADSTRING];
char szWindowClass[MAX_LOADSTRING];
ViewState viewState;
DumpBuffer dumpBuffer;
