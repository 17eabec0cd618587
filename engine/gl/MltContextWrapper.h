/*
 * MltContextWrapper.h -- the size limits of MltContext for plain code (decoders, encoders, image
 * producers) that has no business with GL contexts.
 */
#ifndef MLT_CONTEXT_WRAPPER_H
#define MLT_CONTEXT_WRAPPER_H

class MltContextWrapper
{
public:
    struct Size
    {
        double width;
        double height;
    };

    static int maximumVideoCodecWidthForThisDevice();
    static Size maximumVideoCodecSizeForThisDevice();
    static Size sizeThatFitsWithinCodecSizeForSize(Size size);
    static Size sizeThatFitsWithinProfileSizeForInputSize(Size profile, Size input);
};

#endif
