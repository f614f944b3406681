#include "vek_stream.h"

namespace vek {

Stream::~Stream() = default;

} // namespace vek
