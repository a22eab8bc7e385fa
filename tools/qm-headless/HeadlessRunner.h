#pragma once

#include "HeadlessOptions.h"

#include <stdexcept>

class CQmInterface;

// Data that cannot be read or run; the message is the one line shown.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the game core as the options say; throws DataError.
void runHeadless(const HeadlessOptions& options);

// Writes the dumps of one displayed frame (numbered from 1) into the folder:
// the VM variables, and the render-size and 320x200 frames converted from the
// displayed pages and palette.
void dumpFrame(const std::filesystem::path& folder, int frame, CQmInterface& game);
