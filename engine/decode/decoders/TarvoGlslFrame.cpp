#include "TarvoGlslFrame.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "gl/glsl_texture.h"

namespace {

IGLContextProvider *glProvider()
{
    return *GLFactory::get_instance();
}

void retainTexture(glsl_texture_s *texture)
{
    if (IGLContextProvider *provider = glProvider(); provider && texture)
        provider->retain_texture(texture);
}

void releaseTexture(glsl_texture_s *texture)
{
    if (IGLContextProvider *provider = glProvider(); provider && texture)
        provider->release_texture(texture);
}

} // namespace

TarvoGlslFrame::TarvoGlslFrame(glsl_texture_s *texture) : texture_(texture)
{
    retainTexture(texture_);
}

TarvoGlslFrame::~TarvoGlslFrame()
{
    releaseGlsl();
}

void TarvoGlslFrame::setGlsl(glsl_texture_s *texture)
{
    releaseGlsl();
    texture_ = texture;
    retainTexture(texture_);
}

void TarvoGlslFrame::releaseGlsl()
{
    if (!texture_)
        return;
    releaseTexture(texture_);
    texture_ = nullptr;
    pts_ = INT64_MIN;
    dts_ = INT64_MIN;
    timeBase_ = TarvoRational{1, 1};
}

int32_t TarvoGlslFrame::getWidth()
{
    return texture_ ? texture_->width : 0;
}

int32_t TarvoGlslFrame::getHeight()
{
    return texture_ ? texture_->height : 0;
}

int32_t TarvoGlslFrame::ref(TarvoFrameBase *source)
{
    if (!source || source->getType() != kTarvoFrameGlsl)
        return -1;
    if (source == this)
        return 0;
    auto *other = static_cast<TarvoGlslFrame *>(source);
    TarvoFrameBase::ref(source);
    pts_ = other->pts_;
    dts_ = other->dts_;
    timeBase_ = other->timeBase_;
    texture_ = other->texture_;
    retainTexture(texture_);
    colorSetting_ = other->colorSetting_;
    return 0;
}
