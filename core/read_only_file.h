#pragma once

#include <memory>
#include <streambuf>

// Opens the file for reading only, in binary mode, without denying any other program any
// access to it while it is open; nothing when it cannot be opened.
std::unique_ptr<std::streambuf> OpenReadOnlyFile(const char* path);
