#include "Engine/pictures/JpegReader.h"

#include "Engine/core/XApex.h"
#include "Engine/files/XMemory.h"
#include "Engine/pictures/XBitmapHeader.h"
#include "Platform/Trace.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The decoder's fatal errors come back here by longjmp: its own default would end the program.
struct ErrorHook {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

void TraceMessage(j_common_ptr info, const char* kind)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    platform::Trace(platform::kTraceWarning, "JPEG %s: %s", kind, text);
}

[[noreturn]] void Fatal(j_common_ptr info)
{
    TraceMessage(info, "error");
    std::longjmp(reinterpret_cast<ErrorHook*>(info->err)->escape, 1);
}

void Message(j_common_ptr info, int level)
{
    if (level >= 0) return;
    // The decoder would pad a truncated picture with grey rows; a cut-off file is refused instead.
    if (info->err->msg_code == JWRN_JPEG_EOF) Fatal(info);
    // Damaged data can warn once per block; the first says enough.
    if (info->err->num_warnings++ == 0) TraceMessage(info, "warning");
}

void Output(j_common_ptr info) { TraceMessage(info, "note"); }

// Everything the decoder touches lives in the caller's frame, so the longjmp skips no destructor.
bool Decode(jpeg_decompress_struct& info, ErrorHook& hook, const uint8_t* data, size_t size, XMemory& out)
{
    info.err = jpeg_std_error(&hook.manager);
    hook.manager.error_exit = Fatal;
    hook.manager.emit_message = Message;
    hook.manager.output_message = Output;
    if (setjmp(hook.escape)) {
        jpeg_destroy_decompress(&info);
        out.FreeMyMemory();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) ERREXIT(&info, JERR_NO_IMAGE);
    // A few bytes can claim gigabytes of pixels, which the decoder would pad out row by row.
    if (PictureTooLarge(info.image_width, info.image_height, (uint64_t{info.image_width} * 3 + 3) & ~uint64_t{3}))
        ERREXIT1(&info, JERR_IMAGE_TOO_BIG, static_cast<int>(kMaxPictureSide));
    // Greyscale and colour alike come out as three samples a pixel, so no row is overrun.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) ERREXIT(&info, JERR_BAD_J_COLORSPACE);

    const uint64_t width = info.output_width, height = info.output_height;
    const uint64_t rowBytes = (width * 3 + 3) & ~uint64_t{3};
    if (width == 0 || height == 0 || 40 + rowBytes * height > uint64_t{INT32_MAX})
        ERREXIT1(&info, JERR_IMAGE_TOO_BIG, static_cast<int>(width * height > INT_MAX ? INT_MAX : width * height));
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(width * 3), 1);

    out.XAllocate(static_cast<long>(40 + rowBytes * height), 0);
    auto* dib = static_cast<uint8_t*>(out.XLock());
    if (!dib) ERREXIT(&info, JERR_OUT_OF_MEMORY);
    XBitmapInfoHeader header;
    header.biWidth = static_cast<int32_t>(width);
    header.biHeight = static_cast<int32_t>(height);
    header.biBitCount = 24;
    std::memcpy(dib, &header, sizeof header);

    // The top scanline goes to the last row: DIB rows run bottom-up.
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, row, 1) != 1) ERREXIT(&info, JERR_INPUT_EMPTY);
        uint8_t* to = dib + 40 + (height - info.output_scanline) * rowBytes;
        const uint8_t* from = row[0];
        for (uint64_t x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.XUnlock();
    return true;
}

} // namespace

bool XReadJPEG(const uint8_t* data, size_t size, XMemory& out)
{
    out.FreeMyMemory();
    jpeg_decompress_struct info{};
    ErrorHook hook{};
    try {
        return Decode(info, hook, data, size, out);
    } catch (ErrorType) {
        // No memory for the picture: the decoder lets go of its own before the error goes on.
        jpeg_destroy_decompress(&info);
        out.FreeMyMemory();
        throw;
    }
}
