#include "Vector.h"

#include <iostream>
#include <sstream>
#include <stdexcept>

std::string Vector::toString() const
{
    std::ostringstream out;
    out << x << ',' << y;
    return out.str();
}

Vector Vector::fromString(const std::string &text, double defaultX, double defaultY)
{
    if (text.empty()) {
        std::cout << "Input string is empty" << std::endl;
        return {defaultX, defaultY};
    }
    if (text.find(',') == std::string::npos) {
        std::cout << "Input string does not contain a comma" << std::endl;
        return {defaultX, defaultY};
    }
    std::istringstream in(text);
    Vector result;
    char comma = 0;
    in >> result.x >> comma >> result.y;
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        throw std::invalid_argument("");
    return result;
}
