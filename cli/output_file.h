#pragma once

#include "temporary_output.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Writes an open output's content; returns false with the cause in error when it fails.
using ContentWriter = std::function<bool(std::FILE*, std::string&)>;

// The content that writes these bytes.
ContentWriter BytesWriter(std::string_view bytes);

// Writes a whole file through a temporary output, which refuses a target that is one of the
// inputs. On failure error is one line that names the file.
bool WriteOutputFile(const std::string& path, const std::vector<std::string>& inputs, const ContentWriter& write,
                     std::string& error);

// Writes a file inside a temporary output's folder; on failure error names it.
bool WriteFileInside(const TemporaryOutput& folder, const std::string& name, const ContentWriter& write,
                     std::string& error);

// Writes the content to a temporary output's stream; on failure error names the target.
bool WriteOutputContent(const TemporaryOutput& output, const ContentWriter& write, std::string& error);
