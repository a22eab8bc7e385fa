#pragma once

#include <functional>

// The program's entry: the full-screen request and the window size from the
// settings, the screen metrics, the launch name, the window "Quillmere:
// Brightwell", then the application's loop until the window closes. Returns
// -1 when the window cannot be made, else the loop's result. `beforeLoop`
// runs once the window exists, just before the loop starts.
int quillmereMain(const std::function<void()>& beforeLoop = {});
