#pragma once

// The phase the program is in, carried by every crash report as the tag "app_scene".
using app_scene_type_t = int;

// Does nothing unless both are set. The name is kept by pointer, so it must live as long as
// the process (callers pass literals).
void _app_scene_set(app_scene_type_t scene, const char *name);
