#pragma once

#include "platform/DisplayMetrics.h"

namespace po {

// A density given up front: headless runs (0, as on a desktop without a real display) and tests.
class FixedDisplayMetrics final : public DisplayMetrics {
 public:
  explicit FixedDisplayMetrics(float dpi) : dpi_(dpi) {}
  float dpi() const override { return dpi_; }

 private:
  float dpi_;
};

}  // namespace po
