#include "DurationFormatter.h"

#include <mutex>

namespace pc_editor {

namespace {
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

DurationFormatter *DurationFormatter::getInstance()
{
    static std::once_flag once;
    static DurationFormatter *instance = nullptr;
    std::call_once(once, [] { instance = new DurationFormatter(); });
    return instance;
}

QString DurationFormatter::format(double total_frames, int fps, bool show_fps, bool show_hours_if_less_than_zero) const
{
    // NaN compares false with everything, and a count beyond the 64-bit range (infinity
    // included) has no integer frame count; both give the empty text like a negative count.
    constexpr double kFirstOutOfRange = 9223372036854775808.0; // 2^63
    if (!(total_frames >= 0) || total_frames >= kFirstOutOfRange || fps <= 0) {
        return QString();
    }
    const auto frames = static_cast<qint64>(total_frames);
    const qint64 totalSeconds = frames / fps;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds % 3600) / 60;
    const qint64 seconds = totalSeconds % 60;
    const qint64 frame = frames % fps;

    QString text;
    if (hours > 0 || show_hours_if_less_than_zero) {
        text += twoDigits(hours) + QLatin1Char(':');
    }
    text += twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    if (show_fps) {
        text += QLatin1Char(':') + twoDigits(frame);
    }
    return text;
}

} // namespace pc_editor
