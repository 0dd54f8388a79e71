/*
 * Grants each permission unconditionally and ignores requests, keeping no state.
 */
#include "platform/permissions.h"

namespace platform {

bool HasUserPermission(const std::string&) {
    return true;
}
void RequestUserPermission(const std::string&) {}

}  // namespace platform
