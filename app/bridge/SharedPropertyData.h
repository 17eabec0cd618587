#pragma once

#include "mlt_types.h"

// One item of property data written with its destructor to several engine producers. Each
// producer that stores it holds a share and runs release() when it lets the property go; the
// item's own destructor runs once, with the last share, instead of once per producer.
class SharedPropertyData
{
public:
    SharedPropertyData() = delete;

    // Taken before a producer is handed the item.
    static void addShare(void *value, mlt_destructor destructor);
    // Gives back a share that no producer took (its write failed); never destroys the item, which
    // then stays with the caller as after any failed write.
    static void withdrawShare(void *value);
    // The destructor handed to the engine in place of the item's own.
    static void release(void *value);
    // Shares still held; 0 for an item not registered.
    static int shares(void *value);
};
