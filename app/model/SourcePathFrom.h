#pragma once

// Where the path that an engine source is opened from came from. The video clip adds its own
// values for proxy copies.
enum SourcePathFrom : int {
    SourcePathFromClip = 1,         // the clip's own file
    SourcePathFromLostResource = 4, // the placeholder that stands in for a lost file
};
