// placeholder until save lands
#include "settings/save.h"
#include "shell/util.h"
static void na(FILE *fp) { if (fp) fclose(fp); int_error("save not available", c_token); }
void save_functions(FILE *fp) { na(fp); }
void save_variables(FILE *fp) { na(fp); }
void save_set(FILE *fp) { na(fp); }
void save_all(FILE *fp) { na(fp); }
