#pragma once

// The probe's commands; each returns the process's exit status (0 done, 1 the
// screen did not show what was asked, 2 bad arguments or no display).
#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

int waitPixelsCommand(const Arguments& arguments);
int shotCommand(const Arguments& arguments);
int locateCommand(const Arguments& arguments);
int waitLocateCommand(const Arguments& arguments);
int pixelCommand(const Arguments& arguments);
