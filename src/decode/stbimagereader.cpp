#include "decode/stbimagereader.h"

#include <QIODevice>

#include <cstdlib>

// Only the readers Qt lacks, with internal linkage, and with their messages for users. Every
// allocation is zeroed: the HDR reader leaves the rest of a buffer as it was when the bytes run
// out, which would show memory of the process as pixels.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PSD
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#include <stb_image.h>

using namespace Qt::StringLiterals;

namespace {

// The device as stb_image reads it. Once a read has given nothing, the reader is at its end:
// it reads no more.
struct DeviceStream
{
    QIODevice &device;
    bool ended = false;

    static int read(void *user, char *data, int size)
    {
        auto *stream = static_cast<DeviceStream *>(user);
        const qint64 got = stream->ended ? 0 : stream->device.read(data, size);
        if (got <= 0) {
            stream->ended = true;
            return 0;
        }
        return int(got);
    }

    // Called only forwards.
    static void skip(void *user, int count)
    {
        auto *stream = static_cast<DeviceStream *>(user);
        if (!stream->ended && !stream->device.seek(stream->device.pos() + count))
            stream->ended = true;
    }

    static int eof(void *user)
    {
        auto *stream = static_cast<DeviceStream *>(user);
        return stream->ended || stream->device.atEnd();
    }

    static constexpr stbi_io_callbacks Callbacks = {read, skip, eof};
};

// Calls decode with the callbacks and the device read from its start, which each of
// stb_image's calls expects.
template <typename Decode>
auto fromStart(QIODevice &device, Decode decode)
{
    DeviceStream stream{device};
    stream.ended = !device.seek(0);
    return decode(&DeviceStream::Callbacks, &stream);
}

} // namespace

StbImageReader::StbImageReader(QIODevice &device)
    : m_device(device)
{
}

QByteArray StbImageReader::signedFormat()
{
    if (m_device.seek(0) && m_device.peek(4) == "8BPS")
        return "psd";
    if (fromStart(m_device, stbi_is_hdr_from_callbacks))
        return "hdr";
    return {};
}

bool StbImageReader::canRead()
{
    int width = 0;
    int height = 0;
    int channels = 0;
    const bool taken = fromStart(m_device, [&](const stbi_io_callbacks *callbacks, void *user) {
        return stbi_info_from_callbacks(callbacks, user, &width, &height, &channels) != 0;
    });
    if (!taken || width <= 0 || height <= 0)
        return false;
    m_size = QSize(width, height);
    // The result at 4 bytes a pixel, with what the reader decodes into before it: floating-
    // point channels (HDR), 16-bit channels (deep PSD), or the file's own channels.
    m_decodeBytesPerPixel = 4 + 4;
    if (fromStart(m_device, stbi_is_hdr_from_callbacks))
        m_decodeBytesPerPixel = 4 + 4 * int(sizeof(float));
    else if (fromStart(m_device, stbi_is_16_bit_from_callbacks))
        m_decodeBytesPerPixel = 4 + 4 * 2;
    return true;
}

bool StbImageReader::read(QImage *image)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc *pixels = fromStart(m_device, [&](const stbi_io_callbacks *callbacks, void *user) {
        return stbi_load_from_callbacks(callbacks, user, &width, &height, &channels, 4);
    });
    if (!pixels) {
        m_error = QString::fromLatin1(stbi_failure_reason());
        return false;
    }
    // The image keeps the decoder's buffer, and frees it as the decoder does.
    *image = QImage(pixels, width, height, qsizetype(width) * 4, QImage::Format_RGBA8888,
                    stbi_image_free, pixels);
    return true;
}
