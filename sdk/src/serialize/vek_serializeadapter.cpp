#include "serialize/vek_serializeadapter.h"

namespace vek {

SerializeAdapter::~SerializeAdapter() = default;

} // namespace vek
