#pragma once
// IOError is an input/output failure of the browser's file operations: a
// target that exists, a source that is missing, a full disk, refused access.
// A name the platform rejects is std::invalid_argument instead.
#include <stdexcept>

namespace tlx {

class IOError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tlx
