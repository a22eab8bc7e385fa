// The quillmere program, run from its data folder.
#include "Startup.h"

int main()
{
    return quillmereMain();
}
