/*
 * StillImageFile.h -- reads the still pictures the image producer shows: JPEG (libjpeg-turbo),
 * PNG (libpng) and HEIC/HEIF (libheif), told apart by their first bytes rather than by the name.
 * Other formats (BMP, GIF, TGA, WebP, TIFF) have no decoder in this build and are refused.
 *
 * A name is taken as a URL when it has a scheme: only "file://" URLs (percent-decoded) can be
 * read; a name without a scheme is a file path. Folders are never read.
 */
#ifndef PLATFORM_PRODUCERS_STILL_IMAGE_FILE_H
#define PLATFORM_PRODUCERS_STILL_IMAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class StillImageFile
{
public:
    // The local path a name stands for; empty when it names no readable local file (another
    // URL scheme, a folder, a missing file).
    static std::string localPath(const std::string &name);
    // Whether the name is an existing file that is not a folder.
    static bool exists(const std::string &name);

    // The picture's pixel size from its header alone; false when the file cannot be read or
    // its format is not one of the three.
    static bool readSize(const std::string &name, int *width, int *height);
    // The whole picture decoded; null when it cannot be.
    static std::unique_ptr<StillImageFile> load(const std::string &name);

    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the picture stretched over the whole destination (bilinear), as premultiplied
    // B, G, R, A bytes; rows of the destination are bytesPerRow apart.
    void drawScaled(uint8_t *destination, int width, int height, size_t bytesPerRow) const;

private:
    StillImageFile(int width, int height, std::vector<uint8_t> rgba);

    int width_;
    int height_;
    std::vector<uint8_t> rgba_; // straight alpha, 4 bytes a pixel, rows packed
};

#endif
