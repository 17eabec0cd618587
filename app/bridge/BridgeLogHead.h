#pragma once

#include <QByteArray>

// The head of an engine-bridge log line, "function(line):", so that a line in the log leads
// straight to the statement that wrote it.
class BridgeLogHead
{
public:
    BridgeLogHead() = delete;

    static QByteArray make(const char *function, int line);
};

// Streamed first into a logger; the text lives until the end of the logging statement.
#define ZK_LOG_HEAD (BridgeLogHead::make(__func__, __LINE__).constData())
