// The loading and title screens' picture: a pair of headphones, drawn with
// anti-aliased shapes on a transparent background.
#pragma once

#include "tools/datakit/image.h"

namespace nevrin::data {

Image DrawHeadphones();

}  // namespace nevrin::data
