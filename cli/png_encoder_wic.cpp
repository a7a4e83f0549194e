/*
 * Encodes a one-bit picture as a PNG through the Windows Imaging Component. EncodePng starts COM,
 * has EncodeInto build the whole PNG in a memory stream and then copies its bytes to out, so a
 * failed encoding writes nothing there. One HRESULT runs through the steps, each taken only while
 * those before it succeeded. The stream out stays open and is not flushed here.
 */
#include "png_writer.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cerrno>
#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// COM on the calling thread, for as long as one picture is encoded: the sheet encodes on
// threads of its own.
class ComUse {
public:
    ComUse() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComUse()
    {
        // Every successful CoInitializeEx needs its own CoUninitialize, also when it returned
        // S_FALSE because COM was already running. RPC_E_CHANGED_MODE is a failure code, so
        // nothing is undone for it.
        if (SUCCEEDED(result))
            CoUninitialize();
    }
    // A copy would call CoUninitialize a second time for one start.
    ComUse(const ComUse&) = delete;
    ComUse& operator=(const ComUse&) = delete;

    // A thread that already uses COM in another apartment can still encode.
    bool Usable() const { return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE; }

private:
    const HRESULT result;
};

std::string Failure(HRESULT result)
{
    char text[64];
    std::snprintf(text, sizeof text, "the PNG encoder failed (error 0x%08lX)", static_cast<unsigned long>(result));
    return text;
}

// Encodes the picture into a stream in memory with the Windows Imaging Component's PNG
// encoder, as one-bit black and white.
HRESULT EncodeInto(IStream* stream, const OneBitPicture& picture, int32_t scale)
{
    ComPtr<IWICImagingFactory> factory;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(result))
        result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(result))
        result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> frameOptions;
    if (SUCCEEDED(result))
        result = encoder->CreateNewFrame(&frame, &frameOptions);
    if (SUCCEEDED(result))
        result = frame->Initialize(frameOptions.Get());
    const UINT width = static_cast<UINT>(PICTURE_WIDTH * scale);
    if (SUCCEEDED(result))
        result = frame->SetSize(width, static_cast<UINT>(PICTURE_HEIGHT * scale));
    WICPixelFormatGUID format = GUID_WICPixelFormatBlackWhite;
    if (SUCCEEDED(result))
        result = frame->SetPixelFormat(&format);
    // SetPixelFormat writes back the format the encoder will really use, which can differ from the
    // one asked for. Rows packed at one bit a pixel would then be misread, so another format is an
    // error.
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormatBlackWhite))
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    // Rounded up to whole bytes: 684 pixels take 86 bytes, with 4 bits unused.
    const UINT wideBytes = (width + 7) / 8;
    std::vector<uint8_t> wide(wideBytes);
    // A scaled row is widened once and written scale times, so at scale 3 each picture row gives
    // three equal lines. WritePixels continues below the lines already written, which makes the
    // order from top to bottom necessary.
    for (int32_t y = 0; y < PICTURE_HEIGHT && SUCCEEDED(result); ++y) {
        const uint8_t* row = picture.Row(y);
        if (scale > 1) {
            WidenRow(row, scale, wide);
            row = wide.data();
        }
        for (int32_t i = 0; i < scale && SUCCEEDED(result); ++i)
            result = frame->WritePixels(1, wideBytes, wideBytes, const_cast<BYTE*>(row));
    }
    // The frame has to be committed before its encoder, and the stream holds a complete PNG only
    // after both.
    if (SUCCEEDED(result))
        result = frame->Commit();
    if (SUCCEEDED(result))
        result = encoder->Commit();
    return result;
}

}

bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error)
{
    // Declared before the stream so that it is destroyed after it: interfaces must be released
    // before COM is shut down.
    const ComUse com;
    if (!com.Usable()) {
        error = "the PNG encoder cannot be started";
        return false;
    }
    ComPtr<IStream> stream;
    // TRUE lets the stream free its memory block when it is released, so the handle fetched below
    // is not freed here and is valid only while the stream lives.
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(result))
        result = EncodeInto(stream.Get(), picture, scale);
    HGLOBAL memory = nullptr;
    STATSTG status = {};
    if (SUCCEEDED(result))
        result = GetHGlobalFromStream(stream.Get(), &memory);
    // The length comes from the stream, because the memory block can be larger than what was
    // written to it.
    if (SUCCEEDED(result))
        result = stream->Stat(&status, STATFLAG_NONAME);
    if (FAILED(result)) {
        error = Failure(result);
        return false;
    }
    const size_t size = static_cast<size_t>(status.cbSize.QuadPart);
    const void* bytes = GlobalLock(memory);
    // Cleared so that an older error is not reported as the cause. If it is still 0 after a
    // failure, the general text is used.
    errno = 0;
    const bool written = bytes && std::fwrite(bytes, 1, size, out) == size;
    if (bytes)
        GlobalUnlock(memory);
    if (!written)
        error = errno != 0 ? std::strerror(errno) : "cannot be written";
    return written;
}
