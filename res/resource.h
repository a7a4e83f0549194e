// Every numeric resource and command identifier of the program; plain
// definitions so that both the code and the resource script can include them.
#ifndef QUARROW_RESOURCE_H
#define QUARROW_RESOURCE_H

// Strings
#define IDS_APP_TITLE               103
#define IDS_PROMPT                  106
#define IDS_WINDOW_CLASS            109

// Menu and accelerator table
#define IDR_MAINMENU                109
#define IDR_ACCELERATORS            109

// Icons
#define IDI_QUARROW                 107
#define IDI_SMALL                   108
#define IDI_ABOUT                   132

// Dialog templates
#define IDD_ABOUT                   103
#define IDD_GOTO                    133
#define IDD_KEYS                    134
#define IDD_WIDTH                   135

// Dialog controls
#define IDC_GOTO_OFFSET             1002
#define IDC_WIDTH_VALUE             1005

// Commands
#define CMD_ABOUT                   104
#define CMD_EXIT                    105
#define CMD_OPEN                    32771
#define CMD_PREV_PAGE               32778
#define CMD_NEXT_PAGE               32779
#define CMD_NEXT_COLUMN             32780
#define CMD_PREV_COLUMN             32781
#define CMD_NEXT_OFFSET             32782
#define CMD_PREV_OFFSET             32783
#define CMD_WIDTH_UP                32784
#define CMD_WIDTH_DOWN              32785
#define CMD_PREV_ROW                32786
#define CMD_NEXT_ROW                32787
#define CMD_CLOSE                   32788
#define CMD_SAVE                    32789
#define CMD_SAVE_AS                 32790
#define CMD_OFFSET_ZERO             32791
#define CMD_NEXT_LAYOUT             32792
#define CMD_PREV_LAYOUT             32793
#define CMD_GOTO                    32794
#define CMD_KEYS                    32795
#define CMD_RESET                   32796
#define CMD_WIDTH                   32799

#endif
