#pragma once

// The native yardstick's dialog and its controls, shared by StartupNative.rc and its program.
#define kSettingsDialog 100
#define kHostEdit 101
#define kUserEdit 102
#define kPasswordEdit 103
#define kNameEdit 104
#define kSegmentLabel 105
#define kSegmentNote 106
#define kZipLabel 107
#define kSegmentEdit 108
#define kSegmentUpDown 109
#define kZipEdit 110
#define kZipUpDown 111
