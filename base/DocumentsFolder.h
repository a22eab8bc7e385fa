#pragma once

#include <string>

// The program's folder in the user's Documents, "<Documents>/Quillmere", as a
// UTF-8 path without a trailing '/'. The Documents folder and the program's
// folder are created when missing (a file of that name in the way is left for
// the writers to report). Empty when the Documents folder cannot be found, its
// name cannot be converted, or the program's folder cannot be made. The
// settings file, the save slots and the progression files live here.
std::string documentsFolder();
