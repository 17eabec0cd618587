// Builds the file information record of an opened FFmpeg input: one format record per video
// and audio stream, the timed-metadata streams with samples, and the container values
// (camera model, make, creation time, location, the cameras' custom atoms, the mask).
#ifndef ENGINE_DECODE_DEMUX_MEDIA_FILE_INFO_BUILDER_H
#define ENGINE_DECODE_DEMUX_MEDIA_FILE_INFO_BUILDER_H

#include "MOVEntryContext.h"
#include "MltMediaFileInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVStream;

class MovContainerAtoms;

class MediaFileInfoBuilder
{
public:
    // The sample index of a stream, null when the container has none for it.
    using IndexSource = std::function<std::shared_ptr<tarvo::MOVEntryContext>(AVStream*)>;

    // atoms may be null (not an MP4 file); metadata is the container metadata to read (FFmpeg's,
    // or for a concatenation the first file's).
    MediaFileInfoBuilder(AVFormatContext* context, const AVDictionary* metadata,
                         std::shared_ptr<MovContainerAtoms> atoms, IndexSource indexSource);

    std::shared_ptr<MltMediaFileInfo> build() const;

    // The base-16 value of text kept as its low 32 bits, signed.
    static int32_t parseHex32(const std::string& text);

private:
    void addVideo(MltMediaFileInfo& info, AVStream* stream) const;
    void addAudio(MltMediaFileInfo& info, AVStream* stream) const;
    void addData(MltMediaFileInfo& info, AVStream* stream) const;
    void addMask(MltMediaFileInfo& info, AVStream* stream) const;
    void addContainerValues(MltMediaFileInfo& info) const;
    // The custom atoms first, then FFmpeg's metadata; null when neither has the key.
    const char* lookup(const char* key) const;

    AVFormatContext* context_;
    const AVDictionary* metadata_;
    std::shared_ptr<MovContainerAtoms> atoms_;
    IndexSource indexSource_;
};

#endif
