// The set and show commands, the version report, and the parsers of labels, arrows and tics.
#pragma once
#include <memory>
#include <string>

struct user_label;
struct user_arrow;
struct tic_definition;
struct tic_mark;

void set_command();
void show_command();
void show_version();

// The title/xlabel/ylabel/zlabel options: cursor on the keyword.
void set_xyzlabel(std::string *text, int *xoff, int *yoff);

// Labels, arrows and tic specifications; each is entered with the cursor after its keyword.
void set_label();
void set_nolabel();
void set_arrow();
void set_noarrow();
int assign_label_tag();
int assign_arrow_tag();
// Unlink and release the record after prev (the list's first when prev is null); this_ is the
// record expected there, and nothing happens when it is null.
void delete_label(user_label *prev, user_label *this_);
void delete_arrow(user_arrow *prev, user_arrow *this_);
void load_tics(tic_definition *def);
void load_tic_user(tic_definition *def);
void load_tic_series(tic_definition *def);
void free_marklist(std::unique_ptr<tic_mark> &first);
