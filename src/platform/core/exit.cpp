/*
 * Turns a request to exit into a thrown ExitRequest carrying the status.
 */
#include "platform/core/exit.hpp"

namespace tuvo {

void Exit(int status) {
    throw ExitRequest{status};
}

}  // namespace tuvo
