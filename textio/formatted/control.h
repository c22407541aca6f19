// Format control: the walk through a format's descriptors that decides, for
// a statement, what comes next: a literal, a tab, a record end, a data field
// for the next item, or the statement's end.  One walk serves the
// interpreter at run time and the compiled formats at build time, so that
// the rules (groups, repeats, reversion, the colon) are written once.
#pragma once

#include "textio/compiled_path_only.h"

#include <cstddef>
#include <cstdint>

#include "textio/check.h"
#include "textio/formatted.h"

namespace textio::formatted {

enum class ControlEvent : std::uint8_t {
  literal,           // write the descriptor's text
  tab,               // move to the descriptor's column
  recordEnd,         // finish the record and go on with the next
  noTerminator,      // leave the record open
  field,             // the next item goes through the descriptor
  end,               // no item remains: the statement ends normally
  noDataDescriptor,  // items remain but the format has no field for them
};

struct ControlStep {
  ControlEvent event = ControlEvent::end;
  std::size_t at = 0;      // the descriptor of the event
  std::int8_t scale = 0;   // the scale factor in force, for a field
};

class FormatControl {
 public:
  constexpr FormatControl() = default;
  constexpr explicit FormatControl(const Format& format) : descriptors_(format.descriptors.data()) {}

  // The next event.  `itemsRemain`: the statement has an item not yet
  // transferred.  A field event takes that item: the statement transfers
  // it through the event's descriptor.
  constexpr ControlStep next(bool itemsRemain) {
    for (;;) {
      const Descriptor& d = descriptors_[at_];
      const std::size_t here = at_;
      switch (d.kind) {
        case DescriptorKind::formatStart:
          reversionPoint_ = at_++;
          met_ = false;
          break;
        case DescriptorKind::groupStart:
          ULPX_ASSERT(depth_ < maxGroupDepth, "groups nest at most 8 deep");
          groups_[depth_++] = OpenGroup{d.repeat, at_ + 1};
          // Format end reverts to the last outermost group begun.
          if (depth_ == 1) {
            reversionPoint_ = at_;
            met_ = false;
          }
          ++at_;
          break;
        case DescriptorKind::groupEnd:
          groupEnd();
          break;
        case DescriptorKind::literal:
          ++at_;
          return {ControlEvent::literal, here, 0};
        case DescriptorKind::scaleFactor:
          scale_ = static_cast<std::int8_t>(d.width);
          ++at_;
          break;
        case DescriptorKind::tab:
          ++at_;
          return {ControlEvent::tab, here, 0};
        case DescriptorKind::recordEnd:
          if (recordEndsLeft_ == 0) recordEndsLeft_ = d.repeat;
          if (--recordEndsLeft_ == 0) ++at_;
          return {ControlEvent::recordEnd, here, 0};
        case DescriptorKind::noTerminator:
          ++at_;
          return {ControlEvent::noTerminator, here, 0};
        case DescriptorKind::colon:
          if (!itemsRemain) return {ControlEvent::end, here, 0};
          ++at_;
          break;
        case DescriptorKind::characterField:
        case DescriptorKind::realField:
        case DescriptorKind::integerField:
          if (repeatsLeft_ == 0) repeatsLeft_ = d.repeat;
          if (!itemsRemain) return {ControlEvent::end, here, 0};
          met_ = true;
          if (--repeatsLeft_ == 0) ++at_;
          return {ControlEvent::field, here, scale_};
        case DescriptorKind::formatEnd:
          if (!itemsRemain) return {ControlEvent::end, here, 0};
          // Only data edit descriptors from the reversion point on can take
          // the items that remain.
          if (!met_) return {ControlEvent::noDataDescriptor, here, 0};
          at_ = reversionPoint_;
          repeatsLeft_ = 0;
          return {ControlEvent::recordEnd, here, 0};
      }
    }
  }

 private:
  struct OpenGroup {
    std::int32_t passesLeft = 0;
    std::size_t bodyStart = 0;
  };

  // Group end: the next descriptor, after the group or at the start of its
  // body for another pass.
  constexpr void groupEnd() {
    OpenGroup& innermost = groups_[depth_ - 1];
    if (innermost.passesLeft <= 1) {
      --depth_;
      ++at_;
    } else {
      --innermost.passesLeft;
      at_ = innermost.bodyStart;
    }
  }

  const Descriptor* descriptors_ = nullptr;
  std::size_t at_ = 0;
  std::size_t reversionPoint_ = 0;
  std::int32_t repeatsLeft_ = 0;     // of the current data descriptor; 0 = not yet begun
  std::int32_t recordEndsLeft_ = 0;  // of the current r/; 0 = not yet begun
  int depth_ = 0;
  std::int8_t scale_ = 0;
  bool met_ = false;  // a data edit descriptor since the reversion point
  OpenGroup groups_[maxGroupDepth]{};
};

}  // namespace textio::formatted
