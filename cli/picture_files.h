#pragma once

#include "png_writer.h"
#include "region_picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The picture as the pages draw it: black where a pixel is set, on white.
BitRows PictureRows(const RegionPicture& picture);

// A raw (P4) PBM, 1 black.
std::string PbmFile(const RegionPicture& picture);

// An X bitmap: set pixels are the foreground (1), leftmost pixel in the lowest bit.
std::string XbmFile(const RegionPicture& picture, std::string_view name);

// What a C array's comment says of where its bytes come from.
struct ArraySource {
    std::string dumpName;
    int64_t offset;
    int32_t width;
    std::string layoutName;
};

// The bytes as a C array named name, with where they come from in a comment, and the picture
// drawn in comments after it when art is given. A header's array is static, so that every file
// that includes it may.
std::string CArrayFile(std::span<const uint8_t> bytes, const ArraySource& source, std::string_view name,
                       const RegionPicture* art, bool header);

// A C identifier made of a file name's stem.
std::string IdentifierOf(const std::string& path);
