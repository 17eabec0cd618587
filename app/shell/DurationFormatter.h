#pragma once

#include <QObject>
#include <QString>

namespace pc_editor {

// Turns frame counts into the clock texts ("01:02:03:07") that the user interface shows for
// durations and positions.
class DurationFormatter : public QObject
{
    Q_OBJECT

public:
    static DurationFormatter *getInstance();

    // Hours, minutes, seconds and frames, each at least two digits. The hours are left out only
    // when they are 0 and showHoursIfLessThanZero is false; the frames only when showFps is
    // false. A negative count or a frame rate below 1 gives the empty text.
    Q_INVOKABLE QString format(double total_frames, int fps, bool show_fps = true,
                               bool show_hours_if_less_than_zero = true) const;

private:
    DurationFormatter() = default;
};

} // namespace pc_editor
