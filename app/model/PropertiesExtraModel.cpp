#include "PropertiesExtraModel.h"

const QString PropertiesExtraModel::PARA_ITEM_NAME_KEY = QStringLiteral("name");
const QString PropertiesExtraModel::PARA_ITEM_VALUE_KEY = QStringLiteral("value");
const QString PropertiesExtraModel::PARA_ITEM_VALUE_TYPE_KEY = QStringLiteral("value_type");
