// The version texts, in one place for the version report and the drivers' file headers.
#include "core/version.h"

const char *const version_text = "1.0";
const char *const patchlevel_text = "0";
