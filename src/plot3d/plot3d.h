// The splot command.
#pragma once
void plot3drequest();
