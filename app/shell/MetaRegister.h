#pragma once

// Makes the program's classes and singletons visible to QML before the main document loads.
void metaRegister();
