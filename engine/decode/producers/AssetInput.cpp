#include "AssetInput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace {

constexpr std::array<const char*, 6> kCameraMp4Extensions = {"zpv", "lrf", "insv", "lrv", "qlv", "qrf"};

std::string lowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

} // namespace

bool AssetInput::isCameraMp4Extension(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    return std::any_of(kCameraMp4Extensions.begin(), kCameraMp4Extensions.end(),
                       [&](const char* candidate) { return extension == candidate; });
}

int AssetInput::interruptCallback(void* opaque)
{
    return static_cast<AssetInput*>(opaque)->interrupted_ ? 1 : 0;
}

int AssetInput::open(const std::string& path)
{
    context_.reset();
    interrupted_ = false;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return AVERROR(ENOMEM);
    context->interrupt_callback.callback = &AssetInput::interruptCallback;
    context->interrupt_callback.opaque = this;
    const AVInputFormat* format = isCameraMp4Extension(path) ? av_find_input_format("mp4") : nullptr;
    int ret = avformat_open_input(&context, path.c_str(), format, nullptr);
    if (ret < 0)
        return ret; // avformat_open_input frees the context on failure
    context_.reset(context);
    ret = avformat_find_stream_info(context, nullptr);
    if (ret < 0)
        context_.reset();
    return ret;
}
