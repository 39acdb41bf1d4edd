// The one place that opens shared libraries at run time.
#include "term/dynlib.h"

#include <dlfcn.h>

void *open_library(std::initializer_list<const char *> names, std::string *why) {
    for (const char *name : names)
        if (void *lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
    // dlerror keeps only the latest failure, so with several names *why explains the last one
    // tried.
    const char *err = dlerror();
    *why = err ? err : "cannot open the library";
    return nullptr;
}

bool load_entries(void *lib, std::initializer_list<library_entry> entries, std::string *why) {
    // Entries are filled in order, so after a failure the earlier addresses stay set, the missing
    // one is null and later ones are untouched.
    for (const library_entry &e : entries) {
        *e.address = dlsym(lib, e.name);
        if (!*e.address) {
            *why = std::string("the library has no ") + e.name;
            return false;
        }
    }
    return true;
}
