#pragma once

#include <string>
#include <string_view>

// Replaces the file at path by content without ever leaving a half-written
// file: the bytes go to "<path>.tmp" in the same folder, are flushed to disk,
// and the temporary file is renamed over the old one. Returns 0, or the errno
// value of the step that failed; then the old file is untouched and the
// temporary file removed.
int writeFileAtomically(const std::string& path, std::string_view content);
