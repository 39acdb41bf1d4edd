// The command dispatcher.
#pragma once

// Executes the command at c_token; true only for exit and quit.
bool command();
