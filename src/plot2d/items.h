// The grammar that plot and splot items share after their expression or data file: the
// title clause, the style and the line and point types.
#pragma once
#include <string>

enum class title_clause { given, none, omitted };

// Parses "title 'text'" (text into *text) or "notitle" at c_token. incomplete: the item does
// not complete a parametric function, where a title is refused.
title_clause parse_title_clause(bool incomplete, std::string *text);

// Parses "with STYLE" and up to two type expressions at c_token, changing only what is
// given; types count from 1 in the command and from 0 in the records. incomplete as above.
void parse_style_and_types(int *style, int *line_type, int *point_type, bool incomplete);
