// TemplatTree.cpp -- reading element bags, para values and media paths of a template tree.
#include "TemplatTree.h"

#include "mlt_factory.h"
#include "mlt_properties.h"

#include <cstdlib>
#include <cstring>

namespace {

// "value_type" bits of a para value as the reader stores it.
constexpr int kParaInteger = 1;
constexpr int kParaDouble = 2;

} // namespace

mlt_properties TemplatTree::child(mlt_properties bag, const char *name)
{
    if (!bag || !name)
        return nullptr;
    return static_cast<mlt_properties>(mlt_properties_get_data(bag, name, nullptr));
}

mlt_properties TemplatTree::elementAt(mlt_properties bag, int index)
{
    if (index < 0)
        return nullptr;
    return child(bag, std::to_string(index).c_str());
}

int TemplatTree::count(mlt_properties bag)
{
    int index = 0;
    while (elementAt(bag, index))
        ++index;
    return index;
}

mlt_properties TemplatTree::paraNamed(mlt_properties para, const char *name)
{
    for (int index = 0; mlt_properties item = elementAt(para, index); ++index) {
        const char *itemName = mlt_properties_get(item, "name");
        if (itemName && std::strcmp(itemName, name) == 0)
            return item;
    }
    return nullptr;
}

int TemplatTree::intPara(mlt_properties element, const char *name)
{
    mlt_properties item = paraNamed(child(element, "para"), name);
    if (!item)
        return 0;
    const int kind = mlt_properties_get_int(item, "value_type");
    if (kind & kParaInteger)
        return mlt_properties_get_int(item, "value");
    if (kind & kParaDouble)
        return static_cast<int>(mlt_properties_get_double(item, "value"));
    const char *text = mlt_properties_get(item, "value");
    return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

const char *TemplatTree::paraString(mlt_properties para, const char *name)
{
    mlt_properties item = paraNamed(para, name);
    return item ? mlt_properties_get(item, "value") : nullptr;
}

int TemplatTree::paraInt(mlt_properties para, const char *name)
{
    mlt_properties item = paraNamed(para, name);
    return item ? mlt_properties_get_int(item, "value") : 0;
}

std::string TemplatTree::fullname(mlt_directory directory, const char *name)
{
    char full[MLT_DIRECTORY_PATH_SIZE];
    if (!name || mlt_directory_fullname(directory ? directory : mlt_global_directory(), name, full, sizeof(full)) != 0)
        return {};
    return full;
}

int TemplatTree::curtainType(mlt_properties fragment)
{
    return intPara(fragment, "curtain_type");
}

bool TemplatTree::noLoop(mlt_properties fragment)
{
    return intPara(fragment, "no_loop") == 1;
}

std::vector<int> TemplatTree::loopable(mlt_properties fragments, int first, int end)
{
    std::vector<int> indexes;
    for (int index = first; index < end; ++index)
        if (!noLoop(elementAt(fragments, index)))
            indexes.push_back(index);
    return indexes;
}
