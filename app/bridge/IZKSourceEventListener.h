#pragma once

class ZKSource;

// Told when a clip's timing changes. Sources hold listeners through weak pointers and never
// delete one, so there is no virtual destructor.
class IZKSourceEventListener
{
public:
    virtual void onSpeedChanged(ZKSource &) {}
    virtual void onCurveSpeedChanged(ZKSource &) {}
    virtual void onInOutChanged(ZKSource &) {}

protected:
    ~IZKSourceEventListener() = default;
};
