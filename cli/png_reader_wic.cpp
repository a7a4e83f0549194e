/*
 * Decodes a PNG held in memory to RGBA through the Windows Imaging Component. DecodePngToRgba
 * starts COM, and Decode leads the bytes through a stream, a decoder, the first frame and a
 * converter before it reorders the channels. The caller's picture is assigned only at the end,
 * once everything has succeeded.
 */
#include "png_reader.h"

#include "windows_text.h"

#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <utility>

using Microsoft::WRL::ComPtr;

namespace {

// COM on the calling thread for as long as one picture is decoded.
class ComScope {
public:
    ComScope() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope()
    {
        // Only a successful start is balanced; after RPC_E_CHANGED_MODE the thread's COM belongs
        // to whoever started it.
        if (SUCCEEDED(result))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    // A thread that already uses COM in another apartment can still decode.
    HRESULT Started() const { return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE ? S_OK : result; }

private:
    const HRESULT result;
};

// An oversized picture is reported through tooLarge while the result is still a success code, so
// the caller has to look at the flag as well as the result.
HRESULT Decode(const std::string& file, uint64_t maxPixels, RgbaPicture& picture, bool& tooLarge)
{
    ComPtr<IWICImagingFactory> factory;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    ComPtr<IStream> stream;
    if (SUCCEEDED(result)) {
        // Attach takes over the reference that SHCreateMemStream returns; an assignment would add
        // a second one that nobody releases. The function returns null and no HRESULT on failure,
        // hence the result made up in the next line.
        stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(file.data()), static_cast<UINT>(file.size())));
        result = stream ? S_OK : E_OUTOFMEMORY;
    }
    // Only a PNG is read, whatever else the Imaging Component could read.
    ComPtr<IWICBitmapDecoder> decoder;
    if (SUCCEEDED(result))
        result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder);
    if (SUCCEEDED(result))
        result = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, &frame);
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result))
        result = frame->GetSize(&width, &height);
    // Computed in 64 bits, and evaluated before the pixel buffer is sized from the same numbers.
    tooLarge = SUCCEEDED(result) && uint64_t{width} * height > maxPixels;
    if (FAILED(result) || tooLarge)
        return result;
    // Every PNG converts to blue, green, red and alpha, not premultiplied.
    ComPtr<IWICFormatConverter> converter;
    result = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(result))
        result = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                       0.0, WICBitmapPaletteTypeCustom);
    // Four bytes a pixel and no padding between rows, which matches the stride of width * 4 passed
    // to CopyPixels.
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    if (SUCCEEDED(result))
        result = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data());
    if (FAILED(result))
        return result;
    // Swaps blue and red and leaves green and alpha in place: 10 20 30 FF becomes 30 20 10 FF.
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    picture = {width, height, std::move(pixels)};
    return S_OK;
}

}

PngDecoding DecodePngToRgba(const std::string& file, uint64_t maxPixels, RgbaPicture& picture, std::string& error)
{
    // Outlives every interface pointer, as those are local to Decode and released when it returns.
    const ComScope com;
    bool tooLarge = false;
    HRESULT result = com.Started();
    if (SUCCEEDED(result))
        result = Decode(file, maxPixels, picture, tooLarge);
    // Tested before the result, which is a success code in this case and would otherwise lead to
    // Decoded with the picture never filled.
    if (tooLarge)
        return PngDecoding::TooLarge;
    if (FAILED(result)) {
        error = FailureText("the PNG decoder", result);
        return PngDecoding::Unreadable;
    }
    return PngDecoding::Decoded;
}
