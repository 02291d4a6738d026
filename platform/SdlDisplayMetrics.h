#pragma once

#include "platform/DisplayMetrics.h"

namespace po {

// The density SDL reports for display 0. Needs SDL's video subsystem; without it, or when the
// driver cannot tell, the density is 0.
class SdlDisplayMetrics final : public DisplayMetrics {
 public:
  float dpi() const override;
};

}  // namespace po
