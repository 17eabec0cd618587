#include "FragmentDataModel.h"

FragmentDataModel::~FragmentDataModel() = default;
