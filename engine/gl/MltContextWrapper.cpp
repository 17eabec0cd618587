// The GL context's size limits; see MltContextWrapper.h.

#include "MltContextWrapper.h"

#include "MltContext.h"

namespace {

MltSize toMltSize(MltContextWrapper::Size size)
{
    return MltSize{size.width, size.height};
}

MltContextWrapper::Size fromMltSize(MltSize size)
{
    return MltContextWrapper::Size{size.width, size.height};
}

} // namespace

int MltContextWrapper::maximumVideoCodecWidthForThisDevice()
{
    return MltContext::maximumVideoCodecWidthForThisDevice();
}

MltContextWrapper::Size MltContextWrapper::maximumVideoCodecSizeForThisDevice()
{
    return fromMltSize(MltContext::maximumVideoCodecSizeForThisDevice());
}

MltContextWrapper::Size MltContextWrapper::sizeThatFitsWithinCodecSizeForSize(Size size)
{
    return fromMltSize(MltContext::sizeThatFitsWithinCodecSizeForSize(toMltSize(size)));
}

MltContextWrapper::Size MltContextWrapper::sizeThatFitsWithinProfileSizeForInputSize(Size profile, Size input)
{
    return fromMltSize(MltContext::sizeThatFitsWithinProfileSizeForInputSize(toMltSize(profile), toMltSize(input)));
}
