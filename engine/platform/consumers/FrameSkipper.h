// Paces a display that ticks faster than the drama: it answers, per display tick, whether a
// new picture is due so that pictures are drawn at the drama's frame rate on average.
#ifndef FRAME_SKIPPER_H
#define FRAME_SKIPPER_H

class FrameSkipper
{
public:
    // fps <= 0 draws at every tick.
    static FrameSkipper initWithTargetFPS(double fps);

    // t: the tick's time in seconds.
    bool shouldRenderWithTargetTimestamp(double t);
    // The next call renders.
    void reset();

    double targetInterval = 0;
    double accumulator = 0;
    double lastTimestamp = -1;
};

#endif
