#pragma once

#include <QMap>
#include <QString>

// The keyboard-shortcut actions. Their names are persistent: the shortcut configuration stores
// every user shortcut under a settings key built from the name.
class ShortcutAction
{
public:
    enum Action {
        UNKNOWN = -1,
        DELETE = 0,
        PREVIOUS_FRAME = 1,
        NEXT_FRAME = 2,
        PREVIOUS_TEN_FRAME = 3,
        NEXT_TEN_FRAME = 4,
        SCREEN_SHOT = 5,
        UP = 6,
        DOWN = 7,
        PREVIEW_AXIS = 8,
        ADSORPTION = 9,
        APINDLE_MAGNETIC_ATTRACTION = 10,
        CUT = 11,
        COPY = 12,
        PASTE = 13,
        START_FRAME = 14,
        END_FRAME = 15,
        PAUSE = 16,
        FULL_SCREEN = 17,
        SECOND_FULL_SCREEN = 18,
        ESCAPE_FULL_SCREEN = 19,
        TRACK_ENLARGE = 20,
        TRACK_SHRINK = 21,
        UN_DO = 22,
        RE_DO = 23,
        SPLIT = 24,
        ROUGH_IN = 25,
        ROUGH_OUT = 26,
        CLOSE_PROJECT = 27,
        CUT_LEFT = 28,
        CUT_RIGHT = 29,
        ADD_PANORAMA_KEYFRAME = 30,
        REMOVE_PANORAMA_KEYFRAME = 31,
        OPEN_TRACKING_POPUP = 32,
        NEW_PROJECT = 33,
        EXPORT = 34,
        IMPORT = 35,
        EXIT_TRACK = 36,
        EXIT_TRACKING = 37,
        SELECT_ALL = 39,
        ADD_PANORAMA_REGION_KEYFRAME = 40,
        REMOVE_PANORAMA_REGION_KEYFRAME = 41,
        FRAME_CROP = 42,
        ENTER = 43,
        ADD_DEFAULT_TEXT = 44,
        ADD_SUPER_SLOW = 45,
        REMOVE_SUPER_SLOW = 46,
        AUDIO_HIGHLIGHT = 47,
        QUIT = 100,
        ADD_PANORAMA_KEYFRAME_OLD = 10030,
        REMOVE_PANORAMA_KEYFRAME_OLD = 10031,
    };

    static QMap<Action, QString> values();

private:
    static const QMap<Action, QString> values_;
};
