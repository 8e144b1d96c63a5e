#pragma once
// A numbered error as the recorder's classes raise it: the number and the
// message text the windows show.

#include <stdexcept>
#include <string>

namespace orv::recorder {

class RecorderError : public std::runtime_error {
public:
    RecorderError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

}  // namespace orv::recorder
