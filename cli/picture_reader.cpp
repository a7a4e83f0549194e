/*
 * Loads a picture file whole and turns it into a RegionPicture with one ink byte per pixel, 1 for
 * black. ReadPicture limits and reads the file, and ParsePicture chooses ReadPbm or ReadPng by the
 * leading bytes. The parsers word their errors as the rest of a sentence, such as "is neither a
 * PNG nor a PBM picture", which ReadPicture completes with the path. A parser can fail after it
 * has begun to fill the picture, so its content counts only when true is returned.
 */
#include "picture_reader.h"

#include "file_reading.h"
#include "png_reader.h"

#include <algorithm>
#include <cctype>
#include <span>

namespace {

// 8192 x 8192 pixels, more than any screen, logo or font of a device; its decoded colours take
// 256 MiB.
constexpr uint32_t MAX_PICTURE_PIXELS = 1u << 26;
// A plain PBM of as many pixels, with blanks between them.
constexpr uint64_t MAX_PICTURE_FILE_BYTES = uint64_t{MAX_PICTURE_PIXELS} * 4;

bool ReadPng(const std::string& file, bool threshold, RegionPicture& picture, std::string& error)
{
    RgbaPicture decoded;
    std::string cause;
    switch (DecodePngToRgba(file, MAX_PICTURE_PIXELS, decoded, cause)) {
    case PngDecoding::TooLarge:
        error = "is too large a picture for a dump";
        return false;
    case PngDecoding::Unreadable:
        error = "is no PNG that can be read: " + cause;
        return false;
    case PngDecoding::Decoded:
        break;
    }
    const std::vector<uint8_t>& rgba = decoded.pixels;
    const uint32_t width = decoded.width;
    picture.width = static_cast<int32_t>(decoded.width);
    picture.height = static_cast<int32_t>(decoded.height);
    picture.ink.assign(rgba.size() / 4, 0);
    for (size_t i = 0; i < picture.ink.size(); ++i) {
        // The lambda below blends one channel with white by its alpha, and the 127 rounds to the
        // nearest value. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127; at alpha 0
        // any colour gives 255.
        const uint8_t* p = &rgba[4 * i];
        // Over white, as the picture shows in a viewer.
        const auto over = [&](int c) { return (p[c] * p[3] + 255 * (255 - p[3]) + 127) / 255; };
        const int r = over(0), g = over(1), b = over(2);
        // Without threshold only exact black and exact white pass, so even a grey of 1 is refused.
        // The first such pixel in row order is reported: in a picture 100 wide, i = 205 reads as
        // "5, 2".
        if (!threshold && !((r == 0 && g == 0 && b == 0) || (r == 255 && g == 255 && b == 255))) {
            error = "is not one-bit: the pixel at " + std::to_string(i % width) + ", " +
                    std::to_string(i / width) + " is neither black nor white (--threshold reads it at 50 %)";
            return false;
        }
        // The weights add up to 1000, so a grey is set up to 127 and clear from 128. Pure red
        // weighs 76245, below 128000, and is set; pure green weighs 149685 and stays clear.
        picture.ink[i] = 299 * r + 587 * g + 114 * b < 1000 * 128 ? 1 : 0;
    }
    return true;
}

// The next number of a PBM header, past blanks and comments; -1 when there is none.
int64_t PbmNumber(const std::string& file, size_t& at)
{
    // A comment is skipped up to its newline, which the outer loop then takes as a blank.
    while (at < file.size() && (std::isspace(static_cast<unsigned char>(file[at])) || file[at] == '#'))
        if (file[at] == '#')
            while (at < file.size() && file[at] != '\n')
                ++at;
        else
            ++at;
    int64_t number = -1;
    // Digits are no longer taken once the number reaches MAX_PICTURE_PIXELS, so a long run of them
    // cannot overflow.
    while (at < file.size() && std::isdigit(static_cast<unsigned char>(file[at])) && number < MAX_PICTURE_PIXELS)
        number = (number < 0 ? 0 : number * 10) + (file[at++] - '0');
    return number;
}

bool ReadPbm(const std::string& file, RegionPicture& picture, std::string& error)
{
    // ParsePicture has already matched the two bytes before this position.
    size_t at = 2;
    // Both calls move the same position on, and declarators are evaluated from left to right, so
    // the width is read first.
    const int64_t width = PbmNumber(file, at), height = PbmNumber(file, at);
    // The product is formed only after both sides are known to be at most 2^26, so it stays within
    // 2^52.
    if (width <= 0 || height <= 0 || width > MAX_PICTURE_PIXELS || height > MAX_PICTURE_PIXELS ||
        width * height > MAX_PICTURE_PIXELS) {
        error = "is no PBM that can be read: its size is missing or out of range";
        return false;
    }
    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.ink.assign(static_cast<size_t>(width * height), 0);
    const bool raw = file[1] == '4';
    // Exactly one character separates the header from the pixels. Skipping all blanks would eat
    // raw pixel bytes that happen to equal a blank, such as 0x20.
    ++at;
    const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    // A plain PBM writes a character at least for every pixel.
    const size_t pixelBytes = raw ? rowBytes * static_cast<size_t>(height) : static_cast<size_t>(width * height);
    // The position can now be one past the file's end; min keeps the unsigned subtraction from
    // wrapping. For a raw file this test also keeps every read below in range.
    if (file.size() - std::min(at, file.size()) < pixelBytes) {
        error = "is no PBM that can be read: its pixels end early";
        return false;
    }
    for (size_t i = 0; i < picture.ink.size(); ++i) {
        if (raw) {
            const size_t x = i % static_cast<size_t>(width), y = i / static_cast<size_t>(width);
            // Rows start on a byte boundary, leftmost pixel in the highest bit: x = 10 is byte 1
            // of its row, shifted right by 5.
            picture.ink[i] = static_cast<uint8_t>(file[at + y * rowBytes + x / 8] >> (7 - x % 8) & 1);
            continue;
        }
        // Plain pixels need no blanks between them: 0110 is four pixels.
        while (at < file.size() && file[at] != '0' && file[at] != '1')
            ++at;
        // The test above counted blanks as well, so the pixels can still run out here.
        if (at == file.size()) {
            error = "is no PBM that can be read: its pixels end early";
            return false;
        }
        picture.ink[i] = file[at++] == '1' ? 1 : 0;
    }
    return true;
}

}

bool ReadPicture(const std::string& path, bool threshold, RegionPicture& picture, std::string& error)
{
    InputFile in;
    if (!in.Open(path, error))
        return false;
    // Checked before the buffer is allocated, and it keeps the size within a 32-bit size_t.
    if (in.Size() > MAX_PICTURE_FILE_BYTES) {
        error = path + " is too large a picture for a dump";
        return false;
    }
    std::string file(static_cast<size_t>(in.Size()), '\0');
    if (!in.ReadAt(0, std::span(reinterpret_cast<uint8_t*>(file.data()), file.size()), error))
        return false;
    const bool read = ParsePicture(file, threshold, picture, error);
    if (!read)
        error = path + " " + error;
    return read;
}

bool ParsePicture(const std::string& file, bool threshold, RegionPicture& picture, std::string& error)
{
    bool read = false;
    // The length test comes first so that both characters exist. Other P formats, such as P5, fall
    // through to the last error.
    if (file.size() >= 2 && file[0] == 'P' && (file[1] == '4' || file[1] == '1'))
        read = ReadPbm(file, picture, error);
    else if (file.starts_with("\x89PNG"))
        read = ReadPng(file, threshold, picture, error);
    else
        error = "is neither a PNG nor a PBM picture";
    return read;
}
