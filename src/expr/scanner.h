// Splits a command line into the global token array.
#pragma once

extern int t_num;
// Tokenises line (which is input_line) into token[]; returns the number of tokens.
int scanner(char *line);
// Reads the number at str into token[t_num]; returns the characters used.
int get_num(char *str);
