#pragma once

// The style and script of the sheet's index.html. The script reads the sheet from its JSON
// element "sheet-data" and draws the grid of pages, only those near the screen.
extern const char* const SHEET_STYLE;
extern const char* const SHEET_SCRIPT;
