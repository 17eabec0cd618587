#pragma once

#include <QString>

// The named values attached to a node of the project.
class PropertiesExtraModel
{
public:
    // The keys of one entry of the list of named values.
    static const QString PARA_ITEM_NAME_KEY;
    static const QString PARA_ITEM_VALUE_KEY;
    static const QString PARA_ITEM_VALUE_TYPE_KEY;
};
