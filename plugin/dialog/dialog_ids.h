/* The playback dialog's template id and control ids: the numbers by which the host, the
   companion library and every part of the plug-in address the dialog. Read by the resource
   compiler as well, so only #defines. */
#ifndef ORVO_DIALOG_IDS_H
#define ORVO_DIALOG_IDS_H

#define IDD_PLAYBACK_DIALOG 20128

#define IDC_PLAY_BUTTON 1 /* command IDOK */
#define IDC_CLOSE_BUTTON 8 /* command IDCLOSE */
#define IDC_OPTIONS_BUTTON 101 /* hidden, bound to no command */
#define IDC_SCOPE_COMBO 102
#define IDC_SCOPE_LIST 103 /* single selection: staff sets, staves or groups */
#define IDC_STAFF_SYSTEM_EDIT 104
#define IDC_STAFF_SYSTEM_INFO 105
#define IDC_START_FRAME 106
#define IDC_START_MEASURE_RADIO 107
#define IDC_START_LEFTMOST_RADIO 108
#define IDC_START_MEASURE_EDIT 109
#define IDC_STOP_FRAME 110
#define IDC_STOP_MEASURE_RADIO 111
#define IDC_STOP_END_RADIO 112
#define IDC_STOP_MEASURE_EDIT 113
#define IDC_SPECIFIC_LIST 114 /* multiple selection, same place as IDC_SCOPE_LIST */
#define IDC_SELECT_ALL_BUTTON 115
#define IDC_SELECT_NONE_BUTTON 116
#define IDC_SELECT_INVERT_BUTTON 117
#define IDC_STAFF_SYSTEM_SPIN 118
#define IDC_START_MEASURE_SPIN 119
#define IDC_STOP_MEASURE_SPIN 120

#endif
