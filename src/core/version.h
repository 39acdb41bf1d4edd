// The version the program reports, also written into file headers.
#pragma once

extern const char *const version_text;
extern const char *const patchlevel_text;
