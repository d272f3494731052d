/*
 * Turns PNG or JPEG bytes into four-channel textures. loadPngFile reads a file, insists on the PNG
 * signature and passes the bytes to decodePicture, which also takes pictures held in memory. The
 * size is checked from the header before any pixels are decoded. decodePicture gives only the
 * reason for a failure, and loadPngFile puts the file's name in front.
 */
#include "platform/assets/PngLoader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stb_image.h>

#include "platform/storage/Files.h"

namespace fp {

namespace {
// "a/Piece_0.png" gives "Piece_0". A name whose only dot comes first, such as ".png", is kept
// whole rather than becoming empty.
std::string fileStem(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would overflow
// a signed int. Bytes 0, 0, 0x20, 0 give 8192.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::string sizeFault(uint64_t width, uint64_t height) {
    return "the picture is " + std::to_string(width) + "x" + std::to_string(height) + " pixels; at most " +
           std::to_string(kMaxPictureSide) + " either way";
}

bool sizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= uint64_t(kMaxPictureSide) && height <= uint64_t(kMaxPictureSide);
}
}  // namespace

bool hasPngSignature(const uint8_t* bytes, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= sizeof signature && std::memcmp(bytes, signature, sizeof signature) == 0;
}

std::shared_ptr<Texture> decodePicture(const uint8_t* bytes, size_t size, const std::string& name, std::string& error) {
    if (!bytes || size == 0) {
        error = "the picture is empty";
        return nullptr;
    }
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "the picture is too large";
        return nullptr;
    }
    // A PNG states its size up front; the decoder would only say "unknown image type".
    if (hasPngSignature(bytes, size) && size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
        // The signature takes bytes 0 to 7, the chunk's length 8 to 11 and its type 12 to 15;
        // width and height follow at 16 and 20, hence the 24 bytes asked for above.
        uint32_t w = bigEndian32(bytes + 16), h = bigEndian32(bytes + 20);
        if (!sizeAllowed(w, h)) {
            error = sizeFault(w, h);
            return nullptr;
        }
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    // Reads the header only. For a JPEG this gives the first size to check.
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
        error = std::string(hasPngSignature(bytes, size) ? "the picture is damaged (" : "not a readable picture (") +
                stbi_failure_reason() + ")";
        return nullptr;
    }
    // A negative int cast to uint64_t would turn into a huge number; raised to 0 it is refused as
    // an empty side.
    if (!sizeAllowed(static_cast<uint64_t>(std::max(width, 0)), static_cast<uint64_t>(std::max(height, 0)))) {
        error = sizeFault(static_cast<uint64_t>(std::max(width, 0)), static_cast<uint64_t>(std::max(height, 0)));
        return nullptr;
    }
    int w = 0, h = 0;
    // The last argument asks for four channels whatever the file has, so the buffer holds w * h *
    // 4 bytes; `channels` still gets the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("the picture is damaged (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    // Owns the pixels from here on, so the return below and a failed allocation in assign() both
    // free them.
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(pixels, stbi_image_free);
    if (w != width || h != height) {
        error = "the picture's size changed while decoding";
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = name;
    texture->width = w;
    texture->height = h;
    // The largest allowed picture, 8192x8192, takes 268435456 bytes here.
    texture->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    return texture;
}

std::shared_ptr<Texture> loadPngFile(const std::string& file, std::string& error) {
    std::string why;
    auto bytes = readFile(file, kMaxPictureFileBytes, &why);
    if (!bytes) {
        error = why;  // names the file
        return nullptr;
    }
    auto data = reinterpret_cast<const uint8_t*>(bytes->data());
    if (!hasPngSignature(data, bytes->size())) {
        error = file + ": not a PNG picture";
        return nullptr;
    }
    auto texture = decodePicture(data, bytes->size(), fileStem(file), why);
    if (!texture) error = file + ": " + why;
    return texture;
}

}  // namespace fp
