#pragma once
// Files and folders as the server's helpers need them: single-level folder creation, time
// stamps, and appending a piece of text to a file in one write, so that lines appended by
// several writers never mix.
#include <ctime>
#include <optional>
#include <string>

namespace plat {

// A path from settings or resources written for Windows ("log\") with every backslash made a "/".
std::string NativePath(const std::string& Path);

bool FileExists(const std::string& FileName);
bool DirectoryExists(const std::string& Directory);
// Creates one folder level; false when it cannot (its parent missing, no permission, exists).
bool CreateDir(const std::string& Directory);

// Last modification time of the file or folder, seconds since 1970 (UTC).
std::optional<std::time_t> FileModificationTime(const std::string& FileName);

// Appends Text to the file, creating it when missing, with a single write. Answers 0 or the
// error number of the step that failed.
int AppendToFile(const std::string& FileName, const std::string& Text);

} // namespace plat
