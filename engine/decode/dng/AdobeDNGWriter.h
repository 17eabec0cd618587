// The engine's DNG writer (writer kind 1), over the DNG file layer in this folder.
#ifndef ENGINE_DECODE_DNG_ADOBE_DNG_WRITER_H
#define ENGINE_DECODE_DNG_ADOBE_DNG_WRITER_H

#include "IDNGWriter.h"

#include <memory>

namespace dng {

class AdobeDNGWriter : public IDNGWriter
{
public:
    AdobeDNGWriter();
    ~AdobeDNGWriter() override;
    AdobeDNGWriter(const AdobeDNGWriter&) = delete;
    AdobeDNGWriter& operator=(const AdobeDNGWriter&) = delete;

    int32_t Init(const std::string& sourcePath) override;
    int32_t SetThumbnail(const ThumbnailConfig& config) override;
    int32_t SetBlackLevel(const std::vector<int32_t>& levels) override;
    int32_t SetSrgbImage(const SrgbImageConfig& config) override;
    int32_t SetRawData(const RawImageConfig& config) override;
    int32_t Write(const std::string& targetPath) override;
    int32_t RegisterXMPNamespace(const std::string& uri, const std::string& prefix) override;
    int32_t SetXMPData(const std::string& nameSpace, const std::string& path, std::any value) override;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace dng

#endif
