// TemplatTree -- lookups in the tree of a parsed template (see mlt_templat.h for its shape):
// element bags of arrays, para values by name, and template media through search folders.
#ifndef TEMPLAT_TREE_H
#define TEMPLAT_TREE_H

#include "mlt_directory.h"
#include "mlt_types.h"

#include <string>
#include <vector>

class TemplatTree
{
  public:
    // The data item of that name as a bag; null for a null bag or a missing item.
    static mlt_properties child(mlt_properties bag, const char *name);
    // Element index of an array bag; null past its end.
    static mlt_properties elementAt(mlt_properties bag, int index);
    // Elements of an array bag: those from "0" up to the first missing index.
    static int count(mlt_properties bag);

    // The element's first para with that "name": its value as an integer (integer, truncated
    // double, or text read as a decimal number by "value_type"); 0 without such a para.
    static int intPara(mlt_properties element, const char *name);
    // The "value" of the first para bag named name in a para array bag; null or 0 when absent.
    static const char *paraString(mlt_properties para, const char *name);
    static int paraInt(mlt_properties para, const char *name);

    // The full path of an existing file: name itself, else under the first folder of the table
    // (the global one when null) that holds it. Empty when found nowhere.
    static std::string fullname(mlt_directory directory, const char *name);

    // A fragment's "curtain_type" and "no_loop" para values.
    static int curtainType(mlt_properties fragment);
    static bool noLoop(mlt_properties fragment);
    // Indexes of the fragments in [first, end) that may be repeated when fragments loop.
    static std::vector<int> loopable(mlt_properties fragments, int first, int end);

  private:
    static mlt_properties paraNamed(mlt_properties para, const char *name);
};

#endif
