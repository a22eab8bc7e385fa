#pragma once

#include <string>
#include <string_view>

// Replaces the file at path by content without ever leaving a half-written
// file: the bytes go to a temporary file of its own, "<path>.tmp.XXXXXX" in
// the same folder (created exclusively, so that writers running at the same
// time never share one), are flushed to disk, and the temporary file is
// renamed over the old one. The result is always one writer's complete file.
//
// The new file keeps the old one's permission bits (a new file gets 0666 less
// the umask). An existing file that the user may not write (no write
// permission for them, even when the process could override it) or that is
// no regular file is left alone: EACCES or EINVAL. Temporary files of this
// path that a crashed writer left behind are removed.
//
// Returns 0, or the errno value of the step that failed; then the old file is
// untouched and the temporary file removed.
int writeFileAtomically(const std::string& path, std::string_view content);
