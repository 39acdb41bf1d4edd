// The small option parsers shared by set and the plot commands.
#pragma once

// Steps past the current token and the style keyword that follows; returns the style.
int get_style();
// Cursor just after "["; leaves it on the token that should be "]". True when a bound changed.
bool load_range(double *a, double *b);
void load_offsets(double *a, double *b, double *c, double *d);
