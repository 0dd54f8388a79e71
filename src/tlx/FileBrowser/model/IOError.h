#pragma once
// IOError is an input/output failure of the browser's file operations: a
// target that exists, a source that is missing, a full disk, refused access.
// A name the platform rejects is std::invalid_argument instead. The system's
// error code, when the failure has one, tells the kind of failure (a target
// that exists is EEXIST) so that the screens can name it for the user.
#include <stdexcept>
#include <system_error>

namespace tlx {

class IOError : public std::runtime_error {
  public:
    explicit IOError(const std::string& what, std::error_code code = {})
        : std::runtime_error(what), code_(code) {}
    // The system's error code; empty when the failure has none.
    const std::error_code& code() const { return code_; }

  private:
    std::error_code code_;
};

}  // namespace tlx
