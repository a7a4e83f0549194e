#pragma once

#include <string>
#include <vector>

// The files to read for these paths, in the order given: a file as it is, a folder as the
// regular files below it, sorted by path. As in a code search, names that start with a dot
// are skipped below a folder and links there are not followed, so a folder's walk ends and
// holds no device or pipe. A folder that cannot be listed adds one line to errors, which
// names it.
std::vector<std::string> ListFiles(const std::vector<std::string>& paths, std::vector<std::string>& errors);
