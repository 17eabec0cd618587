#include "ReaderFilterVideoTimeRemapping.h"

#include "ReaderFilterBase.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "decoders/TarvoGlslFrame.h"
#include "effects/effect_utils.h"
#include "gl/lumo_gl.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

namespace {


bool dropNothing(std::shared_ptr<TarvoFrameBase>, int64_t)
{
    return false;
}

} // namespace

ReaderFilterVideoTimeRemapping::ReaderFilterVideoTimeRemapping(tarvo::Bundle* config,
                                                               const std::shared_ptr<ReaderFilterBase>& source,
                                                               const std::shared_ptr<DefaultFrameUtil>& util,
                                                               const std::shared_ptr<MltVideoStreamFormat>& format,
                                                               mlt_producer producer)
    : ReaderFilterTimeRemappingBase(config, source, util, producer),
      format_(format),
      fastDropFrameFunc_(dropNothing)
{
}

TarvoRational ReaderFilterVideoTimeRemapping::getRemappingTimestamp(int64_t position, int32_t* segmentIndex) const
{
    return sourceTime(position, segmentIndex);
}

int32_t ReaderFilterVideoTimeRemapping::seek(int64_t position, int64_t tolerance, int64_t flags)
{
    int32_t segment = 0;
    const TarvoRational time = getRemappingTimestamp(position, &segment);
    currentSegment_ = segment;
    return source_->seek(time, TarvoRational{tolerance, kTicksPerSecond}, flags);
}

std::shared_ptr<TarvoFrameBase> ReaderFilterVideoTimeRemapping::getSeekFrame(int64_t position, int64_t tolerance,
                                                                             int64_t flags)
{
    int32_t segment = 0;
    const TarvoRational time = getRemappingTimestamp(position, &segment);
    currentSegment_ = segment;
    return finish(source_->getSeekFrame(time, TarvoRational{tolerance, kTicksPerSecond}, flags), position);
}

std::shared_ptr<TarvoFrameBase> ReaderFilterVideoTimeRemapping::getNextFrame(int64_t position, int64_t flags)
{
    int32_t segment = 0;
    const TarvoRational time = getRemappingTimestamp(position, &segment);
    const TarvoRational exact{0, 1};
    std::shared_ptr<TarvoFrameBase> frame;
    if (currentSegment_ < 0 || currentSegment_ == segment)
        frame = source_->getNextFrame(time, exact, flags);
    else
        frame = source_->getSeekFrame(time, exact, flags);
    currentSegment_ = segment;
    return finish(frame, position);
}

void ReaderFilterVideoTimeRemapping::setOutputSize(int32_t width, int32_t height)
{
    outputWidth_ = width;
    outputHeight_ = height;
}

void ReaderFilterVideoTimeRemapping::setFastDropFrameFunc(DropFunction fn)
{
    fastDropFrameFunc_ = fn ? std::move(fn) : DropFunction(dropNothing);
}

std::shared_ptr<TarvoFrameBase> ReaderFilterVideoTimeRemapping::finish(const std::shared_ptr<TarvoFrameBase>& frame,
                                                                       int64_t position)
{
    if (!frame)
        return nullptr;
    if (fastDropFrameFunc_(frame, position)) {
        source_->finalizeFrame(frame, nullptr, 0);
        return nullptr;
    }
    std::shared_ptr<TarvoFrameBase> target = newTarget(frame);
    source_->finalizeFrame(frame, target, 1);
    return target;
}

std::shared_ptr<TarvoFrameBase> ReaderFilterVideoTimeRemapping::newTarget(const std::shared_ptr<TarvoFrameBase>& decoded)
{
    if (decoded->getType() != kTarvoFrameFFVideo)
        return std::make_shared<TarvoGlslFrame>();
    IGLContextProvider* provider = *GLFactory::get_instance();
    auto* picture = dynamic_cast<ITarvoVideoFrame*>(decoded.get());
    const int32_t width = outputWidth_ > 0 ? outputWidth_ : (picture ? picture->getWidth() : 0);
    const int32_t height = outputHeight_ > 0 ? outputHeight_ : (picture ? picture->getHeight() : 0);
    if (provider == nullptr || width <= 0 || height <= 0)
        return std::make_shared<TarvoGlslFrame>();
    glsl_texture_s* texture = provider->get_texture(width, height, get_opengl_render_texture_internal_format(profile_),
                                                    GL_CLAMP_TO_EDGE);
    auto target = std::make_shared<TarvoGlslFrame>(texture);
    provider->release_texture(texture);
    return target;
}
