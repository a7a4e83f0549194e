#include "png_writer.h"

#include "windows_text.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// COM and the Imaging Component's factory, made once for each thread that encodes (the sheet's
// pages are encoded on threads of their own) and kept for the thread's life. COM is left to end
// with the thread: uninitialised as the thread ends, it crashes.
class ThreadEncoding {
public:
    ThreadEncoding()
    {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // A thread that already uses COM in another apartment can still encode.
        if (SUCCEEDED(com) || com == RPC_E_CHANGED_MODE)
            started = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    }

    HRESULT started = E_FAIL;
    ComPtr<IWICImagingFactory> factory;
};

// Encodes the rows into a stream in memory with the Windows Imaging Component's PNG encoder, as
// one-bit black and white.
HRESULT EncodeInto(IWICImagingFactory* factory, IStream* stream, int32_t width, int32_t height,
                   const std::function<const uint8_t*(int32_t)>& rowAt, int32_t scale)
{
    ComPtr<IWICBitmapEncoder> encoder;
    HRESULT result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(result))
        result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> frameOptions;
    if (SUCCEEDED(result))
        result = encoder->CreateNewFrame(&frame, &frameOptions);
    if (SUCCEEDED(result))
        result = frame->Initialize(frameOptions.Get());
    const UINT wideWidth = static_cast<UINT>(width * scale);
    if (SUCCEEDED(result))
        result = frame->SetSize(wideWidth, static_cast<UINT>(height * scale));
    WICPixelFormatGUID format = GUID_WICPixelFormatBlackWhite;
    if (SUCCEEDED(result))
        result = frame->SetPixelFormat(&format);
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormatBlackWhite))
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const UINT wideBytes = (wideWidth + 7) / 8;
    std::vector<uint8_t> wide(wideBytes);
    for (int32_t y = 0; y < height && SUCCEEDED(result); ++y) {
        const uint8_t* row = rowAt(y);
        if (scale > 1) {
            WidenRow(row, width, scale, wide);
            row = wide.data();
        }
        for (int32_t i = 0; i < scale && SUCCEEDED(result); ++i)
            result = frame->WritePixels(1, wideBytes, wideBytes, const_cast<BYTE*>(row));
    }
    if (SUCCEEDED(result))
        result = frame->Commit();
    if (SUCCEEDED(result))
        result = encoder->Commit();
    return result;
}

}

bool EncodePngRows(int32_t width, int32_t height, const std::function<const uint8_t*(int32_t)>& rowAt, int32_t scale,
                   std::FILE* out, std::string& error)
{
    thread_local const ThreadEncoding encoding;
    HRESULT result = encoding.started;
    ComPtr<IStream> stream;
    if (SUCCEEDED(result))
        result = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(result))
        result = EncodeInto(encoding.factory.Get(), stream.Get(), width, height, rowAt, scale);
    HGLOBAL memory = nullptr;
    STATSTG status = {};
    if (SUCCEEDED(result))
        result = GetHGlobalFromStream(stream.Get(), &memory);
    if (SUCCEEDED(result))
        result = stream->Stat(&status, STATFLAG_NONAME);
    if (FAILED(result)) {
        error = FailureText("the PNG encoder", result);
        return false;
    }
    const size_t size = static_cast<size_t>(status.cbSize.QuadPart);
    const void* bytes = GlobalLock(memory);
    errno = 0;
    const bool written = bytes && std::fwrite(bytes, 1, size, out) == size;
    if (bytes)
        GlobalUnlock(memory);
    if (!written)
        error = errno != 0 ? std::strerror(errno) : "cannot be written";
    return written;
}
