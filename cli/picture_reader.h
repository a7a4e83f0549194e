#pragma once

#include "region_picture.h"

#include <string>

// Reads a PNG or a PBM (raw or plain) into a picture, set where a pixel is black. A pixel that is
// neither black nor white is refused unless threshold is given; then a pixel darker than 50 %
// over white is set. On failure error is one line that names the file.
bool ReadPicture(const std::string& path, bool threshold, RegionPicture& picture, std::string& error);

// The same for a picture file's bytes; error then says what is wrong without naming a file.
bool ParsePicture(const std::string& file, bool threshold, RegionPicture& picture, std::string& error);
