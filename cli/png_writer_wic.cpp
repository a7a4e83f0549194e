#include "png_writer.h"

#include "windows_text.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cerrno>
#include <cstring>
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

// Encodes the picture into a stream in memory with the Windows Imaging Component's PNG encoder:
// one-bit black and white, or colours as blue, green and red, the order the encoder takes.
HRESULT EncodeInto(IWICImagingFactory* factory, IStream* stream, const PngRows& picture, int32_t scale)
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
    const UINT wideWidth = picture.width * static_cast<UINT>(scale);
    if (SUCCEEDED(result))
        result = frame->SetSize(wideWidth, picture.height * static_cast<UINT>(scale));
    const bool oneBit = picture.colours == PngColours::OneBit;
    const WICPixelFormatGUID wanted = oneBit ? GUID_WICPixelFormatBlackWhite : GUID_WICPixelFormat24bppBGR;
    WICPixelFormatGUID format = wanted;
    if (SUCCEEDED(result))
        result = frame->SetPixelFormat(&format);
    if (SUCCEEDED(result) && !IsEqualGUID(format, wanted))
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const UINT wideBytes = oneBit ? (wideWidth + 7) / 8 : 3 * wideWidth;
    std::vector<uint8_t> wide(wideBytes);
    std::vector<uint8_t> swapped(oneBit ? 0 : wideBytes);
    for (uint32_t y = 0; y < picture.height && SUCCEEDED(result); ++y) {
        const uint8_t* row = picture.data + y * picture.rowBytes;
        if (scale > 1) {
            WidenRow(picture, row, scale, wide);
            row = wide.data();
        }
        if (!oneBit) {
            for (size_t i = 0; i < wideBytes; i += 3) {
                swapped[i] = row[i + 2];
                swapped[i + 1] = row[i + 1];
                swapped[i + 2] = row[i];
            }
            row = swapped.data();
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

bool EncodePng(const PngRows& picture, int32_t scale, std::FILE* out, std::string& error)
{
    thread_local const ThreadEncoding encoding;
    HRESULT result = encoding.started;
    ComPtr<IStream> stream;
    if (SUCCEEDED(result))
        result = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(result))
        result = EncodeInto(encoding.factory.Get(), stream.Get(), picture, scale);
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
