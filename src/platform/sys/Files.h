#pragma once
// Appending to files so that lines from several writers never mix: each piece of text goes
// out in one write on a file opened for appending. The rest of the file-system routines are
// the run-time library's (SysUtils).
#include <string>

namespace plat {

// Appends Text to the file, creating it when missing, with a single write. Answers 0 or the
// error number of the step that failed.
int AppendToFile(const std::string& FileName, const std::string& Text);

} // namespace plat
