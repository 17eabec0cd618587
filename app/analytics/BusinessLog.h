#pragma once

#include <QObject>

// The streams of the business event log and their events.
namespace BusinessLog {
Q_NAMESPACE

// Scoped: both enumerations have an UNKNOWN key.
enum class Stream {
    UNKNOWN = -1,
    APP_LAUNCH = 1,
    DEVICE_CONNECTION = 2,
    PLAYER_PREVIEW = 3,
    DRAFT_SAVE = 4,
    PROJECT_OPEN = 5,
    DRAFT_COVER_UPDATE = 6,
};
Q_ENUM_NS(Stream)

enum class Events {
    UNKNOWN = -1,
    STREAM_START = 1,
    MAIN_START = 2,
    PRE_CONFIGURE = 3,
    INIT_APP = 4,
    INIT_ENGINE = 5,
    INIT_SENTRY = 6,
    CONFIGURE_MLT = 7,
    INIT_EVENT_TRACKER = 8,
    CONFIGURE_PROJECT = 9,
    REGISTER_META_TYPE = 10,
    LOAD_EDITOR_QML = 11,
    EDITOR_QML_LOAD_COMPLETED = 12,
    APP_WINDOW_SHOWED = 13,
    PROJECT_FILE_PREPARED = 14,
    PROJECT_DRAMA_PREPARED = 15,
    PROJECT_OTHER_PREPARED = 16,
    STREAM_END = 17,
    STREAM_TIMEOUT = 18,
    STREAM_CANCEL = 19,
};
Q_ENUM_NS(Events)

} // namespace BusinessLog
